#include "engine/gate_engine.h"

#include <cmath>
#include <type_traits>

#include "engine/floating_point_guard.h"
#include "engine/gain_stage.h"
#include "engine/rate_table.h"
#if TESSAREL_HAS_MXCSR
#include <emmintrin.h>
#endif

namespace tessarel::engine {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr auto kOrdered = std::memory_order_seq_cst;

constexpr double kMinSwingSplit = 0.03;
constexpr double kMaxSwingSplit = 1.99;
constexpr double kNeutralSwingSplit = 1.01;

bool usableSampleRate(double sr)
{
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
    return 1.0 - std::exp((1.0 / sampleRate) * -628.318530717959);
}

GateEngine::GateEngine()
{
    setSampleRate(kConstructionSampleRate);
}

void GateEngine::setMix(float mix)
{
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
        settings.bypassBits.store(rate == 0 ? kBypassCode : 0, kOrdered);
    });
}

void GateEngine::setSwingSplit(double split)
{
    if (!(split >= kMinSwingSplit))
        split = split < kMinSwingSplit ? kMinSwingSplit : kNeutralSwingSplit;
    else if (split > kMaxSwingSplit)
        split = kMaxSwingSplit;
    settings.change([&] { settings.swingSplit.store(split, kOrdered); });
}

void GateEngine::setShape(int shapeIndex)
{
    const int shape = clampIndex(shapeIndex, 2);
    settings.change([&] { settings.shapeShift.store(2 * shape, kOrdered); });
}

void GateEngine::setLinked(bool linked)
{
    settings.change([&] { settings.linked.store(linked, kOrdered); });
}

void GateEngine::setStretchTies(bool stretch)
{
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
    if (!usableSampleRate(sr))
        return false;
    state.sampleRate = sr;
    state.clock.setSampleRate(sr);
    state.gainSmoothing = smoothingCoefficient(sr);
    return true;
}

void GateEngine::resume(double sr)
{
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
    if (sr != state.sampleRate)
        setSampleRate(sr);

    Block block;
    block.frames = frames;
    if (frames < 0 || inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || inputs[1] == nullptr ||
        outputs[0] == nullptr || outputs[1] == nullptr)
        block.frames = 0;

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
    ScopedFloatingPointMode floatingPointMode;
    const Block block = beginBlock(time, sr, inputs, outputs, frames);
    if (block.frames == 0)
        return;
    if (block.linked)
        runFast<Sample, true>(block, inputs, outputs);
    else
        runFast<Sample, false>(block, inputs, outputs);
}

template <typename Sample>
void GateEngine::processPlain(const HostTime& time, double sr, const Sample* const* inputs, Sample* const* outputs,
                              int32_t frames)
{
    ScopedFloatingPointMode floatingPointMode;
    const Block block = beginBlock(time, sr, inputs, outputs, frames);
    if (block.frames != 0)
        runPlain(block, inputs, outputs);
}

// The plain per-sample procedure: what every sample computes, in the order
// the description gives. The fast loop below computes the same values.
template <typename Sample>
void GateEngine::runPlain(const Block& block, const Sample* const* inputs, Sample* const* outputs)
{
    const double r = 1.0 / static_cast<double>(block.frames);
    const double adjustStep = (block.adjustTarget - state.currentAdjust) * r;
    const double mixStep = (block.mixTarget - state.currentMix) * r;
    const bool linked = block.linked;
    const double length = linked ? kLinkedLength : kStereoLength;
    const int32_t pairMask = linked ? 30 : 14;

    for (int32_t i = 0; i < block.frames; ++i) {
        if (!snapshot.isCurrent(settings))
            refreshSnapshot();
        const StepSnapshot& steps = snapshot;
        const ClockStep at = state.clock.advance(block.increment, length, pairMask, steps.swingSplit);
        const double a = state.currentAdjust;

        const int left = at.step;
        const double phaseLeft = at.t * steps.scale[left] + steps.offset[left];
        const double targetLeft = targetGain(steps.kind[left], phaseLeft, a);
        state.gainLeft = smoothedGain(state.gainLeft, targetLeft, state.gainSmoothing);
        if (!linked) {
            const int right = at.step + 16;
            const double phaseRight = at.t * steps.scale[right] + steps.offset[right];
            const double targetRight = targetGain(steps.kind[right], phaseRight, a);
            state.gainRight = smoothedGain(state.gainRight, targetRight, state.gainSmoothing);
        }

        const double gainRight = linked ? state.gainLeft : state.gainRight;
        outputs[0][i] = blend<Sample>(state.gainLeft, inputs[0][i], state.currentMix);
        outputs[1][i] = blend<Sample>(gainRight, inputs[1][i], state.currentMix);

        state.currentMix += mixStep;
        state.currentAdjust += adjustStep;
    }
}

template <typename Sample, bool Linked>
void GateEngine::runFast(const Block& block, const Sample* const* inputs, Sample* const* outputs)
{
    if (block.frames != reciprocalFrames) { // hosts mostly repeat one block size
        reciprocal = 1.0 / static_cast<double>(block.frames);
        reciprocalFrames = block.frames;
    }
    const double r = reciprocal;
    const double adjustStep = (block.adjustTarget - state.currentAdjust) * r;
    const double mixStep = (block.mixTarget - state.currentMix) * r;
    // While Adjust holds still, its quotients are the same on every sample.
    if (adjustStep == 0.0)
        loop<Sample, Linked, true>(block, adjustStep, mixStep, inputs, outputs);
    else
        loop<Sample, Linked, false>(block, adjustStep, mixStep, inputs, outputs);
}

// The loop runs in segments: the samples of one step in a row. Inside a
// segment the step, what its code draws, its table entries and the step pair
// are fixed, so a sample only advances the clock, checks whether the step
// ended and draws the shape. Every value is formed by the same operations as
// in StepClock::advance: the position grows monotonically, so within a pair
// [pair, pair + 2) the truncation gives the same pair and no wrap is due, and
// an odd step stays odd until the pair ends.
namespace {

// Two values side by side, one per channel (lane 0 left, lane 1 right); each
// operation on them is the scalar one, lane by lane.
using Pair = double __attribute__((vector_size(16)));

template <typename Sample>
struct LoopState {
    double position;
    double gainL, gainR;
    // The Mix ramp in both lanes (the same sums in each), so that the output
    // formula takes it without a broadcast per sample.
    Pair mix;
    double adjust;
    int32_t i;
};

struct Segment {
    double pairStart, split;
    // The step ends when p - pairStart reaches this: the split on the even
    // step, 2 (the end of the pair) on the odd one. p - pairStart is exact
    // inside the pair, so the test equals StepClock::advance's.
    double limit;
    double t; // time in step of the segment's first sample
    bool odd;
    double scaleL, offsetL, scaleR, offsetR;
    uint32_t version;
};

struct BlockConstants {
    double increment, smoothing;
    Pair mixStep;
    double adjustStep;
    AdjustQuotients quotients; // valid while Adjust holds still
    int32_t frames;
};

// y = ((g * x) - x) * w + x for both channels, in the audio format (32-bit
// audio rounds the gains and the Mix to single precision first). Both inputs
// are read before either output is written, which keeps each channel's
// input-before-output order when the host passes the same buffers. The two
// channels are computed side by side (without SSE, linked 32-bit audio is
// computed channel by channel, where generic lane shuffles cost more than
// they save).
template <typename Sample>
struct SampleLanes {
    using type = Pair;
};
template <>
struct SampleLanes<float> {
    using type = float __attribute__((vector_size(8)));
};

template <typename Sample, bool Linked>
[[gnu::always_inline]] inline void writeFrame(Pair gains, Pair mix, const Sample* inL, const Sample* inR,
                                              Sample* outL, Sample* outR, int32_t i)
{
#if TESSAREL_HAS_MXCSR
    if constexpr (std::is_same_v<Sample, float>) {
        // The same lane-by-lane operations written for the SSE registers:
        // the conversions leave the upper lanes zero, so no lane clearing
        // is needed between them; linked, both lanes hold the one gain.
        const __m128 ws = _mm_cvtpd_ps(mix);
        const __m128 g = _mm_cvtpd_ps(gains);
        const __m128 x = _mm_unpacklo_ps(_mm_load_ss(inL + i), _mm_load_ss(inR + i));
        const __m128 y = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(g, x), x), ws), x);
        _mm_store_ss(outL + i, y);
        _mm_store_ss(outR + i, _mm_shuffle_ps(y, y, 1));
    } else
#endif
    if constexpr (std::is_same_v<Sample, double> || !Linked) {
        using Lanes = typename SampleLanes<Sample>::type;
        const Lanes ws = __builtin_convertvector(mix, Lanes);
        const Lanes g = __builtin_convertvector(gains, Lanes);
        const Lanes x = {inL[i], inR[i]};
        const Lanes y = ((g * x) - x) * ws + x;
        outL[i] = y[0];
        outR[i] = y[1];
    } else {
        const Sample w = static_cast<Sample>(mix[0]);
        const Sample gL = static_cast<Sample>(gains[0]);
        const Sample xL = inL[i];
        outL[i] = ((gL * xL) - xL) * w + xL;
        const Sample gR = Linked ? gL : static_cast<Sample>(gains[1]);
        const Sample xR = inR[i];
        outR[i] = ((gR * xR) - xR) * w + xR;
    }
}

template <typename Sample, bool Linked, bool SteadyAdjust, GateKind KindL, GateKind KindR>
[[gnu::always_inline]] inline void runSegment(LoopState<Sample>& s, const Segment& g, const BlockConstants& k,
                                              const EngineSettings& settings, const Sample* inL, const Sample* inR,
                                              Sample* outL, Sample* outR)
{
    double p = s.position;
    double t = g.t;
    double gainL = s.gainL, adjust = s.adjust;
    // In stereo both channels' smoothing runs side by side, from the two
    // targets drawn one by one.
    Pair gains = {s.gainL, s.gainR};
    const Pair smoothing = {k.smoothing, k.smoothing};
    Pair mix = s.mix;
    int32_t i = s.i;
    for (;;) {
        const double phaseL = t * g.scaleL + g.offsetL;
        const double targetL = shapeGain<SteadyAdjust>(KindL, phaseL, adjust, k.quotients);
        if constexpr (Linked) {
            gainL = (targetL - gainL) * k.smoothing + gainL;
            writeFrame<Sample, Linked>(Pair{gainL, gainL}, mix, inL, inR, outL, outR, i);
        } else {
            const double phaseR = t * g.scaleR + g.offsetR;
            const Pair targets = {targetL, shapeGain<SteadyAdjust>(KindR, phaseR, adjust, k.quotients)};
            gains = (targets - gains) * smoothing + gains;
            writeFrame<Sample, Linked>(gains, mix, inL, inR, outL, outR, i);
        }

        mix += k.mixStep;
        if constexpr (!SteadyAdjust) // a zero step leaves Adjust as it is
            adjust += k.adjustStep;
        p = p + k.increment;
        ++i;

        if (i == k.frames)
            break;
        t = p - g.pairStart;
        if (t >= g.limit)
            break;
        if (g.odd)
            t = t - g.split;
        if (settings.changesFinished.load(kRelaxed) != g.version) [[unlikely]]
            break;
    }
    s.position = p;
    if constexpr (Linked) {
        s.gainL = gainL;
    } else {
        s.gainL = gains[0];
        s.gainR = gains[1];
    }
    s.mix = mix;
    s.adjust = adjust;
    s.i = i;
}

// Stereo with both steps of one kind and Adjust holding still: the two
// channels' phases, shapes and gains side by side.
template <GateKind Kind>
[[gnu::always_inline]] inline Pair pairedShapeGain(Pair p, double a, const AdjustQuotients& q)
{
    const Pair zero = {0.0, 0.0};
    const Pair one = {1.0, 1.0};
    if constexpr (Kind == GateKind::Closed) {
        return zero;
    } else if constexpr (Kind == GateKind::Gate) {
        const Pair at = {a, a};
        return p >= at ? zero : one;
    } else if constexpr (Kind == GateKind::Ramp) {
        if (a < 0.01)
            return one - p;
        if (a >= 0.99)
            return p;
        const Pair at = {a, a};
        const Pair falling = Pair{q.overOneMinusA, q.overOneMinusA} * (one - p);
        const Pair rising = Pair{q.overA, q.overA} * p;
        return p >= at ? falling : rising;
    } else if constexpr (Kind == GateKind::Trapez) {
        if (a <= 0.01)
            return one;
        // The selection as a minimum ("a < b ? a : b", one instruction):
        // up to 0.5, 1 - p is at least 0.5 and so at least p; above, it is
        // exact and below p. A NaN phase gives NaN either way.
        const Pair rest = one - p;
        const Pair m = p < rest ? p : rest;
        const Pair v = m * Pair{q.twoOverA, q.twoOverA};
        return v > one ? one : v;
    } else {
        return one;
    }
}

template <typename Sample, GateKind Kind>
[[gnu::always_inline]] inline void runPairedSegment(LoopState<Sample>& s, const Segment& g, const BlockConstants& k,
                                                    const EngineSettings& settings, const Sample* inL, const Sample* inR,
                                                    Sample* outL, Sample* outR)
{
    double p = s.position;
    double t = g.t;
    Pair mix = s.mix;
    const double adjust = s.adjust;
    int32_t i = s.i;
    Pair gains = {s.gainL, s.gainR};
    const Pair scale = {g.scaleL, g.scaleR};
    const Pair offset = {g.offsetL, g.offsetR};
    const Pair smoothing = {k.smoothing, k.smoothing};
    for (;;) {
        const Pair at = {t, t};
        const Pair phase = at * scale + offset;
        gains = (pairedShapeGain<Kind>(phase, adjust, k.quotients) - gains) * smoothing + gains;

        writeFrame<Sample, false>(gains, mix, inL, inR, outL, outR, i);

        mix += k.mixStep;
        p = p + k.increment;
        ++i;

        if (i == k.frames)
            break;
        t = p - g.pairStart;
        if (t >= g.limit)
            break;
        if (g.odd)
            t = t - g.split;
        if (settings.changesFinished.load(kRelaxed) != g.version) [[unlikely]]
            break;
    }
    s.position = p;
    s.gainL = gains[0];
    s.gainR = gains[1];
    s.mix = mix;
    s.i = i;
}

// Picks the segment loop made for the kinds of the two steps.
template <typename Sample, bool Linked, bool SteadyAdjust, GateKind KindL>
inline void segmentForRight(GateKind kindR, LoopState<Sample>& s, const Segment& g, const BlockConstants& k,
                            const EngineSettings& settings, const Sample* inL, const Sample* inR, Sample* outL, Sample* outR)
{
    if constexpr (Linked) {
        runSegment<Sample, Linked, SteadyAdjust, KindL, KindL>(s, g, k, settings, inL, inR, outL, outR);
    } else {
        if constexpr (SteadyAdjust) {
            if (kindR == KindL)
                return runPairedSegment<Sample, KindL>(s, g, k, settings, inL, inR, outL, outR);
        }
        switch (kindR) {
        case GateKind::Closed:
            return runSegment<Sample, Linked, SteadyAdjust, KindL, GateKind::Closed>(s, g, k, settings, inL, inR, outL, outR);
        case GateKind::Gate:
            return runSegment<Sample, Linked, SteadyAdjust, KindL, GateKind::Gate>(s, g, k, settings, inL, inR, outL, outR);
        case GateKind::Ramp:
            return runSegment<Sample, Linked, SteadyAdjust, KindL, GateKind::Ramp>(s, g, k, settings, inL, inR, outL, outR);
        case GateKind::Trapez:
            return runSegment<Sample, Linked, SteadyAdjust, KindL, GateKind::Trapez>(s, g, k, settings, inL, inR, outL, outR);
        case GateKind::Open:
            return runSegment<Sample, Linked, SteadyAdjust, KindL, GateKind::Open>(s, g, k, settings, inL, inR, outL, outR);
        }
    }
}

template <typename Sample, bool Linked, bool SteadyAdjust>
void segmentFor(GateKind kindL, GateKind kindR, LoopState<Sample>& s, const Segment& g, const BlockConstants& k,
                const EngineSettings& settings, const Sample* inL, const Sample* inR, Sample* outL, Sample* outR)
{
    switch (kindL) {
    case GateKind::Closed:
        return segmentForRight<Sample, Linked, SteadyAdjust, GateKind::Closed>(kindR, s, g, k, settings, inL, inR, outL, outR);
    case GateKind::Gate:
        return segmentForRight<Sample, Linked, SteadyAdjust, GateKind::Gate>(kindR, s, g, k, settings, inL, inR, outL, outR);
    case GateKind::Ramp:
        return segmentForRight<Sample, Linked, SteadyAdjust, GateKind::Ramp>(kindR, s, g, k, settings, inL, inR, outL, outR);
    case GateKind::Trapez:
        return segmentForRight<Sample, Linked, SteadyAdjust, GateKind::Trapez>(kindR, s, g, k, settings, inL, inR, outL, outR);
    case GateKind::Open:
        return segmentForRight<Sample, Linked, SteadyAdjust, GateKind::Open>(kindR, s, g, k, settings, inL, inR, outL, outR);
    }
}

} // namespace

template <typename Sample, bool Linked, bool SteadyAdjust>
void GateEngine::loop(const Block& block, double adjustStep, double mixStep, const Sample* const* inputs,
                      Sample* const* outputs)
{
    constexpr double length = Linked ? kLinkedLength : kStereoLength;
    constexpr int32_t pairMask = Linked ? 30 : 14;
    const StepSnapshot& steps = snapshot;
    const int32_t frames = block.frames;

    LoopState<Sample> s{state.clock.stepPosition, state.gainLeft, state.gainRight,
                        Pair{state.currentMix, state.currentMix}, state.currentAdjust, 0};
    if (SteadyAdjust && !(quotientsAdjust == state.currentAdjust)) {
        quotients = adjustQuotients(state.currentAdjust);
        quotientsAdjust = state.currentAdjust;
    }
    const BlockConstants k{block.increment, state.gainSmoothing, Pair{mixStep, mixStep}, adjustStep, quotients, frames};

    while (s.i < frames) {
        // One load per sample tells whether any per-sample input changed.
        if (settings.changesFinished.load(kRelaxed) != steps.version) [[unlikely]]
            refreshSnapshot();

        // First sample of a segment: the clock as StepClock::advance has it.
        double p = s.position;
        p = p >= length ? p - length : p;
        p = p >= length ? p - length : p;
        s.position = p;
        const int32_t pair = static_cast<int32_t>(p) & pairMask;
        Segment g;
        g.pairStart = static_cast<double>(pair);
        g.split = steps.swingSplit;
        g.t = p - g.pairStart;
        g.odd = g.t >= g.split;
        g.limit = g.odd ? 2.0 : g.split;
        if (g.odd)
            g.t = g.t - g.split;
        const int sL = pair + static_cast<int>(g.odd);
        const int sR = Linked ? sL : sL + 16;
        // Both steps' entries are loaded and one is selected, so that the
        // loads need not wait for the comparison.
        constexpr int right = Linked ? 0 : 16;
        g.scaleL = g.odd ? steps.scale[pair + 1] : steps.scale[pair];
        g.offsetL = g.odd ? steps.offset[pair + 1] : steps.offset[pair];
        g.scaleR = g.odd ? steps.scale[pair + right + 1] : steps.scale[pair + right];
        g.offsetR = g.odd ? steps.offset[pair + right + 1] : steps.offset[pair + right];
        g.version = steps.version;
        segmentFor<Sample, Linked, SteadyAdjust>(steps.kind[sL], steps.kind[sR], s, g, k, settings, inputs[0],
                                                 inputs[1], outputs[0], outputs[1]);
    }

    state.clock.stepPosition = s.position;
    state.gainLeft = s.gainL;
    state.gainRight = s.gainR;
    state.currentMix = s.mix[0];
    state.currentAdjust = s.adjust;
}

template void GateEngine::process<float>(const HostTime&, double, const float* const*, float* const*, int32_t);
template void GateEngine::process<double>(const HostTime&, double, const double* const*, double* const*, int32_t);
template void GateEngine::processPlain<float>(const HostTime&, double, const float* const*, float* const*, int32_t);
template void GateEngine::processPlain<double>(const HostTime&, double, const double* const*, double* const*,
                                               int32_t);

} // namespace tessarel::engine
