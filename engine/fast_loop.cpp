// The fast loop: the plain per-sample procedure (plain_loop.cpp), computed
// step by step. A segment is the samples of one step in a row: inside it the
// step, what its channels draw, their table entries and the step pair are
// fixed, so a sample only advances the clock, checks whether the step ended
// and draws the shape. Every value is formed by the same operations as in
// the plain loop: the position grows monotonically, so within a pair
// [pair, pair + 2) the truncation gives the same pair and no wrap is due,
// and an odd step stays odd until the pair ends. In stereo both channels'
// phases, gains and output are computed side by side in one register pair.
#include <type_traits>

#include "engine/floating_point_guard.h"
#include "engine/gain_stage.h"
#include "engine/gate_engine.h"
#include "engine/gate_shape.h"
#if TESSAREL_HAS_MXCSR
#include <emmintrin.h>
#endif

namespace tessarel::engine {

namespace {

// Two values side by side, one per channel (lane 0 left, lane 1 right).
using Pair = double __attribute__((vector_size(16)));

struct BlockConstants {
    double increment;
    double smoothing;
    Pair mixStep;
    double adjustStep;
    AdjustQuotients quotients; // valid while Adjust holds still
    int32_t frames;
    const std::atomic<uint32_t>* changesFinished;
};

// What runs on from sample to sample.
struct LoopState {
    double position;
    Pair gains; // left, right; linked, the left lane serves both channels
    Pair mix;   // the Mix ramp in both lanes (the same sums in each)
    double adjust;
    int32_t frame;
};

struct Segment {
    double pairStart;
    double split;
    // The step ends when position - pairStart reaches this: the split on the
    // even step, 2 (the end of the pair) on the odd one; position - pairStart
    // is exact inside the pair, so the test equals the plain loop's.
    double limit;
    double t; // time in step of the segment's first sample
    bool odd;
    Pair scale, offset; // left, right
    GateKind kindLeft, kindRight;
    uint32_t version;
};

template <typename Sample>
struct Channels {
    const Sample* inL;
    const Sample* inR;
    Sample* outL;
    Sample* outR;
};

template <bool SteadyAdjust>
[[gnu::always_inline]] inline auto quotientsFor(const BlockConstants& block, double adjust)
{
    if constexpr (SteadyAdjust)
        return block.quotients;
    else
        return DividedByAdjust{adjust};
}

// blend() for both channels side by side: both inputs are read before
// either output is written, which keeps each channel's input-before-output
// order when the host passes the same buffers. 32-bit audio uses the
// single-precision SSE lanes (the conversions leave the upper lanes zero);
// linked, both lanes hold the one gain.
template <typename Sample>
[[gnu::always_inline]] inline void writeFrame(Pair gains, Pair mix, const Channels<Sample>& io, int32_t i)
{
    if constexpr (std::is_same_v<Sample, double>) {
        const Pair y = mixedOutput(gains, Pair{io.inL[i], io.inR[i]}, mix);
        io.outL[i] = y[0];
        io.outR[i] = y[1];
    } else {
#if TESSAREL_HAS_MXCSR
        const __m128 x = _mm_unpacklo_ps(_mm_load_ss(io.inL + i), _mm_load_ss(io.inR + i));
        const __m128 y = mixedOutput(_mm_cvtpd_ps(gains), x, _mm_cvtpd_ps(mix));
        _mm_store_ss(io.outL + i, y);
        _mm_store_ss(io.outR + i, _mm_shuffle_ps(y, y, 1));
#else
        const Sample xL = io.inL[i];
        const Sample xR = io.inR[i];
        io.outL[i] = blend<Sample>(gains[0], xL, mix[0]);
        io.outR[i] = blend<Sample>(gains[1], xR, mix[1]);
#endif
    }
}

// After one sample: the ramps run on and the clock advances; answers whether
// the next sample still belongs to the segment (same block, same step, no
// change published), with its time in step in `t`.
template <bool SteadyAdjust>
[[gnu::always_inline]] inline bool nextInSegment(LoopState& state, double& t, const Segment& segment,
                                                 const BlockConstants& block)
{
    state.mix += block.mixStep;
    if constexpr (!SteadyAdjust) // a zero step leaves Adjust as it is
        state.adjust += block.adjustStep;
    state.position = state.position + block.increment;
    ++state.frame;
    if (state.frame == block.frames)
        return false;
    t = state.position - segment.pairStart;
    if (t >= segment.limit)
        return false;
    if (segment.odd)
        t = t - segment.split;
    return block.changesFinished->load(std::memory_order_relaxed) == segment.version;
}

// Linked: one gain for both channels, the step's kind compiled in.
template <typename Sample, bool SteadyAdjust, GateKind Kind>
void runLinkedSegment(LoopState& state, const Segment& segment, const BlockConstants& block,
                      const Channels<Sample>& io)
{
    LoopState st = state;
    double t = segment.t;
    double gain = st.gains[0];
    do {
        const double phase = t * segment.scale[0] + segment.offset[0];
        const double target = shapeGain(Kind, phase, st.adjust, quotientsFor<SteadyAdjust>(block, st.adjust));
        gain = smoothedGain(gain, target, block.smoothing);
        writeFrame<Sample>(Pair{gain, gain}, st.mix, io, st.frame);
    } while (nextInSegment<SteadyAdjust>(st, t, segment, block));
    st.gains[0] = gain;
    state = st;
}

// Stereo: both channels' phases and gains side by side; `targets` draws the
// two shapes from the two phases.
template <typename Sample, bool SteadyAdjust, typename Targets>
void runStereoSegment(LoopState& state, const Segment& segment, const BlockConstants& block,
                      const Channels<Sample>& io, Targets targets)
{
    LoopState st = state;
    double t = segment.t;
    do {
        const Pair phase = Pair{t, t} * segment.scale + segment.offset;
        const Pair target = targets(phase, st.adjust, quotientsFor<SteadyAdjust>(block, st.adjust));
        st.gains = smoothedGain(st.gains, target, block.smoothing);
        writeFrame<Sample>(st.gains, st.mix, io, st.frame);
    } while (nextInSegment<SteadyAdjust>(st, t, segment, block));
    state = st;
}

bool drawsShape(GateKind kind)
{
    return kind != GateKind::Closed && kind != GateKind::Open;
}

// Calls run(kind) with the kind as a compile-time constant.
template <typename Run>
[[gnu::always_inline]] inline void withKind(GateKind kind, Run&& run)
{
    switch (kind) {
    case GateKind::Closed: return run(std::integral_constant<GateKind, GateKind::Closed>{});
    case GateKind::Gate: return run(std::integral_constant<GateKind, GateKind::Gate>{});
    case GateKind::Ramp: return run(std::integral_constant<GateKind, GateKind::Ramp>{});
    case GateKind::Trapez: return run(std::integral_constant<GateKind, GateKind::Trapez>{});
    case GateKind::Open: return run(std::integral_constant<GateKind, GateKind::Open>{});
    }
}

// The kind is compiled in where one kind serves the whole segment: linked,
// and in stereo with one kind on both channels while Adjust holds still
// (the two shapes then side by side too). A snapshot has one shape for all
// its steps, so a stereo segment with two kinds mostly has one channel
// drawing the shape and the other closed or open: the shape is compiled in
// for that channel (a loop per side), the other takes its 0 or 1. "GATE"
// (one comparison) measured faster in the loop that reads both kinds,
// which also serves two different shapes (not in one snapshot); compiling
// in every pair of kinds (25 loops per format) measured no faster.
template <typename Sample, bool Linked, bool SteadyAdjust>
void runSegment(LoopState& state, const Segment& segment, const BlockConstants& block, const Channels<Sample>& io)
{
    if constexpr (Linked) {
        withKind(segment.kindLeft, [&](auto kind) {
            runLinkedSegment<Sample, SteadyAdjust, decltype(kind)::value>(state, segment, block, io);
        });
    } else if (SteadyAdjust && segment.kindLeft == segment.kindRight) {
        withKind(segment.kindLeft, [&](auto kind) {
            runStereoSegment<Sample, SteadyAdjust>(state, segment, block, io, [](Pair phase, double a, const auto& q) {
                return shapeGain(decltype(kind)::value, phase, a, q);
            });
        });
    } else if ((!drawsShape(segment.kindLeft) || !drawsShape(segment.kindRight)) &&
               segment.kindLeft != GateKind::Gate && segment.kindRight != GateKind::Gate) {
        const GateKind left = segment.kindLeft, right = segment.kindRight;
        const bool shapedLeft = drawsShape(left);
        const double fixed = (shapedLeft ? right : left) == GateKind::Open ? 1.0 : 0.0;
        withKind(shapedLeft ? left : right, [&](auto drawn) {
            if (shapedLeft)
                runStereoSegment<Sample, SteadyAdjust>(
                    state, segment, block, io, [fixed](Pair phase, double a, const auto& q) {
                        return Pair{shapeGain(decltype(drawn)::value, phase[0], a, q), fixed};
                    });
            else
                runStereoSegment<Sample, SteadyAdjust>(
                    state, segment, block, io, [fixed](Pair phase, double a, const auto& q) {
                        return Pair{fixed, shapeGain(decltype(drawn)::value, phase[1], a, q)};
                    });
        });
    } else {
        const GateKind left = segment.kindLeft, right = segment.kindRight;
        runStereoSegment<Sample, SteadyAdjust>(state, segment, block, io,
                                               [left, right](Pair phase, double a, const auto& q) {
                                                   return Pair{shapeGain(left, phase[0], a, q),
                                                               shapeGain(right, phase[1], a, q)};
                                               });
    }
}

} // namespace

template <typename Sample, bool Linked>
void GateEngine::runFast(const Block& block, const Sample* const* inputs, Sample* const* outputs)
{
    constexpr double length = Linked ? kLinkedLength : kStereoLength;
    constexpr int32_t pairMask = Linked ? 30 : 14;

    if (block.frames != reciprocalFrames) { // hosts mostly repeat one block size
        reciprocal = 1.0 / static_cast<double>(block.frames);
        reciprocalFrames = block.frames;
    }
    const double adjustStep = (block.adjustTarget - state.currentAdjust) * reciprocal;
    const double mixStep = (block.mixTarget - state.currentMix) * reciprocal;
    // While Adjust holds still, its quotients are the same on every sample.
    const bool steady = adjustStep == 0.0;
    if (steady && !(quotientsAdjust == state.currentAdjust)) {
        quotients = adjustQuotients(state.currentAdjust);
        quotientsAdjust = state.currentAdjust;
    }
    const BlockConstants constants{block.increment, state.gainSmoothing, Pair{} + mixStep, adjustStep,
                                   quotients,       block.frames,        &settings.changesFinished};
    const Channels<Sample> io{inputs[0], inputs[1], outputs[0], outputs[1]};

    LoopState st{state.clock.stepPosition, Pair{state.gainLeft, state.gainRight}, Pair{} + state.currentMix,
                 state.currentAdjust, 0};
    while (st.frame < block.frames) {
        if (!snapshot.isCurrent(settings)) [[unlikely]]
            refreshSnapshot();
        const StepSnapshot& steps = snapshot;

        // The segment's first sample: the clock as the plain loop has it.
        const StepLocation at = locateStep(st.position, length, pairMask, steps.swingSplit);
        st.position = at.position;
        const int left = at.pair + static_cast<int>(at.second);
        const int right = Linked ? left : left + 16;
        Segment segment;
        segment.pairStart = static_cast<double>(at.pair);
        segment.split = steps.swingSplit;
        segment.limit = at.second ? 2.0 : steps.swingSplit;
        segment.t = at.t;
        segment.odd = at.second;
        segment.scale = Pair{steps.scale[left], steps.scale[right]};
        segment.offset = Pair{steps.offset[left], steps.offset[right]};
        segment.kindLeft = steps.kind[left];
        segment.kindRight = steps.kind[right];
        segment.version = steps.version;
        if (steady)
            runSegment<Sample, Linked, true>(st, segment, constants, io);
        else
            runSegment<Sample, Linked, false>(st, segment, constants, io);
    }

    state.clock.stepPosition = st.position;
    state.gainLeft = st.gains[0];
    state.gainRight = st.gains[1];
    state.currentMix = st.mix[0];
    state.currentAdjust = st.adjust;
}

template void GateEngine::runFast<float, true>(const Block&, const float* const*, float* const*);
template void GateEngine::runFast<float, false>(const Block&, const float* const*, float* const*);
template void GateEngine::runFast<double, true>(const Block&, const double* const*, double* const*);
template void GateEngine::runFast<double, false>(const Block&, const double* const*, double* const*);

} // namespace tessarel::engine
