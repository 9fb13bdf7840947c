/*
 * Keeps a swung pattern of 16 or 32 steps running against the host's beat position and multiplies
 * the audio by a smoothed gain taken from each step's gate and tie bits. setParameter decodes a
 * value and rebuilds the per-step scale and offset, resume sets the rate constants and zeroes the
 * smoothed state, and process walks the samples, asking target for the gain to approach. Step
 * position, gains and the mix and adjust ramps carry over from one block to the next, so blocks
 * must be rendered in order. Parameter values and the step position survive a resume.
 */
#pragma once
// A second, deliberately plain rendering of the gate, written from the
// description of the effect rather than from the engine: plain doubles, the
// parameter values decoded here, the tables computed here, the reduction into
// the pattern by repeated subtraction. Tests render the same scenario through
// the plug-in and through this model and compare every sample.
#include <cmath>
#include <cstdint>

namespace tessarel::testing {

// The 71 normalised parameter values of a program.
struct RefParameters {
    float values[71] = {};
};

class ReferenceGate {
public:
    void setParameter(int index, float v)
    {
        if (index < 0 || index > 70)
            return;
        // NaN fails both comparisons and so ends at 0 through the negated test; a simple v < 0
        // would let it pass.
        if (v > 1.0f)
            v = 1.0f;
        else if (!(v >= 0.0f))
            v = 0.0f;
        const bool on = v > 0.5f;
        switch (index) {
        case 0: mixTarget = v; break;
        case 1: {
            int r = static_cast<int>(v * 12.0f + 0.5f);
            if (r > 12) r = 12;
            static const double spq[13] = {1, 0.75, 1, 1.5, 2, 3, 4, 6, 8, 12, 16, 24, 32};
            stepsPerQuarter = spq[r];
            // Position 0 still runs the clock at one step per quarter, but the extra bit makes
            // every code nonzero and unlike 1, 4 and 16, so target returns 1.
            bypassBits = r == 0 ? 32 : 0;
            break;
        }
        case 2: {
            // The doubling happens in float before widening, which matters for bit-exact results.
            // The signed square gives fine control near the middle: v = 0 yields a split of 0.03,
            // 0.5 yields 1.01 and 1 yields 1.99, so both steps of a pair keep a positive length.
            const double d = static_cast<double>(2.0f * v) - 1.0;
            const double s = d > 0 ? d * d : -(d * d);
            swingSplit = s * 0.98 + 1.01;
            break;
        }
        case 3: {
            int k = static_cast<int>(v * 2.0f + 0.5f);
            if (k > 2) k = 2;
            shapeShift = 2 * k;
            break;
        }
        case 4: adjustTarget = v; break;
        case 5: linked = on; break;
        case 6: stretch = on; break;
        default:
            if (index < 39)
                gates = on ? gates | (1u << (index - 7)) : gates & ~(1u << (index - 7));
            else
                ties = on ? ties | (1u << (index - 39)) : ties & ~(1u << (index - 39));
        }
        // Swing, link, stretch, gates and ties all feed the tables, so they are recomputed after
        // any accepted change.
        rebuild();
    }

    void resume(double sr)
    {
        sampleRate = sr;
        quartersPerSamplePerBpm = (1.0 / sr) * 0.0166666666666667;
        gainSmoothing = 1.0 - std::exp((1.0 / sr) * -628.318530717959);
        // With the mix at zero the first block after a resume starts dry and ramps to the target.
        // stepPosition and lastHostStep are kept, so an unmoved host position does not realign the
        // clock.
        gainLeft = gainRight = currentMix = currentAdjust = 0.0;
    }

    // hasTime false: no time information this block.
    template <typename T>
    void process(bool hasTime, double tempo, double ppq, double sr, const T* inL, const T* inR, T* outL, T* outR,
                 int n)
    {
        if (sr != sampleRate) { // the host changed the rate without a resume
            sampleRate = sr;
            quartersPerSamplePerBpm = (1.0 / sr) * 0.0166666666666667;
            gainSmoothing = 1.0 - std::exp((1.0 / sr) * -628.318530717959);
        }
        if (n < 0)
            n = 0;
        // A block of 0 frames makes this infinite and the two steps below useless, but the sample
        // loop then never reads them; the clock is still aligned to the host.
        const double r = 1.0 / n;
        const double adjustStep = (static_cast<double>(adjustTarget) - currentAdjust) * r;
        const double mixStep = (static_cast<double>(mixTarget) - currentMix) * r;
        double increment;
        if (hasTime) {
            increment = (quartersPerSamplePerBpm * tempo) * stepsPerQuarter;
            const double hostStep = stepsPerQuarter * ppq;
            // Only a changed host position snaps the clock; a repeated one lets it run on. The
            // comparison is in steps, so a new rate realigns too, except at position 0.
            if (hostStep != lastHostStep)
                stepPosition = hostStep;
            lastHostStep = hostStep;
            lastTempo = tempo;
        } else {
            increment = (quartersPerSamplePerBpm * lastTempo) * stepsPerQuarter;
        }
        const double L = linked ? 32 : 16;
        while (stepPosition >= L)
            stepPosition -= L;
        while (stepPosition < 0)
            stepPosition += L;
        for (int i = 0; i < n; ++i) {
            if (stepPosition >= L)
                stepPosition -= L;
            const double p = stepPosition;
            stepPosition = p + increment;
            // Clearing the lowest bit gives the even step that starts the pair. For p = 9.2 the
            // pair is 8 and t is 1.2; with a split of 1.01 that is step 9 at t = 0.19.
            const int pair = static_cast<int>(p) & (linked ? 30 : 14);
            double t = p - pair;
            int step = pair;
            if (t >= swingSplit) {
                step = pair + 1;
                t -= swingSplit;
            }
            gainLeft = (target(step, t) - gainLeft) * gainSmoothing + gainLeft;
            if (!linked)
                gainRight = (target(step + 16, t) - gainRight) * gainSmoothing + gainRight;
            // Mix and gains are narrowed to T before the blend, so 32-bit processing does this
            // arithmetic on float operands and rounds accordingly.
            const T w = static_cast<T>(currentMix);
            const T gl = static_cast<T>(gainLeft);
            const T gr = linked ? gl : static_cast<T>(gainRight);
            const T xl = inL[i];
            outL[i] = ((gl * xl) - xl) * w + xl;
            const T xr = inR[i];
            outR[i] = ((gr * xr) - xr) * w + xr;
            currentMix += mixStep;
            currentAdjust += adjustStep;
        }
    }

    double stepPosition = 0, lastHostStep = -1, lastTempo = 120;
    double gainLeft = 0, gainRight = 0, currentMix = 0, currentAdjust = 0;
    double gainSmoothing = 0, quartersPerSamplePerBpm = 0, sampleRate = 44100;
    double scale[32] = {}, offset[32] = {};
    double swingSplit = 1.0;

private:
    double target(int step, double t) const
    {
        const double p = t * scale[step] + offset[step];
        const double a = currentAdjust;
        const int g = (gates >> step) & 1;
        // A tie adds to the code only in fill mode and only on an open gate; with stretch on it
        // acts through scale and offset instead.
        const int f = ((ties >> step) & 1) & (stretch ? 0 : 1) & g;
        const int code = ((g + f) << shapeShift) | bypassBits;
        if (code == 0)
            return 0;
        if (code == 1)
            return p >= a ? 0 : 1;
        if (code == 4) {
            if (a < 0.01) return 1 - p;
            if (a >= 0.99) return p;
            if (p >= a) return (1.0 / (1 - a)) * (1 - p);
            return (1.0 / a) * p;
        }
        if (code == 16) {
            if (a <= 0.01) return 1;
            const double m = p <= 0.5 ? p : 1 - p;
            const double v = m * (2.0 / a);
            return v > 1 ? 1 : v;
        }
        // Tied fill steps (2, 8, 32) and anything with the bypass bit stay fully open.
        return 1;
    }

    double len(int s) const { return s % 2 == 0 ? swingSplit : 2 - swingSplit; }

    void rebuild()
    {
        for (int s = 0; s < 32; ++s) {
            scale[s] = 1.0 / len(s);
            offset[s] = 0;
        }
        if (!stretch)
            return;
        const uint32_t mask = gates & ties;
        // Whenever a run of tied steps grows by one, all its members are rewritten, so the last
        // pass leaves the full run. Steps 2 to 4 at split 1.01 total 3.01: each scale is 1 / 3.01
        // and step 3 starts at 1.01 / 3.01, about 0.336.
        auto scan = [&](int from, int to) {
            int a = -1;
            double total = 0;
            for (int k = from; k <= to; ++k) {
                if (!((mask >> k) & 1)) {
                    a = -1;
                    total = 0;
                    continue;
                }
                if (a < 0)
                    a = k;
                total += len(k);
                const double inv = 1.0 / total;
                double before = 0;
                for (int m = a; m <= k; ++m) {
                    scale[m] = inv;
                    offset[m] = before * inv;
                    before += len(m);
                }
            }
        };
        if (linked)
            scan(0, 31);
        else {
            scan(0, 15);
            scan(16, 31);
        }
    }

    float mixTarget = 0, adjustTarget = 0;
    double stepsPerQuarter = 1;
    int bypassBits = 0, shapeShift = 0;
    bool linked = false, stretch = false;
    uint32_t gates = 0, ties = 0;
};

} // namespace tessarel::testing
