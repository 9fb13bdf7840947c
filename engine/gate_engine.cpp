#include "engine/gate_engine.h"

#include <cmath>

#include "engine/denormal_guard.h"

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
    if (!snapshot.isCurrent(params))
        refreshSnapshot(params);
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
    // While Adjust holds still, its quotients are the same on every sample.
    if (adjustStep == 0.0)
        loop<Sample, Linked, true>(params, increment, adjustStep, mixStep, inputs, outputs, frames);
    else
        loop<Sample, Linked, false>(params, increment, adjustStep, mixStep, inputs, outputs, frames);
}

void GateEngine::refreshSnapshot(const GateParams& params)
{
    snapshot.take(params);
}

// The loop runs in segments: the samples of one step in a row. Inside a
// segment the step, its kind, table entries and the step pair are known, so a
// sample only advances the clock, checks whether the step ended and draws the
// shape. Every value is formed by the same operations as in
// StepClock::advance: the position grows monotonically, so within a pair
// [pair, pair + 2) the truncation gives the same pair and no wrap is due, and
// an odd step stays odd until the pair ends.
template <typename Sample, bool Linked, bool SteadyAdjust>
void GateEngine::loop(const GateParams& params, double increment, double adjustStep, double mixStep,
                      const Sample* const* inputs, Sample* const* outputs, int32_t frames)
{
    constexpr double length = Linked ? kLinkedLength : kStereoLength;
    constexpr int32_t pairMask = Linked ? 30 : 14;
    const double smoothing = gainSmoothing;
    const StepSnapshot& steps = snapshot;

    double position = clock.stepPosition;
    double gainL = gainLeft;
    double gainR = gainRight;
    double mix = currentMix;
    double adjust = currentAdjust;
    const AdjustQuotients steady = SteadyAdjust ? adjustQuotients(adjust) : AdjustQuotients{};

    const Sample* inL = inputs[0];
    const Sample* inR = inputs[1];
    Sample* outL = outputs[0];
    Sample* outR = outputs[1];

    int32_t i = 0;
    while (i < frames) {
        // One load per sample tells whether any per-sample input changed.
        if (params.tablesPublished.load(kRelaxed) != steps.version) [[unlikely]]
            refreshSnapshot(params);

        // First sample of a segment: the clock as StepClock::advance has it.
        double p = position;
        p = p >= length ? p - length : p;
        p = p >= length ? p - length : p;
        const int32_t pair = static_cast<int32_t>(p) & pairMask;
        const double pairStart = static_cast<double>(pair);
        const double pairEnd = pairStart + 2.0;
        const double split = steps.swingSplit;
        double t = p - pairStart;
        const bool odd = t >= split;
        if (odd)
            t = t - split;
        const int sL = pair + static_cast<int>(odd);
        const GateKind kindL = steps.kind[sL];
        const double scaleL = steps.scale[sL];
        const double offsetL = steps.offset[sL];
        const GateKind kindR = steps.kind[Linked ? sL : sL + 16];
        const double scaleR = steps.scale[Linked ? sL : sL + 16];
        const double offsetR = steps.offset[Linked ? sL : sL + 16];
        const uint32_t version = steps.version;

        for (;;) {
            const double phaseL = t * scaleL + offsetL;
            gainL = (shapeGain<SteadyAdjust>(kindL, phaseL, adjust, steady) - gainL) * smoothing + gainL;
            if constexpr (!Linked) {
                const double phaseR = t * scaleR + offsetR;
                gainR = (shapeGain<SteadyAdjust>(kindR, phaseR, adjust, steady) - gainR) * smoothing + gainR;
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
            p = p + increment;
            ++i;

            if (i == frames || p >= pairEnd)
                break;
            t = p - pairStart;
            if (odd)
                t = t - split;
            else if (t >= split)
                break;
            if (params.tablesPublished.load(kRelaxed) != version) [[unlikely]]
                break;
        }
        position = p;
    }

    clock.stepPosition = position;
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
