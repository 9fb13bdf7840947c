/*
 * Feeds a computed signal into the renderer and collects what comes out, with no files involved.
 * The source evaluates its function frame by frame and remembers its position between reads, so
 * one object supplies one pass. The sink appends each block to two vectors that tests inspect
 * afterwards. On both sides the float and double overloads share one template, so either precision
 * takes the same path.
 */
#pragma once
// In-memory sources and sinks for rendering inside a test.
#include <functional>
#include <vector>

#include "tools/render/audio_source.h"

namespace tessarel::render::testing {

// Two channels given by a function of the frame index.
class FunctionSource final : public AudioSource {
public:
    FunctionSource(double sampleRate, int64_t frames, std::function<double(int64_t, int)> sample)
        : sampleRate_(sampleRate), frames_(frames), sample_(std::move(sample))
    {
    }
    double sampleRate() const override { return sampleRate_; }
    int64_t totalFrames() const override { return frames_; }
    int read(float* left, float* right, int frames) override { return fill(left, right, frames); }
    int read(double* left, double* right, int frames) override { return fill(left, right, frames); }
    int sampleSubtype() const override { return 0; }
    std::string description() const override { return "test signal"; }

private:
    template <typename Sample>
    int fill(Sample* left, Sample* right, int frames)
    {
        // The last read is cut to what remains and later ones return 0: 1000 frames read by 300
        // give 300, 300, 300, 100, then 0.
        const int n = static_cast<int>(std::min<int64_t>(frames, frames_ - position_));
        for (int i = 0; i < n; ++i) {
            // The function gets the frame's index in the whole stream, so the signal does not
            // depend on block size.
            left[i] = static_cast<Sample>(sample_(position_ + i, 0));
            right[i] = static_cast<Sample>(sample_(position_ + i, 1));
        }
        position_ += n;
        return n;
    }
    double sampleRate_;
    int64_t frames_;
    std::function<double(int64_t, int)> sample_;
    int64_t position_ = 0;
};

// Keeps everything written, as doubles.
class MemorySink final : public AudioSink {
public:
    void write(const float* l, const float* r, int frames) override { store(l, r, frames); }
    void write(const double* l, const double* r, int frames) override { store(l, r, frames); }
    std::vector<double> left, right;

private:
    template <typename Sample>
    void store(const Sample* l, const Sample* r, int frames)
    {
        left.insert(left.end(), l, l + frames);
        right.insert(right.end(), r, r + frames);
    }
};

} // namespace tessarel::render::testing
