/*
 * Gates two channels in time with the host's clock, one block at a time. Setters clamp or convert
 * their input and store it in atomics, which a processing call loads without waiting for them.
 * Each processing call starts the block, runs one sample loop if there are frames, then publishes
 * the step played. That order matters: the block start fixes the clock increment and the ramp
 * targets the loop works from, and publishing reads the clock position the loop left behind.
 */
#include "engine/gate_engine.h"

#include <cmath>

#include "engine/floating_point_guard.h"
#include "engine/gain_stage.h"
#include "engine/library_math.h"
#include "engine/rate_table.h"

namespace tessarel::engine {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kOrdered = std::memory_order_seq_cst;

constexpr double kMinSwingSplit = 0.03;
constexpr double kMaxSwingSplit = 1.99;
constexpr double kNeutralSwingSplit = 1.01;

bool usableSampleRate(double sr)
{
    // Zero has to be refused too, because smoothingCoefficient divides by the rate.
    return std::isfinite(sr) && sr > 0.0;
}

float unitInterval(float v)
{
    if (v > 1.0f)
        return 1.0f;
    return v >= 0.0f ? v : 0.0f; // also not-a-number
}

int clampIndex(int index, int last)
{
    return index < 0 ? 0 : (index > last ? last : index);
}

} // namespace

double smoothingCoefficient(double sampleRate)
{
    // At 44100 Hz the exponent is about -0.01425 and the result about 0.01415, so a gain of 0 with
    // target 1 moves to 0.01415 in its first sample.
    return 1.0 - libraryExp((1.0 / sampleRate) * -628.318530717959);
}

GateEngine::GateEngine()
{
    // Gives the clock and the smoothing usable values before any host rate arrives; they stay in
    // use if the first rate offered is rejected.
    setSampleRate(kConstructionSampleRate);
}

void GateEngine::setMix(float mix)
{
    // Needs no settings.change: beginBlock loads the value itself at each block and the loop ramps
    // towards it, so nothing in the snapshot has to be refreshed.
    settings.mix.store(unitInterval(mix), kOrdered);
}

void GateEngine::setAdjust(float adjust)
{
    settings.adjust.store(unitInterval(adjust), kOrdered);
}

void GateEngine::setRate(int rateIndex)
{
    const int rate = clampIndex(rateIndex, kNumRates - 1);
    settings.change([&] {
        settings.stepsPerQuarter.store(kStepsPerQuarter[rate], kOrdered);
        // stepCode ORs this into each step's code: a closed step's 0 becomes 32 and a TRAPEZ
        // step's 16 becomes 48, and kindOf maps both to Open.
        settings.bypassBits.store(rate == 0 ? kBypassCode : 0, kOrdered);
    });
}

void GateEngine::setSwingSplit(double split)
{
    // The negated test also catches NaN, which then fails the inner comparison and becomes 1.01.
    // An input of 0.01 becomes 0.03, and 2.5 becomes 1.99.
    if (!(split >= kMinSwingSplit))
        split = split < kMinSwingSplit ? kMinSwingSplit : kNeutralSwingSplit;
    else if (split > kMaxSwingSplit)
        split = kMaxSwingSplit;
    settings.change([&] { settings.swingSplit.store(split, kOrdered); });
}

void GateEngine::setShape(int shapeIndex)
{
    const int shape = clampIndex(shapeIndex, 2);
    // The shift is twice the shape index, so the code 1 of a plain gated step becomes 1, 4 or 16.
    settings.change([&] { settings.shapeShift.store(2 * shape, kOrdered); });
}

void GateEngine::setLinked(bool linked)
{
    settings.change([&] { settings.linked.store(linked, kOrdered); });
}

void GateEngine::setStretchTies(bool stretch)
{
    // Stored inverted, as 0 or 1, because stepCode ANDs it with the tie bit: 0 makes a tied step
    // draw like an untied one.
    settings.change([&] { settings.fillTies.store(stretch ? 0 : 1, kOrdered); });
}

void GateEngine::setGates(uint32_t gates)
{
    settings.change([&] { settings.gates.store(gates, kOrdered); });
}

void GateEngine::setTies(uint32_t ties)
{
    settings.change([&] { settings.ties.store(ties, kOrdered); });
}

EngineView GateEngine::view() const
{
    // The settings are loaded one at a time, so a setter running meanwhile can leave old and new
    // values side by side in the copy.
    EngineView v;
    v.clock = state.clock;
    v.gainLeft = state.gainLeft;
    v.gainRight = state.gainRight;
    v.gainSmoothing = state.gainSmoothing;
    v.currentMix = state.currentMix;
    v.currentAdjust = state.currentAdjust;
    v.sampleRate = state.sampleRate;
    v.mix = settings.mix.load(kOrdered);
    v.adjust = settings.adjust.load(kOrdered);
    v.stepsPerQuarter = settings.stepsPerQuarter.load(kOrdered);
    v.bypass = settings.bypassBits.load(kOrdered) != 0;
    v.linked = settings.linked.load(kOrdered);
    v.swingSplit = settings.swingSplit.load(kOrdered);
    v.shape = settings.shapeShift.load(kOrdered) / 2;
    v.fillTies = settings.fillTies.load(kOrdered) != 0;
    v.gates = settings.gates.load(kOrdered);
    v.ties = settings.ties.load(kOrdered);
    for (int s = 0; s < kNumSteps; ++s) {
        v.tables.scale[s] = settings.stepScale[s].load(kOrdered);
        v.tables.offset[s] = settings.stepOffset[s].load(kOrdered);
    }
    return v;
}

bool GateEngine::setSampleRate(double sr)
{
    // Checked before anything is written, so a rejected rate leaves the clock, the smoothing and
    // the stored rate matching each other.
    if (!usableSampleRate(sr))
        return false;
    state.sampleRate = sr;
    state.clock.setSampleRate(sr);
    state.gainSmoothing = smoothingCoefficient(sr);
    return true;
}

void GateEngine::resume(double sr)
{
    // The result is ignored on purpose: the resets below happen even if the rate is rejected. With
    // Mix back at 0, the blend returns the dry input for the first sample and then ramps.
    setSampleRate(sr);
    state.gainLeft = 0.0;
    state.gainRight = 0.0;
    state.currentMix = 0.0;
    state.currentAdjust = 0.0;
}

template <typename Sample>
GateEngine::Block GateEngine::beginBlock(const HostTime& time, double sr, const Sample* const* inputs,
                                         Sample* const* outputs, int32_t frames)
{
    // Must come before the clock's block start, which then works with the new rate. A NaN rate
    // compares unequal every time and is turned down again at each block.
    if (sr != state.sampleRate)
        setSampleRate(sr);

    Block block;
    block.frames = frames;
    // The array pointers are tested before their elements are read. Zero frames makes the callers
    // skip the loop, which divides by the frame count.
    if (frames < 0 || inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || inputs[1] == nullptr ||
        outputs[0] == nullptr || outputs[1] == nullptr)
        block.frames = 0;

    // Loaded once and kept in the block, so the cycle length, the choice of loop and the published
    // step agree even if Link changes meanwhile.
    block.linked = settings.linked.load(kRelaxed);
    const double length = block.linked ? kLinkedLength : kStereoLength;
    block.increment = state.clock.beginBlock(time, settings.stepsPerQuarter.load(kRelaxed), length);
    block.mixTarget = static_cast<double>(settings.mix.load(kRelaxed));
    block.adjustTarget = static_cast<double>(settings.adjust.load(kRelaxed));
    if (block.frames != 0 && !snapshot.isCurrent(settings))
        refreshSnapshot();
    return block;
}

void GateEngine::refreshSnapshot()
{
    snapshot.take(settings);
}

template <typename Sample>
void GateEngine::process(const HostTime& time, double sr, const Sample* const* inputs, Sample* const* outputs,
                         int32_t frames)
{
    // Held until the function returns, so it covers the block start, the loop and the publishing.
    const ScopedArithmeticMode arithmeticMode;
    processInMode(time, sr, inputs, outputs, frames);
}

template <typename Sample>
void GateEngine::process(const HeldFloatingPointMode&, const HostTime& time, double sr, const Sample* const* inputs,
                         Sample* const* outputs, int32_t frames)
{
    processInMode(time, sr, inputs, outputs, frames);
}

template <typename Sample>
void GateEngine::processInMode(const HostTime& time, double sr, const Sample* const* inputs, Sample* const* outputs,
                               int32_t frames)
{
    const Block block = beginBlock(time, sr, inputs, outputs, frames);
    if (block.frames != 0) {
        if (block.linked)
            runFast<Sample, true>(block, inputs, outputs);
        else
            runFast<Sample, false>(block, inputs, outputs);
    }
    publishPlayingStep(block);
}

template <typename Sample>
void GateEngine::processPlain(const HostTime& time, double sr, const Sample* const* inputs, Sample* const* outputs,
                              int32_t frames)
{
    // Shares the block start, the publishing and the state with process(), so calling both on one
    // engine plays two successive blocks, not the same one twice.
    const ScopedArithmeticMode arithmeticMode;
    const Block block = beginBlock(time, sr, inputs, outputs, frames);
    if (block.frames != 0)
        runPlain(block, inputs, outputs);
    publishPlayingStep(block);
}

void GateEngine::publishPlayingStep(const Block& block)
{
    // The last sample's position is one advance behind the clock; outside a
    // step boundary's last rounding step this is the step that sample played.
    // A block of no frames leaves the clock where it stands: its step.
    const double length = block.linked ? kLinkedLength : kStereoLength;
    // With the clock at 0.1 and an increment of 0.25, the last sample lay at -0.15, which wraps to
    // 0.15 before the end of the cycle.
    double position = state.clock.stepPosition;
    if (block.frames != 0) {
        position -= block.increment;
        if (position < 0.0)
            position += length;
    }
    // Both masks have the lowest bit clear, so they select the even step that starts a pair, up to
    // 30 or 14; adding at.second below reaches the odd one.
    const int32_t pairMask = block.linked ? 30 : 14;
    // Uses the snapshot's split, the one the loop last played with, since the setting may have
    // moved since.
    const StepLocation at = locateStep(position, length, pairMask, snapshot.swingSplit);
    const bool bypass = settings.bypassBits.load(kRelaxed) != 0;
    // Counts blocks without frames too. The word keeps the low 24 bits, so the published count
    // wraps after 16777216 blocks, while the separate played bit stays set.
    ++blocksProcessed;
    playing.publish(PlayingStep::make(at.pair + static_cast<int>(at.second), block.linked, bypass, blocksProcessed));
}

// The template bodies are visible only in this file and the header declares these instantiations
// extern, so another sample type needs entries in both places and in the loops' files.
template void GateEngine::process<float>(const HostTime&, double, const float* const*, float* const*, int32_t);
template void GateEngine::process<double>(const HostTime&, double, const double* const*, double* const*, int32_t);
template void GateEngine::process<float>(const HeldFloatingPointMode&, const HostTime&, double, const float* const*,
                                         float* const*, int32_t);
template void GateEngine::process<double>(const HeldFloatingPointMode&, const HostTime&, double, const double* const*,
                                          double* const*, int32_t);
template void GateEngine::processPlain<float>(const HostTime&, double, const float* const*, float* const*, int32_t);
template void GateEngine::processPlain<double>(const HostTime&, double, const double* const*, double* const*,
                                               int32_t);

} // namespace tessarel::engine
