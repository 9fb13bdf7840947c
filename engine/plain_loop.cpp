// The plain per-sample loop: what every sample computes, in the order the
// description of the effect gives it. It is the reference: the fast loop
// (fast_loop.cpp) computes the same values faster, and the tests hold the
// two equal to the bit. Keep it plain.
#include "engine/gain_stage.h"
#include "engine/gate_engine.h"
#include "engine/gate_shape.h"

namespace tessarel::engine {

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

template void GateEngine::runPlain<float>(const Block&, const float* const*, float* const*);
template void GateEngine::runPlain<double>(const Block&, const double* const*, double* const*);

} // namespace tessarel::engine
