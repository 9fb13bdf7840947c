#pragma once
// Starts a private Xvfb (one 1600 x 1200 screen, room for the editor at 2x)
// on a free display for the life of the object and
// points DISPLAY at it. running() is false when Xvfb is not installed or
// did not come up.
#include <string>

#include <sys/types.h>

namespace guitest {

class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer(); // stops the server
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid > 0; }
    const std::string& display() const { return name; }
    const std::string& failure() const { return why; }

private:
    pid_t pid = -1;
    std::string name;
    std::string why;
};

} // namespace guitest
