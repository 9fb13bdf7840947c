#pragma once
// Where the audio to be processed comes from (a file or the demo, always
// delivered as two channels in blocks) and where the result goes.
#include <cstdint>
#include <cstdio>
#include <string>

namespace tessarel::render {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual double sampleRate() const = 0;
    // Frames in the whole source, or -1 when not known in advance.
    virtual int64_t totalFrames() const = 0;
    // Fills up to `frames` frames of both channels; answers how many were
    // read, 0 at the end. Throws RenderError on a read failure.
    virtual int read(float* left, float* right, int frames) = 0;
    virtual int read(double* left, double* right, int frames) = 0;
    // libsndfile subtype (SF_FORMAT_PCM_16 ...) that an output keeps by
    // default; 0 when the source has none of its own.
    virtual int sampleSubtype() const = 0;
    virtual std::string description() const = 0;
};

// "8.0 s", or "0.023 s" for short ones.
inline std::string durationText(int64_t frames, double sampleRate)
{
    const double seconds = static_cast<double>(frames) / sampleRate;
    char text[32];
    std::snprintf(text, sizeof text, seconds < 1.0 ? "%.3f s" : "%.1f s", seconds);
    return text;
}

// Where the processed audio goes, block by block.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Throws RenderError when the block cannot be stored.
    virtual void write(const float* left, const float* right, int frames) = 0;
    virtual void write(const double* left, const double* right, int frames) = 0;
};

} // namespace tessarel::render
