#pragma once
// The gate engine: step clock, gain smoothing and the dry/wet blend, driven
// one block at a time. Independent of the plug-in interface, so that the
// plug-in, the tests and the benchmark drive the same code.
#include <cstdint>

#include "engine/gate_params.h"
#include "engine/rate_table.h"
#include "engine/step_tables.h"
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

    // Settings (any thread).
    void setMix(float mix) { settings.activeMix.store(mix, std::memory_order_relaxed); publish(); }
    void setAdjust(float adjust) { settings.activeAdjust.store(adjust, std::memory_order_relaxed); publish(); }
    void setRate(int rateIndex);
    void setSwingSplit(double split) { settings.swingSplit.store(split, std::memory_order_relaxed); publish(); }
    void setShape(int shapeIndex);
    void setLinked(bool linked);
    void setStretchTies(bool stretch);
    void setGates(uint32_t gates) { settings.activeGates.store(gates, std::memory_order_relaxed); publish(); }
    void setTies(uint32_t ties) { settings.activeTies.store(ties, std::memory_order_relaxed); publish(); }
    template <typename Sample>
    void process(const HostTime& time, double sampleRate, const Sample* const* inputs, Sample* const* outputs,
                 int32_t frames)
    {
        process<Sample>(settings, time, sampleRate, inputs, outputs, frames);
    }
    const GateParams& gateParams() const { return settings; }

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
    void publish();
    GateParams settings;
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

inline void GateEngine::publish()
{
    markTableInputsChanged(settings);
    rebuildStepTables(settings, settings.swingSplit.load(std::memory_order_relaxed));
}

inline void GateEngine::setRate(int rate)
{
    rate = rate < 0 ? 0 : (rate > 12 ? 12 : rate);
    const unsigned bits = (rate & 1 ? kFlagTriplet : 0u) | static_cast<unsigned>(rate / 2);
    settings.stepsPerQuarter.store(kStepsPerQuarter[rate], std::memory_order_relaxed);
    settings.bypassBits.store(rate == 0 ? 32 : 0, std::memory_order_relaxed);
    uint8_t old = settings.activeFlags.load();
    while (!settings.activeFlags.compare_exchange_weak(old, static_cast<uint8_t>((old & ~0x0Fu) | bits))) {
    }
    publish();
}

inline void GateEngine::setShape(int k)
{
    k = k < 0 ? 0 : (k > 2 ? 2 : k);
    uint8_t old = settings.activeFlags.load();
    while (!settings.activeFlags.compare_exchange_weak(old, static_cast<uint8_t>((old & ~0x30u) | (k << 4)))) {
    }
    settings.shapeShift.store(2 * k, std::memory_order_relaxed);
    publish();
}

inline void GateEngine::setLinked(bool on)
{
    if (on)
        settings.activeFlags.fetch_or(kFlagLink);
    else
        settings.activeFlags.fetch_and(static_cast<uint8_t>(~kFlagLink));
    publish();
}

inline void GateEngine::setStretchTies(bool on)
{
    if (on)
        settings.activeFlags.fetch_or(kFlagStretch);
    else
        settings.activeFlags.fetch_and(static_cast<uint8_t>(~kFlagStretch));
    settings.fillTies.store(on ? 0 : 1, std::memory_order_relaxed);
    publish();
}

extern template void GateEngine::process<float>(const GateParams&, const HostTime&, double, const float* const*,
                                                float* const*, int32_t);
extern template void GateEngine::process<double>(const GateParams&, const HostTime&, double, const double* const*,
                                                 double* const*, int32_t);

} // namespace tessarel::engine
