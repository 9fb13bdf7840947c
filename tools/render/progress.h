#pragma once
// A progress bar on standard error, shown only when standard error is a
// terminal and the render has been running for about a second.
#include <chrono>
#include <cstdint>

namespace tessarel::render {

class Progress {
public:
    // `total` frames (-1 when unknown) at `sampleRate`; `enabled` false
    // keeps it silent whatever the terminal.
    Progress(int64_t total, double sampleRate, bool enabled);
    ~Progress(); // clears the bar
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(int64_t done);
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    int64_t total_;
    double sampleRate_;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
};

} // namespace tessarel::render
