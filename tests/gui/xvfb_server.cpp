/*
 * Runs Xvfb as a child process and learns its display number through a pipe. The constructor goes
 * strictly in order: find the program, make the pipe, fork, read the number, set DISPLAY. A step
 * that fails leaves its reason in why and pid at -1, so running() is false and the destructor has
 * nothing to stop. DISPLAY changes for the whole process, so a client must connect after
 * construction.
 */
#include "xvfb_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace guitest {
namespace {
std::string findXvfb()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    dirs += ":/usr/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = dir + "/Xvfb";
        // An empty PATH entry, which a shell takes as the current directory, is skipped.
        if (!dir.empty() && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}
} // namespace

XvfbServer::XvfbServer()
{
    const std::string xvfb = findXvfb();
    if (xvfb.empty()) {
        why = "Xvfb is not installed (Debian package xvfb)";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        why = "pipe failed";
        return;
    }
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> args = {xvfb, "-displayfd", fd, "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
                                     "-noreset"};
    // Built before the fork; the pointers lead into args, which must stay unchanged until execv.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid = fork();
    if (pid == 0) {
        // The server goes when this test process goes, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            dup2(devnull, 2);
        execv(xvfb.c_str(), argv.data());
        _exit(127);
    }
    // With this end still open here, read() would not see end of file when the child dies early.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        why = "could not start Xvfb";
        return;
    }
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The 15 seconds apply to each byte, not to the whole number.
    while (poll(&p, 1, 15000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
        why = "Xvfb did not report a display";
        return;
    }
    name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
}

XvfbServer::~XvfbServer()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace guitest
