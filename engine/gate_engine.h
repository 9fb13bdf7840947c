#pragma once
// The gate engine: step clock, gain smoothing and the dry/wet blend, driven
// one block at a time. Independent of the plug-in interface, so that the
// plug-in, the tests and the benchmark drive the same code.
#include <cstdint>

#include "engine/gate_params.h"
#include "engine/step_clock.h"
#include "engine/step_snapshot.h"

namespace tessarel::engine {

constexpr double kConstructionSampleRate = 44100.0;

class GateEngine {
public:
    GateEngine() { setSampleRate(kConstructionSampleRate); }

    // The host switched the effect on: rate-dependent values for sampleRate,
    // gains, Mix and Adjust back to 0. The clock position is kept.
    // A sample rate that is not a positive finite number keeps the previous one.
    void resume(double sampleRate);

    // One block of n frames (n below 1 is processed as 0). `sampleRate` is
    // the host's current rate: when it differs from the one in use, the
    // clock's rate and the smoothing follow it from this block on, while the
    // gains, ramps and position carry over. Audio thread; no allocation, no
    // lock; flush-to-zero and denormals-are-zero for the duration of the call.
    // Inputs and outputs may be the same memory.
    template <typename Sample>
    void process(const GateParams& params, const HostTime& time, double sampleRate, const Sample* const* inputs,
                 Sample* const* outputs, int32_t frames);

    // Step clock.
    StepClock clock;

    // Gain stage.
    double gainLeft = 0.0;  // both channels while linked
    double gainRight = 0.0; // right channel in stereo operation
    double gainSmoothing = 0.0;
    double currentMix = 0.0;
    double currentAdjust = 0.0;

    // The sample rate the rate-dependent values were computed for.
    double sampleRate() const { return sampleRate_; }

private:
    bool setSampleRate(double sampleRate);

    template <typename Sample, bool Linked>
    void run(const GateParams& params, double position, double increment, const Sample* const* inputs,
             Sample* const* outputs, int32_t frames);
    template <typename Sample, bool Linked, bool SteadyAdjust>
    void loop(const GateParams& params, double position, double increment, double adjustStep, double mixStep,
              const Sample* const* inputs, Sample* const* outputs, int32_t frames);

    [[gnu::noinline]] void refreshSnapshot(const GateParams& params);

    double sampleRate_ = 0.0;
    // 1.0 / n for the last block size, and the shapes' quotients for the
    // last steady Adjust value: the same numbers, formed once.
    int32_t reciprocalFrames = 0;
    double reciprocal = 0.0;
    double quotientsAdjust = -1.0;
    AdjustQuotients quotients;
    // The per-sample inputs, refreshed when a parameter change is published.
    StepSnapshot snapshot;
};

extern template void GateEngine::process<float>(const GateParams&, const HostTime&, double, const float* const*,
                                                float* const*, int32_t);
extern template void GateEngine::process<double>(const GateParams&, const HostTime&, double, const double* const*,
                                                 double* const*, int32_t);

} // namespace tessarel::engine
