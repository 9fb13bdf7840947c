/*
 * Starts the program under test as a child process and collects its output and status. Standard
 * input is a pipe, while output and errors go to files in a private scratch folder, so a test can
 * feed the child without having to drain anything. The usual order is construct, feed, wait, then
 * read out() and err(). The other helpers manage scratch folders, write and read audio through
 * libsndfile and compare ELF headers.
 */
#include "tests/render/render_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace tessarel::render::testing {

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What starts the program ahead of its own path: nothing, or in a cross
// build the target's emulator (TESSAREL_RENDER_LAUNCHER, its words joined
// by '|').
std::vector<std::string> renderLauncher()
{
    std::vector<std::string> words;
    const std::string launcher = TESSAREL_RENDER_LAUNCHER;
    std::size_t start = 0;
    while (start < launcher.size()) {
        // At the last word find gives npos, which min turns into the length: a|b yields a, then b,
        // and start ends at 4, past the 3 characters. An empty launcher yields no words.
        const std::size_t end = std::min(launcher.find('|', start), launcher.size());
        words.push_back(launcher.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

} // namespace

RenderProcess::RenderProcess(const std::vector<std::string>& args) : capture_(std::make_unique<ScratchFolder>())
{
    // A test that stops feeding a process that has quit must see false,
    // not die of SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    outPath_ = capture_->path("stdout");
    errPath_ = capture_->path("stderr");
    std::vector<std::string> argv = renderLauncher();
    argv.push_back(TESSAREL_RENDER_EXE);
    argv.insert(argv.end(), args.begin(), args.end());
    // The pointers refer into the strings of argv, so they are taken only once argv is complete;
    // growing it later could move the strings.
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    int pipeEnds[2];
    // Close-on-exec keeps the child from inheriting the write end, which would stop it from ever
    // seeing the end of its own input. The copy made on descriptor 0 stays open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The test process may ignore or block signals; the program must start
    // with the defaults, as from a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, pointers.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // If the parent kept this read end, writing to a child that has quit would not fail, and would
    // block once the pipe was full.
    close(pipeEnds[0]);
    input_ = pipeEnds[1];
    // The destructor does not run when a constructor throws, so the write end is closed here.
    if (spawned != 0) {
        close(input_);
        throw std::runtime_error("cannot start " + argv[0]);
    }
    pid_ = pid;
}

RenderProcess::~RenderProcess()
{
    closeInput();
    // After wait() pid_ is -1, so a process already reaped is not signalled again.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
}

// Blocks while the pipe is full and carries on after partial writes. Once the child has no read
// end open, write fails with EPIPE and the answer is false.
bool RenderProcess::feed(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void RenderProcess::closeInput()
{
    if (input_ >= 0)
        close(input_);
    input_ = -1;
}

// Must come before wait(), which sets pid_ to -1; kill takes that value as every process it may
// signal.
void RenderProcess::signal(int signal)
{
    kill(pid_, signal);
    // Pending signals show in /proc until a thread takes them; two signals
    // of one kind sent before the first is taken would count as one.
    const unsigned long long bit = 1ull << (signal - 1);
    // Tries for about 5 seconds (1000 times 5 ms), then returns anyway. If the process is gone,
    // the status text is empty and nothing counts as pending.
    for (int tries = 0; tries < 1000; ++tries) {
        std::istringstream status(slurp("/proc/" + std::to_string(pid_) + "/status"));
        bool pending = false;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
                pending = pending || (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
        }
        if (!pending)
            return;
        usleep(5000);
    }
}

int RenderProcess::wait()
{
    // A child that reads to the end of its input would not finish while the pipe is open. Later
    // calls skip waitpid and return the stored status.
    closeInput();
    if (pid_ > 0) {
        waitpid(pid_, &status_, 0);
        pid_ = -1;
    }
    return status_;
}

std::string RenderProcess::out() const
{
    return slurp(outPath_);
}

std::string RenderProcess::err() const
{
    return slurp(errPath_);
}

RunResult runRenderFed(const std::vector<std::string>& args, const std::string& input)
{
    RenderProcess process(args);
    // A false from feed is no error here: a program that quits early still has a status and output
    // to report.
    process.feed(input);
    const int status = process.wait();
    RunResult result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = process.out();
    result.err = process.err();
    return result;
}

RunResult runRender(const std::vector<std::string>& args)
{
    return runRenderFed(args, "");
}

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tessarel-render-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real name only after this call.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder");
    folder_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> ScratchFolder::entries() const
{
    return folderEntries(folder_);
}

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void ScratchFolder::writeText(const std::string& name, const std::string& text) const
{
    std::ofstream(path(name), std::ios::binary) << text;
}

void writeAudio(const std::string& path, int format, int channels, int sampleRate, long frames,
                const std::function<double(long, int)>& sample)
{
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    std::vector<double> frame(static_cast<size_t>(channels));
    for (long i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c)
            frame[static_cast<size_t>(c)] = sample(i, c);
        sf_writef_double(file, frame.data(), 1);
    }
    sf_close(file);
}

Audio readAudio(const std::string& path)
{
    Audio audio;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &audio.info);
    if (file == nullptr)
        throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    // The samples are interleaved: 100 frames of two channels make 200 values, with frame f,
    // channel c at f * 2 + c.
    audio.samples.resize(static_cast<size_t>(audio.info.frames) * static_cast<size_t>(audio.info.channels));
    sf_readf_double(file, audio.samples.data(), audio.info.frames);
    sf_close(file);
    return audio;
}

std::string readFile(const std::string& path)
{
    return slurp(path);
}

bool fileExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

namespace {
// The ELF header's e_machine (bytes 18 and 19), or -1.
int elfMachine(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char header[20] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != 0x7F || header[1] != 'E' ||
        header[2] != 'L' || header[3] != 'F')
        return -1;
    // Byte 5 gives the byte order, 1 for little-endian: there bytes 3E 00 read as 0x3E, while a
    // big-endian file stores the same value as 00 3E.
    const bool littleEndian = header[5] == 1;
    return littleEndian ? header[18] | (header[19] << 8) : (header[18] << 8) | header[19];
}
} // namespace

bool sameProcessor(const std::string& a, const std::string& b)
{
    const int machine = elfMachine(a);
    // Without the first test two unreadable files would both give -1 and count as the same
    // processor.
    return machine >= 0 && machine == elfMachine(b);
}

} // namespace tessarel::render::testing
