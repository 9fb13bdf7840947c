#pragma once
// The gate engine: step clock, step tables, shapes, gain smoothing and the
// dry/wet blend, driven one block at a time. Independent of any plug-in
// interface: the plug-in, the tests and the benchmark drive the same code.
#include <cstdint>

#include "engine/engine_settings.h"
#include "engine/floating_point_guard.h"
#include "engine/playing_step.h"
#include "engine/step_clock.h"
#include "engine/step_snapshot.h"
#include "engine/step_tables.h"

namespace tessarel::engine {

constexpr double kConstructionSampleRate = 44100.0;

// A plain copy of the engine's state and settings, for tests and tools.
struct EngineView {
    // Audio side.
    StepClock clock;
    double gainLeft;  // both channels while linked
    double gainRight; // right channel in stereo operation
    double gainSmoothing;
    double currentMix;
    double currentAdjust;
    double sampleRate; // the rate the rate-dependent values were computed for
    // Settings and the values derived from them.
    float mix;
    float adjust;
    double stepsPerQuarter;
    bool bypass;
    bool linked;
    double swingSplit;
    int shape; // 0 GATE, 1 RAMP, 2 TRAPEZ
    bool fillTies;
    uint32_t gates;
    uint32_t ties;
    StepTableValues tables;
};

class GateEngine {
public:
    GateEngine();
    GateEngine(const GateEngine&) = delete;
    GateEngine& operator=(const GateEngine&) = delete;

    // Settings: any thread, lock-free, not wait-free (see engine_settings.h).
    // Each stores its input, rebuilds what depends on it and publishes; a
    // caller that re-reads its own source after a call and calls again when
    // the source moved ends with the newest value (the stores are
    // sequentially consistent). Mix, Adjust, the rate and Link take effect
    // at the next block, everything else at the next sample.
    void setMix(float mix);           // normalised 0..1 as the program record holds it; NaN reads as 0
    void setAdjust(float adjust);     // 0..1; NaN reads as 0
    void setRate(int rateIndex);      // 0..12 (0 = BYPASS); out of range clamped
    void setSwingSplit(double split); // the even step's length, 0.03..1.99; clamped, NaN reads as 1.01
    void setShape(int shapeIndex);    // 0 GATE, 1 RAMP, 2 TRAPEZ; clamped
    void setLinked(bool linked);
    void setStretchTies(bool stretch); // TiedMode "STRETCH" (false: "FILL")
    void setGates(uint32_t gates);     // bit s: step s
    void setTies(uint32_t ties);

    // The host switched the effect on: rate-dependent values for sampleRate,
    // gains, Mix and Adjust back to 0. The clock position is kept.
    // A sample rate that is not a positive finite number keeps the previous one.
    void resume(double sampleRate);

    // One block of n frames (n below 1, or a missing buffer, is processed as
    // 0: only the clock's block start runs). `sampleRate` is the host's
    // current rate: when it differs from the one in use, the clock's rate and
    // the smoothing follow it from this block on, while the gains, ramps and
    // position carry over. Audio thread; no allocation, no lock; the
    // floating-point mode of floating_point_guard.h for the duration of the
    // call (the x87 unit's only around the C library's functions, the one
    // place it may be used). Inputs and outputs may be the same memory.
    template <typename Sample>
    void process(const HostTime& time, double sampleRate, const Sample* const* inputs, Sample* const* outputs,
                 int32_t frames);
    // The same, in the mode the caller holds.
    template <typename Sample>
    void process(const HeldFloatingPointMode& mode, const HostTime& time, double sampleRate,
                 const Sample* const* inputs, Sample* const* outputs, int32_t frames);

    // The same block through the plain per-sample loop, the description of
    // what process() computes; the tests hold the two equal to the bit.
    template <typename Sample>
    void processPlain(const HostTime& time, double sampleRate, const Sample* const* inputs,
                      Sample* const* outputs, int32_t frames);

    // Not while a block is being processed on another thread.
    EngineView view() const;

    // The step played at the end of the last block (the last sample's);
    // any thread, lock-free.
    PlayingStep playingStep() const { return playing.read(); }

private:
    // What the audio thread keeps from block to block.
    struct AudioState {
        StepClock clock;
        double gainLeft = 0.0;
        double gainRight = 0.0;
        double gainSmoothing = 0.0;
        double currentMix = 0.0;
        double currentAdjust = 0.0;
        double sampleRate = 0.0;
    };
    // A block's frames and clock, after its start.
    struct Block {
        int32_t frames;
        bool linked;
        double increment;
        double mixTarget;
        double adjustTarget;
    };

    bool setSampleRate(double sampleRate);
    template <typename Sample>
    Block beginBlock(const HostTime& time, double sampleRate, const Sample* const* inputs, Sample* const* outputs,
                     int32_t frames);
    // process() after the floating-point mode is set.
    template <typename Sample>
    void processInMode(const HostTime& time, double sampleRate, const Sample* const* inputs, Sample* const* outputs,
                       int32_t frames);
    [[gnu::noinline]] void refreshSnapshot();
    void publishPlayingStep(const Block& block);

    template <typename Sample>
    void runPlain(const Block& block, const Sample* const* inputs, Sample* const* outputs); // plain_loop.cpp
    template <typename Sample, bool Linked>
    void runFast(const Block& block, const Sample* const* inputs, Sample* const* outputs); // fast_loop.cpp

    EngineSettings settings;
    AudioState state;
    // The per-sample inputs, refreshed when a change has been published.
    StepSnapshot snapshot;
    // The fast loop's 1.0 / n for the last block size, and the shapes'
    // quotients for the last steady Adjust value: the same numbers, formed once.
    int32_t reciprocalFrames = 0;
    double reciprocal = 0.0;
    double quotientsAdjust = -1.0;
    AdjustQuotients quotients;

    PlayingStepSignal playing;
    uint32_t blocksProcessed = 0;
};

extern template void GateEngine::process<float>(const HostTime&, double, const float* const*, float* const*,
                                                int32_t);
extern template void GateEngine::process<double>(const HostTime&, double, const double* const*, double* const*,
                                                 int32_t);
extern template void GateEngine::process<float>(const HeldFloatingPointMode&, const HostTime&, double,
                                                const float* const*, float* const*, int32_t);
extern template void GateEngine::process<double>(const HeldFloatingPointMode&, const HostTime&, double,
                                                 const double* const*, double* const*, int32_t);
extern template void GateEngine::processPlain<float>(const HostTime&, double, const float* const*, float* const*,
                                                     int32_t);
extern template void GateEngine::processPlain<double>(const HostTime&, double, const double* const*,
                                                      double* const*, int32_t);

} // namespace tessarel::engine
