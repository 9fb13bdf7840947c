#include "engine/gate_engine.h"

#include <cmath>
#include <type_traits>

#include "engine/denormal_guard.h"
#if TESSAREL_HAS_MXCSR
#include <emmintrin.h>
#endif

namespace tessarel::engine {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

bool usableSampleRate(double sr)
{
    return std::isfinite(sr) && sr > 0.0;
}

} // namespace

bool GateEngine::setSampleRate(double sr)
{
    if (!usableSampleRate(sr))
        return false;
    sampleRate_ = sr;
    clock.setSampleRate(sr);
    gainSmoothing = 1.0 - std::exp((1.0 / sr) * -628.318530717959);
    return true;
}

void GateEngine::resume(double sr)
{
    setSampleRate(sr);
    gainLeft = 0.0;
    gainRight = 0.0;
    currentMix = 0.0;
    currentAdjust = 0.0;
}

template <typename Sample>
void GateEngine::process(const GateParams& params, const HostTime& time, double sr, const Sample* const* inputs,
                         Sample* const* outputs, int32_t frames)
{
    ScopedNoDenormals noDenormals;

    if (sr != sampleRate_)
        setSampleRate(sr);

    if (frames < 0 || inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || inputs[1] == nullptr ||
        outputs[0] == nullptr || outputs[1] == nullptr)
        frames = 0;

    const bool linked = (params.activeFlags.load(kRelaxed) & kFlagLink) != 0;
    const double length = linked ? kLinkedLength : kStereoLength;
    const double increment = clock.beginBlock(time, params.stepsPerQuarter.load(kRelaxed), length);
    // Handed on in a register: the first sample does not wait for the store.
    const double position = clock.stepPosition;

    if (frames == 0)
        return;
    if (!snapshot.isCurrent(params))
        refreshSnapshot(params);
    if (linked)
        run<Sample, true>(params, position, increment, inputs, outputs, frames);
    else
        run<Sample, false>(params, position, increment, inputs, outputs, frames);
}

template <typename Sample, bool Linked>
void GateEngine::run(const GateParams& params, double position, double increment, const Sample* const* inputs,
                     Sample* const* outputs, int32_t frames)
{
    if (frames != reciprocalFrames) { // hosts mostly repeat one block size
        reciprocal = 1.0 / static_cast<double>(frames);
        reciprocalFrames = frames;
    }
    const double r = reciprocal;
    const double adjustStep = (static_cast<double>(params.activeAdjust.load(kRelaxed)) - currentAdjust) * r;
    const double mixStep = (static_cast<double>(params.activeMix.load(kRelaxed)) - currentMix) * r;
    // While Adjust holds still, its quotients are the same on every sample.
    if (adjustStep == 0.0)
        loop<Sample, Linked, true>(params, position, increment, adjustStep, mixStep, inputs, outputs, frames);
    else
        loop<Sample, Linked, false>(params, position, increment, adjustStep, mixStep, inputs, outputs, frames);
}

void GateEngine::refreshSnapshot(const GateParams& params)
{
    snapshot.take(params);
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
                                              const GateParams& params, const Sample* inL, const Sample* inR,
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
        if (params.tablesPublished.load(kRelaxed) != g.version) [[unlikely]]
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
                                                    const GateParams& params, const Sample* inL, const Sample* inR,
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
        if (params.tablesPublished.load(kRelaxed) != g.version) [[unlikely]]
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
                            const GateParams& params, const Sample* inL, const Sample* inR, Sample* outL, Sample* outR)
{
    if constexpr (Linked) {
        runSegment<Sample, Linked, SteadyAdjust, KindL, KindL>(s, g, k, params, inL, inR, outL, outR);
    } else {
        if constexpr (SteadyAdjust) {
            if (kindR == KindL)
                return runPairedSegment<Sample, KindL>(s, g, k, params, inL, inR, outL, outR);
        }
        switch (kindR) {
        case GateKind::Closed:
            return runSegment<Sample, Linked, SteadyAdjust, KindL, GateKind::Closed>(s, g, k, params, inL, inR, outL, outR);
        case GateKind::Gate:
            return runSegment<Sample, Linked, SteadyAdjust, KindL, GateKind::Gate>(s, g, k, params, inL, inR, outL, outR);
        case GateKind::Ramp:
            return runSegment<Sample, Linked, SteadyAdjust, KindL, GateKind::Ramp>(s, g, k, params, inL, inR, outL, outR);
        case GateKind::Trapez:
            return runSegment<Sample, Linked, SteadyAdjust, KindL, GateKind::Trapez>(s, g, k, params, inL, inR, outL, outR);
        case GateKind::Open:
            return runSegment<Sample, Linked, SteadyAdjust, KindL, GateKind::Open>(s, g, k, params, inL, inR, outL, outR);
        }
    }
}

template <typename Sample, bool Linked, bool SteadyAdjust>
void segmentFor(GateKind kindL, GateKind kindR, LoopState<Sample>& s, const Segment& g, const BlockConstants& k,
                const GateParams& params, const Sample* inL, const Sample* inR, Sample* outL, Sample* outR)
{
    switch (kindL) {
    case GateKind::Closed:
        return segmentForRight<Sample, Linked, SteadyAdjust, GateKind::Closed>(kindR, s, g, k, params, inL, inR, outL, outR);
    case GateKind::Gate:
        return segmentForRight<Sample, Linked, SteadyAdjust, GateKind::Gate>(kindR, s, g, k, params, inL, inR, outL, outR);
    case GateKind::Ramp:
        return segmentForRight<Sample, Linked, SteadyAdjust, GateKind::Ramp>(kindR, s, g, k, params, inL, inR, outL, outR);
    case GateKind::Trapez:
        return segmentForRight<Sample, Linked, SteadyAdjust, GateKind::Trapez>(kindR, s, g, k, params, inL, inR, outL, outR);
    case GateKind::Open:
        return segmentForRight<Sample, Linked, SteadyAdjust, GateKind::Open>(kindR, s, g, k, params, inL, inR, outL, outR);
    }
}

} // namespace

template <typename Sample, bool Linked, bool SteadyAdjust>
void GateEngine::loop(const GateParams& params, double position, double increment, double adjustStep,
                      double mixStep, const Sample* const* inputs, Sample* const* outputs, int32_t frames)
{
    constexpr double length = Linked ? kLinkedLength : kStereoLength;
    constexpr int32_t pairMask = Linked ? 30 : 14;
    const StepSnapshot& steps = snapshot;

    LoopState<Sample> s{position, gainLeft, gainRight, Pair{currentMix, currentMix}, currentAdjust, 0};
    if (SteadyAdjust && !(quotientsAdjust == currentAdjust)) {
        quotients = adjustQuotients(currentAdjust);
        quotientsAdjust = currentAdjust;
    }
    const BlockConstants k{increment, gainSmoothing, Pair{mixStep, mixStep}, adjustStep, quotients, frames};

    while (s.i < frames) {
        // One load per sample tells whether any per-sample input changed.
        if (params.tablesPublished.load(kRelaxed) != steps.version) [[unlikely]]
            refreshSnapshot(params);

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
        segmentFor<Sample, Linked, SteadyAdjust>(steps.kind[sL], steps.kind[sR], s, g, k, params, inputs[0],
                                                 inputs[1], outputs[0], outputs[1]);
    }

    clock.stepPosition = s.position;
    gainLeft = s.gainL;
    gainRight = s.gainR;
    currentMix = s.mix[0];
    currentAdjust = s.adjust;
}

template void GateEngine::process<float>(const GateParams&, const HostTime&, double, const float* const*,
                                         float* const*, int32_t);
template void GateEngine::process<double>(const GateParams&, const HostTime&, double, const double* const*,
                                          double* const*, int32_t);

} // namespace tessarel::engine
