#include "engine/gate_engine.h"

#include <cmath>

#include "engine/denormal_guard.h"
#include "engine/gate_shape.h"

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

    if (frames == 0)
        return;
    if (linked)
        run<Sample, true>(params, increment, inputs, outputs, frames);
    else
        run<Sample, false>(params, increment, inputs, outputs, frames);
}

template <typename Sample, bool Linked>
void GateEngine::run(const GateParams& params, double increment, const Sample* const* inputs,
                     Sample* const* outputs, int32_t frames)
{
    const double r = 1.0 / static_cast<double>(frames);
    const double adjustStep = (static_cast<double>(params.activeAdjust.load(kRelaxed)) - currentAdjust) * r;
    const double mixStep = (static_cast<double>(params.activeMix.load(kRelaxed)) - currentMix) * r;

    constexpr double length = Linked ? kLinkedLength : kStereoLength;
    constexpr int32_t pairMask = Linked ? 30 : 14;
    const double smoothing = gainSmoothing;
    const StepTables& tables = params.tables;

    StepClock c = clock;
    double gainL = gainLeft;
    double gainR = gainRight;
    double mix = currentMix;
    double adjust = currentAdjust;

    const Sample* inL = inputs[0];
    const Sample* inR = inputs[1];
    Sample* outL = outputs[0];
    Sample* outR = outputs[1];

    for (int32_t i = 0; i < frames; ++i) {
        const ClockStep at = c.advance(increment, length, pairMask, params.swingSplit.load(kRelaxed));
        const uint32_t gates = params.activeGates.load(kRelaxed);
        const uint32_t ties = params.activeTies.load(kRelaxed);
        const int32_t fillTies = params.fillTies.load(kRelaxed);
        const int32_t shapeShift = params.shapeShift.load(kRelaxed);
        const int32_t bypassBits = params.bypassBits.load(kRelaxed);

        const int sL = at.step;
        const double phaseL = at.t * tables.stepScale[sL].load(kRelaxed) + tables.stepOffset[sL].load(kRelaxed);
        const double targetL = targetGain(stepCode(gates, ties, sL, fillTies, shapeShift, bypassBits), phaseL, adjust);
        gainL = (targetL - gainL) * smoothing + gainL;
        if constexpr (!Linked) {
            const int sR = at.step + 16;
            const double phaseR =
                at.t * tables.stepScale[sR].load(kRelaxed) + tables.stepOffset[sR].load(kRelaxed);
            const double targetR =
                targetGain(stepCode(gates, ties, sR, fillTies, shapeShift, bypassBits), phaseR, adjust);
            gainR = (targetR - gainR) * smoothing + gainR;
        }

        const Sample w = static_cast<Sample>(mix);
        const Sample gL = static_cast<Sample>(gainL);
        const Sample xL = inL[i];
        outL[i] = ((gL * xL) - xL) * w + xL;
        const Sample gR = Linked ? gL : static_cast<Sample>(gainR);
        const Sample xR = inR[i];
        outR[i] = ((gR * xR) - xR) * w + xR;

        mix += mixStep;
        adjust += adjustStep;
    }

    clock = c;
    gainLeft = gainL;
    gainRight = gainR;
    currentMix = mix;
    currentAdjust = adjust;
}

template void GateEngine::process<float>(const GateParams&, const HostTime&, double, const float* const*,
                                         float* const*, int32_t);
template void GateEngine::process<double>(const GateParams&, const HostTime&, double, const double* const*,
                                          double* const*, int32_t);

} // namespace tessarel::engine
