#pragma once
// The built-in demo: a few bars of sustained chords (Am, F, C, G, one per
// bar), synthesised block by block at the chosen tempo, slightly detuned
// between left and right so that stereo patterns can be heard.
#include "tools/render/audio_source.h"

namespace tessarel::render {

class DemoSource final : public AudioSource {
public:
    DemoSource(int bars, double bpm, double sampleRate);

    double sampleRate() const override { return sampleRate_; }
    int64_t totalFrames() const override { return totalFrames_; }
    int read(float* left, float* right, int frames) override;
    int read(double* left, double* right, int frames) override;
    int sampleSubtype() const override { return 0; }
    std::string description() const override;

    // One frame of the demo at frame index `frame` (exposed for tests).
    void frameAt(int64_t frame, double& left, double& right) const;

private:
    template <typename Sample>
    int readFrames(Sample* left, Sample* right, int frames);

    int bars_;
    double bpm_;
    double sampleRate_;
    double barSeconds_;
    int64_t totalFrames_;
    int64_t position_ = 0;
};

} // namespace tessarel::render
