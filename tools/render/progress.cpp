/*
 * Draws one status line on standard error and keeps rewriting it in place. The caller passes the
 * running frame count to update(), which decides by the clock whether to draw at all; finish()
 * erases the line, and the destructor calls it as well. A flag for "something is on screen" links
 * them, so a render that never drew leaves the terminal untouched.
 */
#include "tools/render/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace tessarel::render {

namespace {

constexpr auto kDelay = std::chrono::milliseconds(1000);
constexpr auto kRedraw = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;

} // namespace

Progress::Progress(int64_t total, double sampleRate, bool enabled)
    : total_(total), sampleRate_(sampleRate), enabled_(enabled && isatty(STDERR_FILENO) == 1),
      start_(Clock::now()), lastDraw_(start_)
{
}

Progress::~Progress()
{
    finish();
}

void Progress::update(int64_t done)
{
    if (!enabled_)
        return;
    const auto now = Clock::now();
    // The first drawing waits only for the delay; the redraw interval counts once a line is shown.
    if (now - start_ < kDelay || (shown_ && now - lastDraw_ < kRedraw))
        return;
    lastDraw_ = now;
    shown_ = true;
    const double seconds = static_cast<double>(done) / sampleRate_;
    char line[160];
    if (total_ > 0) {
        // With 110250 of 441000 frames done after 2 s the fraction is 0.25: 7 of 30 marks (7.5
        // cut) and 2 * 0.75 / 0.25 = 6 s left. Clamping keeps the count of dots from going
        // negative when more frames arrive than expected.
        const double fraction = std::clamp(static_cast<double>(done) / static_cast<double>(total_), 0.0, 1.0);
        const int filled = static_cast<int>(fraction * kBarWidth);
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        const double remaining = fraction > 0.0 ? elapsed * (1.0 - fraction) / fraction : 0.0;
        std::snprintf(line, sizeof line, "\rrendering [%s%s] %3d%%  %.1f of %.1f s, about %.0f s left ",
                      std::string(static_cast<size_t>(filled), '#').c_str(),
                      std::string(static_cast<size_t>(kBarWidth - filled), '.').c_str(),
                      static_cast<int>(fraction * 100.0), seconds, static_cast<double>(total_) / sampleRate_,
                      remaining);
    } else {
        std::snprintf(line, sizeof line, "\rrendering %.1f s of audio ", seconds);
    }
    std::fputs(line, stderr);
    std::fflush(stderr);
}

void Progress::finish()
{
    if (!shown_)
        return;
    std::fputs("\r\033[K", stderr); // carriage return, erase the line
    std::fflush(stderr);
    shown_ = false;
}

} // namespace tessarel::render
