// Drives the loaded plug-in and a plain reference model of its gate engine
// with the same seeded random host sessions and compares every output sample.
// The model keeps the program state, the step clock, the step tables, the
// envelope shapes and the gain stage exactly as the effect should compute
// them: single precision where the effect works in float, double elsewhere,
// and the same order of operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <random>
#include <type_traits>
#include <vector>

#include "plugin/vst/aeffect.h"
#include "tests/support/test_host.h"

namespace {

using tessarel::testing::TestHost;

// One stored program as it appears in a chunk, before clamping. Values may lie outside 0 to 1 and
// flag fields may hold unused codes; they are brought into range only when the program is current
// and passes through setParameter.
struct Record {
    float mix;
    float swing;
    float adjust;
    // Bit 0 is step 0. In linked mode the 32 bits form one pattern; otherwise bits 0 to 15 drive
    // the left channel and bits 16 to 31 the right. The ties word is laid out the same way.
    uint32_t gates;
    uint32_t ties;
    // Bits 0 to 2 hold half the rate index and bit 3 its odd part, bits 4 and 5 the envelope
    // shape, bit 6 the linked mode, and bit 7 whether tied steps share one stretched envelope. For
    // example 0x44 means rate 4 * 2 + 0 = 8, shape 0, linked, with tied steps held open instead of
    // stretched.
    uint8_t flags;
};

// swing, adjust, gates, ties, flags of the 60 factory programs (mix is 1.0).
struct Preset {
    float swing;
    float adjust;
    uint32_t gates;
    uint32_t ties;
    uint8_t flags;
};

constexpr Preset kPresets[60] = {
    {0.5f, 0.1975f, 0xFFFFFFFFu, 0x0B6FFFFFu, 0x44},
    {0.5f, 0.5f, 0xDB6ADB5Au, 0x00000000u, 0x43},
    {0.824167f, 0.5f, 0xF6DB56DBu, 0x04910451u, 0x43},
    {0.5f, 0.25f, 0x57F7F7F7u, 0x55010101u, 0x45},
    {0.2f, 0.125f, 0xA8FF4AFFu, 0x080D084Bu, 0x03},
    {0.5f, 0.0f, 0xBE3A3D38u, 0x38303830u, 0x13},
    {0.5f, 0.0675f, 0x3F3F5F3Fu, 0x22301030u, 0x43},
    {0.6125f, 0.895f, 0x6AFF22FFu, 0x00AA00AAu, 0x43},
    {0.5f, 0.815f, 0xFFFFFFFFu, 0x00AB6EDBu, 0x43},
    {0.5f, 0.5f, 0x248F4FCFu, 0x000F0F0Fu, 0x44},
    {0.5f, 0.27f, 0x55010155u, 0x00010100u, 0x25},
    {0.5f, 0.0f, 0x19252519u, 0x08000008u, 0x12},
    {0.5f, 0.5f, 0x55777777u, 0x00653653u, 0x43},
    {0.685f, 0.7375f, 0x0FFFFFFFu, 0x00356353u, 0x43},
    {0.855f, 0.333333f, 0xBD3D3DBDu, 0x04201008u, 0x03},
    {0.5f, 0.5f, 0xFFFF5511u, 0xFF005511u, 0x42},
    {0.5f, 0.666666f, 0x7FFFFFFFu, 0x12480DEFu, 0x44},
    {0.5f, 0.84f, 0x5BFFFFFBu, 0x5084888Bu, 0x43},
    {0.5f, 0.5f, 0x29311299u, 0x00000000u, 0x03},
    {0.5f, 0.25f, 0xF0F00F0Fu, 0x50A00105u, 0x03},
    {0.5f, 0.5f, 0x16DB56DBu, 0x10820202u, 0x43},
    {0.5f, 0.5f, 0x1504115Fu, 0x00000014u, 0x53},
    {0.9f, 0.0f, 0x889D2ABDu, 0x00110011u, 0x53},
    {0.5f, 0.333333f, 0xFFFFFFFFu, 0x148936DBu, 0x43},
    {0.5f, 0.5f, 0xEF4FAF4Fu, 0x07072703u, 0x23},
    {0.5f, 0.5f, 0x777F7F77u, 0x77777777u, 0x01},
    {0.5f, 0.8f, 0xAECC66C7u, 0x00080404u, 0x03},
    {0.5f, 0.5f, 0x8AAB5555u, 0x00000000u, 0x12},
    {0.5f, 0.75f, 0x55111111u, 0x11111111u, 0x46},
    {0.5f, 0.5f, 0x0F0F0F0Fu, 0x00000000u, 0x43},
    {0.5f, 0.5f, 0x33333333u, 0x00000000u, 0x43},
    {0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x03},
    {0.5f, 0.5f, 0xFFEFF7FFu, 0xFFEFF7FFu, 0x93},
    {0.5f, 0.2f, 0x575FAFEFu, 0x071B0D87u, 0x83},
    {0.5f, 0.75f, 0x6DEFBF7Fu, 0x6DEFBF7Fu, 0xC4},
    {0.5f, 1.0f, 0x5FFFFFFFu, 0x0F6DB6FFu, 0xD3},
    {0.5f, 0.5f, 0x555FFDFFu, 0x004FDCFFu, 0x84},
    {0.5f, 0.5f, 0x51D1115Fu, 0x0011001Fu, 0xC5},
    {0.5f, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x91},
    {0.5f, 0.5f, 0x55FFAAFFu, 0x00DF00FBu, 0x84},
    {0.5f, 0.25f, 0x75755757u, 0x30300303u, 0x84},
    {0.7777f, 0.8f, 0xD77F11FFu, 0x06670077u, 0xC3},
    {0.5f, 0.5f, 0xFFFFFFFFu, 0xFF0000FFu, 0x95},
    {0.5f, 0.725f, 0x1A17478Eu, 0x12000684u, 0x83},
    {0.66f, 0.15f, 0x6BD93531u, 0x03103030u, 0xA2},
    {0.5f, 0.5725f, 0x40BFBF40u, 0x00030300u, 0x83},
    {0.5f, 0.6f, 0x00FFFF00u, 0x00000000u, 0x84},
    {0.5f, 0.7475f, 0xFFFFFFF5u, 0xF0C03360u, 0xC3},
    {0.5f, 0.0f, 0xF1247777u, 0x60000303u, 0xD3},
    {0.7525f, 0.5f, 0xB5DFA5DFu, 0x00C30198u, 0x83},
    {0.5f, 0.0f, 0xFFFFFFFFu, 0xFF6666FFu, 0x9A},
    {0.5f, 0.5f, 0x5FFFDFFFu, 0x524FDFFFu, 0x4B},
    {0.5f, 0.1f, 0x575D75D7u, 0x424514D7u, 0x4A},
    {0.5f, 0.5f, 0x1FFFFFFFu, 0x1B00B63Fu, 0x4B},
    {0.5f, 0.5f, 0x5D7FEB7Fu, 0x01770177u, 0x0B},
    {0.5f, 0.8875f, 0x48BFBF48u, 0x00A72740u, 0x8A},
    {0.5f, 0.5f, 0xF9999999u, 0x88881111u, 0x8A},
    {0.5f, 0.5f, 0x555FDDDFu, 0x4009089Bu, 0xDB},
    {0.5f, 0.285f, 0xD249FFFFu, 0x9249FEFFu, 0x4B},
    {0.5f, 0.59f, 0xEE28FFFFu, 0x0000FFFFu, 0xEB},
};

// Indexed by the rate, 0 to 12. Entry 0 still moves the step clock, but setParameter also sets the
// bypass bits for that rate, so every target gain is then 1.
constexpr double kStepsPerQuarter[13] = {1.0, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 12.0, 16.0, 24.0, 32.0};

constexpr int kParams = 71;
constexpr int kPrograms = 60;

// The effect as a host sees it, written out plainly.
class EngineModel {
public:
    EngineModel()
    {
        for (Record& r : bank_)
            r = Record{1.0f, 0.5f, 0.5f, 0xFFFFFFFFu, 0u, 0x03};
        for (int i = 0; i < kPrograms; ++i)
            bank_[i] = Record{1.0f, kPresets[i].swing, kPresets[i].adjust, kPresets[i].gates, kPresets[i].ties,
                              kPresets[i].flags};
        current_ = 0;
        reapplyAll();
    }

    float getParameter(int index) const
    {
        const Record& r = bank_[current_];
        const unsigned f = r.flags;
        switch (index) {
        case 0: return r.mix;
        // Rebuilds the rate index from its split form and scales it by one twelfth in single
        // precision. Flags 0x44 give 8 and so about 0.6667, which setParameter turns back into 8.
        // A low field of 7 gives more than 1 and is left to the clamp in setParameter.
        case 1: return static_cast<float>((f & 7u) * 2u + ((f >> 3) & 1u)) * 0.083333336f;
        case 2: return r.swing;
        // The two-bit field can hold 3, which reads as 1.5 here; setParameter clamps that to 1 and
        // so stores shape 2.
        case 3: return static_cast<float>((f >> 4) & 3u) * 0.5f;
        case 4: return r.adjust;
        case 5: return (f & 0x40u) ? 1.0f : 0.0f;
        case 6: return (f & 0x80u) ? 1.0f : 0.0f;
        default: break;
        }
        if (index >= 7 && index <= 38)
            return ((r.gates >> (index - 7)) & 1u) ? 1.0f : 0.0f;
        if (index >= 39 && index <= 70)
            return ((r.ties >> (index - 39)) & 1u) ? 1.0f : 0.0f;
        return 0.0f;
    }

    void setParameter(int index, float value)
    {
        // Indices outside the table are dropped before anything changes, so the step tables are
        // not rebuilt for them either.
        if (index < 0 || index >= kParams)
            return;
        float v = value;
        if (v > 1.0f)
            v = 1.0f;
        else if (!(v >= 0.0f))
            v = 0.0f;
        Record& r = bank_[current_];
        switch (index) {
        case 0:
            r.mix = v;
            activeMix_ = v;
            break;
        case 1: {
            // Rounds to the nearest of 13 rates in single precision; doing the sum in double would
            // move values just below a boundary. For example 0.04 gives 0.98 and rate 0, while
            // 0.0417 gives 1.0004 and rate 1.
            int rate = static_cast<int>(v * 12.0f + 0.5f);
            if (rate > 12)
                rate = 12;
            if (rate & 1)
                r.flags = static_cast<uint8_t>(r.flags | 0x08u);
            else
                r.flags = static_cast<uint8_t>(r.flags & ~0x08u);
            stepsPerQuarter_ = kStepsPerQuarter[rate];
            // With 32 set in the code that targetGain switches on, no envelope case can match, so
            // closed gates pass sound as well.
            bypassBits_ = rate == 0 ? 32 : 0;
            r.flags = static_cast<uint8_t>((r.flags & 0xF8u) | static_cast<unsigned>(rate / 2));
            activeFlags_ = r.flags;
            break;
        }
        case 2: {
            r.swing = v;
            activeSwing_ = v;
            const double d = static_cast<double>(2.0f * v) - 1.0;
            // Squares the distance from the centre but keeps its sign, so the control is finer
            // around 0.5. The split runs from 0.03 at 0 through 1.01 at 0.5 to 1.99 at 1; a value
            // of 0.75 gives 0.5, then 0.25, then 1.255. Both steps of a pair thus keep a positive
            // length, which rebuildStepTables needs for its divisions.
            const double s = d > 0.0 ? d * d : -(d * d);
            swingSplit_ = 1.01 + 0.98 * s;
            break;
        }
        case 3: {
            int shape = static_cast<int>(v * 2.0f + 0.5f);
            if (shape > 2)
                shape = 2;
            r.flags = static_cast<uint8_t>((r.flags & ~0x30u) | (static_cast<unsigned>(shape) << 4));
            // Shifts of 0, 2 and 4 place the gate state where each shape has its own case in
            // targetGain: 1, 4 or 16 for an open gate without a held tie.
            shapeShift_ = 2 * shape;
            activeFlags_ = r.flags;
            break;
        }
        case 4:
            r.adjust = v;
            activeAdjust_ = v;
            break;
        case 5:
            r.flags = static_cast<uint8_t>(v > 0.5f ? (r.flags | 0x40u) : (r.flags & ~0x40u));
            activeFlags_ = r.flags;
            break;
        case 6:
            r.flags = static_cast<uint8_t>(v > 0.5f ? (r.flags | 0x80u) : (r.flags & ~0x80u));
            activeFlags_ = r.flags;
            // Ties act in one of two ways. With bit 7 clear they hold the gain fully open in
            // targetGain; with it set that path is switched off and rebuildStepTables stretches
            // one envelope over the tied steps instead.
            fillTies_ = (r.flags & 0x80u) ? 0 : 1;
            break;
        default:
            if (index <= 38) {
                const uint32_t bit = 1u << (index - 7);
                r.gates = v > 0.5f ? (r.gates | bit) : (r.gates & ~bit);
                activeGates_ = r.gates;
            } else {
                const uint32_t bit = 1u << (index - 39);
                r.ties = v > 0.5f ? (r.ties | bit) : (r.ties & ~bit);
                activeTies_ = r.ties;
            }
            break;
        }
        // The tables depend on swing, flags, gates and ties, so they are rebuilt only after the
        // active copies above have been updated.
        rebuildStepTables(swingSplit_);
    }

    void setProgram(int n)
    {
        // An invalid number leaves the current program and the engine untouched. A valid one
        // reloads the parameters but keeps the step position, the smoothed gains and the ramped
        // mix and adjust, so a program change does not restart the sound.
        if (n < 0 || n >= kPrograms)
            return;
        current_ = n;
        reapplyAll();
    }

    void setProgramChunk(const Record& r)
    {
        // The raw record goes in first; setProgram then reads it back through getParameter and
        // setParameter, which clamps it in place and refreshes the derived values.
        bank_[current_] = r;
        setProgram(current_);
    }

    void setBankChunk(const std::vector<Record>& records)
    {
        // Overwrites the leading programs only, so a list of 50 leaves the last ten as they were.
        // The list must not exceed kPrograms. Programs other than the current one stay unclamped
        // until they are selected.
        for (size_t i = 0; i < records.size(); ++i)
            bank_[i] = records[i];
        setProgram(current_);
    }

    int current() const { return current_; }

    void resume(float sampleRate)
    {
        const double sr = static_cast<double>(sampleRate);
        // Share of the remaining distance that the gain covers on each sample, chosen from the
        // rate so that the glide takes the same time at any rate. At 44100 Hz it is about 0.0141.
        gainSmoothing_ = 1.0 - std::exp((1.0 / sr) * -628.318530717959);
        quartersPerSamplePerBpm_ = (1.0 / sr) * 0.0166666666666667;
        // The gains and the ramped controls restart from zero, so the first block after a resume
        // fades in from the dry signal. The step position, the last tempo and the last host
        // position are deliberately left alone, since the next call still relies on them.
        gainLeft_ = 0.0;
        gainRight_ = 0.0;
        currentMix_ = 0.0;
        currentAdjust_ = 0.0;
    }

    // One processing call; `time` null means the host gave no time information.
    template <typename Sample>
    void process(const VstTimeInfo* time, const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int n)
    {
        double adjustStep = 0.0;
        double mixStep = 0.0;
        // Mix and adjust move in equal steps and reach their new values at the end of the block,
        // whatever its length. An empty block must skip the division, but it still takes in the
        // host's tempo and position below.
        if (n > 0) {
            const double r = 1.0 / static_cast<double>(n);
            adjustStep = (static_cast<double>(activeAdjust_) - currentAdjust_) * r;
            mixStep = (static_cast<double>(activeMix_) - currentMix_) * r;
        }

        const bool linked = (activeFlags_ & 0x40u) != 0;
        const double length = linked ? 32.0 : 16.0;
        double tempo = lastTempo_;
        if (time) {
            tempo = time->tempo;
            // Remembered so that a later call without time information keeps running at the last
            // known tempo.
            lastTempo_ = tempo;
        }
        const double increment = (quartersPerSamplePerBpm_ * tempo) * stepsPerQuarter_;
        if (time) {
            const double hostStep = stepsPerQuarter_ * time->ppqPos;
            // The clock follows the host only when the reported position has changed. While a
            // stopped host repeats the same position, the clock runs on from the tempo alone. The
            // comparison is made in steps, so a new rate usually forces a fresh alignment as well.
            if (hostStep != lastHostStep_)
                stepPosition_ = hostStep;
            lastHostStep_ = hostStep;
        }
        // Folds the position into one pattern, which gives 0 up to the length for the non-negative
        // positions that the sessions use.
        stepPosition_ = std::fmod(stepPosition_, length);

        // Clearing the lowest bit picks the even step that starts each pair: 0 to 30 when linked,
        // 0 to 14 otherwise.
        const int pairMask = linked ? 30 : 14;
        for (int i = 0; i < n; ++i) {
            if (stepPosition_ >= length)
                stepPosition_ -= length;
            const double p = stepPosition_;
            stepPosition_ = p + increment;
            // Finds the step inside its pair, which always spans two units. With a split of 1.01,
            // position 5.3 gives pair 4 and t = 1.3; that is past the split, so the step is 5 and
            // t becomes 0.29. Dividing by the odd length of 0.99 puts the phase at about 0.293.
            const int pair = static_cast<int>(p) & pairMask;
            double t = p - static_cast<double>(pair);
            int step = pair;
            if (t >= swingSplit_) {
                step = pair + 1;
                t = t - swingSplit_;
            }
            // Uses the ramped value rather than the parameter itself, so the envelope shape
            // changes gradually across a block.
            const double a = currentAdjust_;
            if (linked) {
                const double phase = t * stepScale_[step] + stepOffset_[step];
                const double target = targetGain(step, phase, a);
                // Moves the gain a fixed share of the way to its target, which rounds off the hard
                // edges of the pulse shape. The right gain is not touched in linked mode and goes
                // on from its old value once the channels are separate again. Reordering this
                // expression would change the last bits.
                gainLeft_ = (target - gainLeft_) * gainSmoothing_ + gainLeft_;
            } else {
                const double phaseL = t * stepScale_[step] + stepOffset_[step];
                const double targetL = targetGain(step, phaseL, a);
                // The right channel reads the second half of the pattern at the same clock
                // position, so both channels share timing but not gates, ties or stretched
                // envelopes.
                const double phaseR = t * stepScale_[step + 16] + stepOffset_[step + 16];
                const double targetR = targetGain(step + 16, phaseR, a);
                gainLeft_ = (targetL - gainLeft_) * gainSmoothing_ + gainLeft_;
                gainRight_ = (targetR - gainRight_) * gainSmoothing_ + gainRight_;
            }
            const double gl = gainLeft_;
            const double gr = linked ? gainLeft_ : gainRight_;
            if constexpr (std::is_same_v<Sample, float>) {
                // Gain and mix are narrowed before the arithmetic so that every operation rounds
                // in single precision. Computing in double and narrowing the result would give
                // different last bits.
                const float w = static_cast<float>(currentMix_);
                const float xl = inL[i];
                const float gL = static_cast<float>(gl);
                // Blends dry and gated sound. A mix of 0 returns the input unchanged; with input
                // 0.5, gain 0.2 and mix 0.5 the result is (0.1 - 0.5) * 0.5 + 0.5 = 0.3.
                outL[i] = ((gL * xl) - xl) * w + xl;
                const float xr = inR[i];
                const float gR = static_cast<float>(gr);
                outR[i] = ((gR * xr) - xr) * w + xr;
            } else {
                const double w = currentMix_;
                const double xl = inL[i];
                outL[i] = ((gl * xl) - xl) * w + xl;
                const double xr = inR[i];
                outR[i] = ((gr * xr) - xr) * w + xr;
            }
            currentMix_ += mixStep;
            currentAdjust_ += adjustStep;
        }
    }

private:
    void reapplyAll()
    {
        // Feeds each stored value back through setParameter, so clamping and derived values have a
        // single source. The calls in between build tables from a mix of old and new values; the
        // last one, for index 70, sees the complete program. Flags of 0x3F, for instance, settle
        // at 0x26: rate 15 is clamped to 12 and shape 3 to 2.
        for (int i = 0; i < kParams; ++i)
            setParameter(i, getParameter(i));
    }

    void rebuildStepTables(double x)
    {
        // The two steps of a pair share two units, so a longer even step shortens the odd one. The
        // scales turn time within a step into a phase from 0 to 1.
        const double lenEven = x;
        const double lenOdd = 2.0 - x;
        const double invEven = 1.0 / x;
        const double invOdd = 1.0 / (2.0 - x);
        for (int s = 0; s < 32; ++s) {
            stepOffset_[s] = 0.0;
            stepScale_[s] = (s & 1) ? invOdd : invEven;
        }
        if (!(activeFlags_ & 0x80u))
            return;
        // A tie on a closed gate does not count and breaks a run just as a missing tie does.
        const uint32_t mask = activeTies_ & activeGates_;
        auto len = [&](int s) { return (s & 1) ? lenOdd : lenEven; };
        // Joins each run of neighbouring tied steps into one envelope. Every further step rewrites
        // the whole run with the new total length, so the last rewrite stands. With lengths 1.01,
        // 0.99 and 1.01 for steps 4 to 6 the total is 3.01, the scale about 0.332 and the offsets
        // 0, 0.336 and 0.664, so the phase reaches 1 at the end of step 6. A lone tied step keeps
        // its ordinary scale.
        auto scan = [&](int first, int last) {
            double sum = 0.0;
            int start = -1;
            for (int k = first; k <= last; ++k) {
                if ((mask >> k) & 1u) {
                    if (start < 0)
                        start = k;
                    sum += len(k);
                    const double r = 1.0 / sum;
                    double c = 0.0;
                    for (int m = start; m <= k; ++m) {
                        stepScale_[m] = r;
                        stepOffset_[m] = c * r;
                        c = c + len(m);
                    }
                } else {
                    sum = 0.0;
                    start = -1;
                }
            }
        };
        // Separate channels are scanned in halves, so that a run ending the left pattern at step
        // 15 cannot join one starting the right pattern at step 16. Runs do not wrap from the last
        // step to the first.
        if (activeFlags_ & 0x40u) {
            scan(0, 31);
        } else {
            scan(0, 15);
            scan(16, 31);
        }
    }

    double targetGain(int step, double p, double a) const
    {
        const int g = static_cast<int>((activeGates_ >> step) & 1u);
        // Set only when the tie is present, the gate is open and ties are in hold mode.
        const int f = static_cast<int>((activeTies_ >> step) & 1u) & fillTies_ & g;
        // A closed gate gives 0, an open one 1 and a held tie 2, shifted by the shape. Held ties
        // become 2, 8 or 32, which have no case of their own and so fall to the default gain of 1,
        // as do all codes carrying the bypass bit.
        const int code = ((g + f) << shapeShift_) | bypassBits_;
        switch (code) {
        case 0: return 0.0;
        // A pulse that is open for the first part of the phase: with adjust at 0.25 it closes
        // after a quarter of the step.
        case 1: return p >= a ? 0.0 : 1.0;
        case 4:
            // A ramp up to a peak at the adjust value and down again. With a = 0.25 the gain is
            // 0.5 at phase 0.125 and again at 0.625. Near either end only one slope is used, which
            // keeps the divisions by a and 1 - a away from zero.
            if (a < 0.01)
                return 1.0 - p;
            if (a >= 0.99)
                return p;
            if (p >= a)
                return (1.0 / (1.0 - a)) * (1.0 - p);
            return (1.0 / a) * p;
        case 16: {
            if (a <= 0.01)
                return 1.0;
            // The distance to the nearer end of the step sets the gain, capped at 1. With a = 0.5
            // the gain reaches 1 at phase 0.25 and falls from 0.75 on; with a = 1 it is a triangle
            // peaking in the middle. Tiny values return early to avoid dividing by zero.
            const double m = p <= 0.5 ? p : 1.0 - p;
            return std::min(m * (2.0 / a), 1.0);
        }
        default: return 1.0;
        }
    }

    Record bank_[kPrograms]{};
    int current_ = 0;

    // Working copies of the current program that process reads. They change only through
    // setParameter, so writing to the bank alone has no audible effect.
    uint32_t activeGates_ = 0;
    uint32_t activeTies_ = 0;
    float activeMix_ = 0.0f;
    float activeSwing_ = 0.0f;
    float activeAdjust_ = 0.0f;
    uint8_t activeFlags_ = 0;

    double stepsPerQuarter_ = 1.0;
    int bypassBits_ = 0;
    double swingSplit_ = 1.0;
    int shapeShift_ = 0;
    int fillTies_ = 1;
    double stepScale_[32]{};
    double stepOffset_[32]{};

    double quartersPerSamplePerBpm_ = 0.0;
    double stepPosition_ = 0.0;
    // Starts at a value that no non-negative position can equal, so the first reported position is
    // taken over even when it is 0.
    double lastHostStep_ = -1.0;
    double lastTempo_ = 120.0;

    double gainLeft_ = 0.0;
    double gainRight_ = 0.0;
    double gainSmoothing_ = 0.0;
    double currentMix_ = 0.0;
    double currentAdjust_ = 0.0;
};

void writeRecord(const Record& r, uint8_t* out)
{
    // Clears the whole 48-byte record first, so the gaps between fields and the space after the
    // name have defined contents. The numbers are copied in the machine's own byte order.
    std::memset(out, 0, 48);
    std::memcpy(out + 0, &r.mix, 4);
    std::memcpy(out + 4, &r.swing, 4);
    std::memcpy(out + 8, &r.adjust, 4);
    std::memcpy(out + 12, &r.gates, 4);
    std::memcpy(out + 16, &r.ties, 4);
    out[20] = r.flags;
    // The seven bytes include the terminating zero.
    std::memcpy(out + 23, "Loaded", 7);
}

// Collects results over many blocks and sessions, separately for each precision, so that the
// limits in expectClose apply to the whole test and not to single blocks.
struct Comparison {
    double maxDiff32 = 0.0;
    double maxDiff64 = 0.0;
    long samples32 = 0;
    long samples64 = 0;
    long unequal32 = 0;
    long unequal64 = 0;
    bool reported = false;

    template <typename Sample>
    void check(const Sample* expected, const Sample* got, int n, uint64_t seed, int block, int channel)
    {
        for (int i = 0; i < n; ++i) {
            const double e = static_cast<double>(expected[i]);
            const double g = static_cast<double>(got[i]);
            // Compares the bits, so zeros of opposite sign count as unequal although their
            // difference is 0.
            const bool same = std::memcmp(&expected[i], &got[i], sizeof(Sample)) == 0;
            // A NaN difference would be lost in std::max, which keeps its first argument when the
            // comparison fails. Turning every non-finite plug-in sample into infinity makes the
            // size limit catch it.
            const double diff = std::isfinite(g) ? std::fabs(e - g) : HUGE_VAL;
            if constexpr (std::is_same_v<Sample, float>) {
                ++samples32;
                unequal32 += same ? 0 : 1;
                maxDiff32 = std::max(maxDiff32, diff);
            } else {
                ++samples64;
                unequal64 += same ? 0 : 1;
                maxDiff64 = std::max(maxDiff64, diff);
            }
            // Prints only the first mismatch of the whole run, since state carried between samples
            // tends to make later ones differ too.
            if (!same && !reported) {
                reported = true;
                std::printf("first unequal sample: seed %llu block %d channel %d sample %d (%s): model %.17g plug-in "
                            "%.17g\n",
                            static_cast<unsigned long long>(seed), block, channel, i,
                            sizeof(Sample) == 4 ? "32-bit" : "64-bit", e, g);
            }
        }
    }
};

constexpr float kSampleRates[] = {44100.0f, 48000.0f, 96000.0f, 22050.0f, 44099.0f, 88200.0f, 32000.0f};
// Includes an empty block and one above the 1024 passed to host.resume.
constexpr int kBlockSizes[] = {1, 7, 64, 512, 1024, 4096, 0};
constexpr float kEdgeValues[] = {0.0f, 0.5f, 1.0f, 0.5000001f, 0.04f, 0.0417f, 0.24f, 0.25f, 0.75f,
                                    7.0f, -1.0f, 0.005f, 0.01f, 0.99f, 1.5f, -0.0f,
                                    // one step below a rounding boundary: only single precision rounds these up
                                    0.0416666642f, 0.458333313f, 0.791666627f, 0.249999985f};

// Plays one random host session to the plug-in and the model together. All choices come from one
// generator, so adding, removing or reordering a draw changes everything that follows for that
// seed. The standard distributions may also give other values with another standard library.
class Session {
public:
    explicit Session(uint64_t seed) : seed_(seed), rng_(seed) {}

    void run(Comparison& cmp, int blocks)
    {
        TestHost host;
        // A fatal assertion leaves only this function; the calling test has to check for the
        // failure itself.
        ASSERT_TRUE(host.loaded());
        EngineModel model;

        const int program = pick(kPrograms);
        host.setProgram(program);
        model.setProgram(program);

        sampleRate_ = kSampleRates[pick(std::size(kSampleRates))];
        host.resume(sampleRate_, 1024);
        model.resume(sampleRate_);

        // Half of the sessions use whole tempos from 60 to 200, the others fractional ones.
        tempo_ = chance(0.5) ? static_cast<double>(60 + pick(141)) : uniform(60.0, 200.0);
        ppq_ = chance(0.2) ? 0.0 : uniform(0.0, 2000.0);
        transport_ = pick(3);
        bool jumpNeeded = false;

        std::vector<float> inL32, inR32, outL32, outR32, modelL32, modelR32;
        std::vector<double> inL64, inR64, outL64, outR64, modelL64, modelR64;

        for (int b = 0; b < blocks; ++b) {
            if (chance(0.35)) {
                const int changes = 1 + pick(3);
                for (int c = 0; c < changes; ++c)
                    changeParameter(host, model);
            }
            if (chance(0.03)) {
                const int p = pick(kPrograms + 2) - 1; // also -1 and 60
                host.setProgram(p);
                model.setProgram(p);
            }
            if (chance(0.02))
                loadProgramChunk(host, model);
            if (chance(0.01))
                loadBankChunk(host, model);
            if (chance(0.03)) {
                // Resuming in the middle of a session checks that both sides reset their gains and
                // ramps yet keep their clock.
                sampleRate_ = kSampleRates[pick(std::size(kSampleRates))];
                host.resume(sampleRate_, 1024);
                model.resume(sampleRate_);
            }
            // A tempo of zero stays until a later block happens to draw a new one, so the clock
            // may stand still for several blocks.
            if (chance(0.02))
                tempo_ = 0.0;
            else if (chance(0.05))
                tempo_ = chance(0.5) ? static_cast<double>(60 + pick(141)) : uniform(60.0, 200.0);
            if (chance(0.05) || jumpNeeded) {
                // A fifth of the jumps go very far out, where little precision is left for the
                // fraction of a step and the folding has to agree exactly.
                ppq_ = chance(0.2) ? uniform(1e6, 1e10) : uniform(0.0, 5000.0);
                jumpNeeded = false;
            }
            if (chance(0.05))
                transport_ = pick(3);

            // A gap in the time information follows a block that reported a running tempo.
            const bool withTime = lastReportedTempo_ <= 0.0 || !chance(0.03);
            host.answerTime = withTime;
            if (!withTime)
                jumpNeeded = true; // keep the block after a gap off the position seen before it
            // Only the reported value is rounded, while ppq_ itself stays exact, so rounding
            // errors do not add up from block to block.
            const double reported = transport_ == 2 ? std::round(ppq_ * 1920.0) / 1920.0 : ppq_;
            host.timeInfo.ppqPos = reported;
            host.timeInfo.tempo = tempo_;
            // Follows what the model last received, not the session's own tempo, which may have
            // changed during a gap.
            if (withTime)
                lastReportedTempo_ = tempo_;
            // The model never looks at the flags, so a match also shows that the transport state
            // alone does not alter the sound.
            host.timeInfo.flags = kVstPpqPosValid | kVstTempoValid | (transport_ != 1 ? kVstTransportPlaying : 0);

            const int n = chance(0.3) ? 1 + pick(700) : kBlockSizes[pick(std::size(kBlockSizes))];
            const bool inPlace = chance(0.2);
            const bool sine = chance(0.3);
            const double freq = uniform(20.0, 5000.0);
            if (chance(0.5)) {
                fill(inL32, inR32, n, sine, freq);
                // The output starts as a copy of the input, so for in-place calls the plug-in can
                // read and write this buffer while the model still reads the untouched original.
                outL32.assign(inL32.begin(), inL32.end());
                outR32.assign(inR32.begin(), inR32.end());
                // One spare element keeps data() pointing at real storage when the block is empty.
                modelL32.resize(static_cast<size_t>(n) + 1);
                modelR32.resize(static_cast<size_t>(n) + 1);
                model.process<float>(withTime ? &host.timeInfo : nullptr, inL32.data(), inR32.data(), modelL32.data(),
                                     modelR32.data(), n);
                float* ins[2] = {inL32.data(), inR32.data()};
                float* outs[2] = {outL32.data(), outR32.data()};
                if (!inPlace)
                    std::fill(outL32.begin(), outL32.end(), 0.0f), std::fill(outR32.begin(), outR32.end(), 0.0f);
                host.process(inPlace ? outs : ins, outs, n);
                cmp.check(modelL32.data(), outL32.data(), n, seed_, b, 0);
                cmp.check(modelR32.data(), outR32.data(), n, seed_, b, 1);
            } else {
                fill(inL64, inR64, n, sine, freq);
                outL64.assign(inL64.begin(), inL64.end());
                outR64.assign(inR64.begin(), inR64.end());
                modelL64.resize(static_cast<size_t>(n) + 1);
                modelR64.resize(static_cast<size_t>(n) + 1);
                model.process<double>(withTime ? &host.timeInfo : nullptr, inL64.data(), inR64.data(),
                                      modelL64.data(), modelR64.data(), n);
                double* ins[2] = {inL64.data(), inR64.data()};
                double* outs[2] = {outL64.data(), outR64.data()};
                if (!inPlace)
                    std::fill(outL64.begin(), outL64.end(), 0.0), std::fill(outR64.begin(), outR64.end(), 0.0);
                host.processDouble(inPlace ? outs : ins, outs, n);
                cmp.check(modelL64.data(), outL64.data(), n, seed_, b, 0);
                cmp.check(modelR64.data(), outR64.data(), n, seed_, b, 1);
            }

            // Advances by the quarters that the block lasted: 512 samples at 120 and 48000 Hz make
            // about 0.0213. A stopped transport keeps reporting the same position, which exercises
            // the free-running clock.
            if (transport_ != 1)
                ppq_ += static_cast<double>(n) * tempo_ / 60.0 / static_cast<double>(sampleRate_);
        }

        // Exact equality is intended: stored values must have been clamped and rounded in the same
        // way on both sides.
        for (int i = 0; i < kParams; ++i)
            EXPECT_EQ(host.getParameter(i), model.getParameter(i)) << "parameter " << i << ", seed " << seed_;
        EXPECT_EQ(host.program(), model.current()) << "seed " << seed_;
    }

private:
    int pick(size_t n) { return static_cast<int>(rng_() % n); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p; }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

    float randomValue()
    {
        if (chance(0.3))
            return kEdgeValues[pick(std::size(kEdgeValues))];
        return static_cast<float>(uniform(-0.3, 1.3));
    }

    void changeParameter(TestHost& host, EngineModel& model)
    {
        int index;
        // Half of the changes hit the seven main controls and four in ten the gate and tie
        // switches. The rest use indices just outside the table, from -3 to -1 or 71 to 73, which
        // both sides must ignore.
        const int kind = pick(10);
        if (kind < 5)
            index = pick(7);
        else if (kind < 9)
            index = 7 + pick(64);
        else
            index = chance(0.5) ? -1 - pick(3) : kParams + pick(3);
        const float value = randomValue();
        host.setParameter(index, value);
        model.setParameter(index, value);
    }

    Record randomRecord()
    {
        Record r{};
        r.mix = static_cast<float>(chance(0.8) ? uniform(0.0, 1.0) : uniform(-0.5, 1.5));
        r.swing = static_cast<float>(chance(0.8) ? uniform(0.0, 1.0) : uniform(-0.5, 1.5));
        r.adjust = static_cast<float>(chance(0.8) ? uniform(0.0, 1.0) : uniform(-0.5, 1.5));
        r.gates = static_cast<uint32_t>(rng_());
        r.ties = static_cast<uint32_t>(rng_());
        // Any byte is allowed, so the unused rate and shape codes occur as well and have to be
        // normalised alike.
        r.flags = static_cast<uint8_t>(rng_());
        return r;
    }

    void loadProgramChunk(TestHost& host, EngineModel& model)
    {
        const Record r = randomRecord();
        uint8_t bytes[48];
        writeRecord(r, bytes);
        // Index 1 of effSetChunk addresses a single program and 0 the bank; the call is expected
        // to return the size of one record.
        EXPECT_EQ(host.dispatch(effSetChunk, 1, 48, bytes), 48);
        model.setProgramChunk(r);
    }

    void loadBankChunk(TestHost& host, EngineModel& model)
    {
        // Both bank sizes must be accepted. The shorter one replaces the first 50 programs only,
        // yet the expected return value is the full 60 * 48 = 2880 in either case.
        const int count = chance(0.5) ? 60 : 50;
        std::vector<Record> records;
        std::vector<uint8_t> bytes(static_cast<size_t>(count) * 48);
        for (int i = 0; i < count; ++i) {
            records.push_back(randomRecord());
            writeRecord(records.back(), bytes.data() + 48 * i);
        }
        EXPECT_EQ(host.dispatch(effSetChunk, 0, static_cast<intptr_t>(bytes.size()), bytes.data()), 2880);
        model.setBankChunk(records);
    }

    template <typename Sample>
    void fill(std::vector<Sample>& l, std::vector<Sample>& r, int n, bool sine, double freq)
    {
        l.resize(static_cast<size_t>(n) + 1);
        r.resize(static_cast<size_t>(n) + 1);
        const double w = 2.0 * std::numbers::pi * freq / static_cast<double>(sampleRate_);
        for (int i = 0; i < n; ++i) {
            if (sine) {
                // Sine on the left and cosine on the right keep the channels different, so swapped
                // channels would show up.
                l[i] = static_cast<Sample>(0.8 * std::sin(w * (phase_ + i)));
                r[i] = static_cast<Sample>(0.8 * std::cos(w * (phase_ + i)));
            } else {
                l[i] = static_cast<Sample>(uniform(-1.0, 1.0));
                r[i] = static_cast<Sample>(uniform(-1.0, 1.0));
            }
            // Subnormal inputs are read as zero while the effect processes.
            if (std::fabs(static_cast<double>(l[i])) < 1e-30)
                l[i] = 0;
            if (std::fabs(static_cast<double>(r[i])) < 1e-30)
                r[i] = 0;
        }
        phase_ += n;
    }

    uint64_t seed_;
    std::mt19937_64 rng_;
    float sampleRate_ = 44100.0f;
    double tempo_ = 120.0;
    double lastReportedTempo_ = 120.0;
    double ppq_ = 0.0;
    int transport_ = 0; // 0 running, 1 stopped, 2 running with positions rounded to 1/1920 beat
    double phase_ = 0.0;
};

void expectClose(const Comparison& cmp)
{
    std::printf("32-bit: %ld samples, %ld not bit-identical, max abs difference %.3g\n", cmp.samples32,
                cmp.unequal32, cmp.maxDiff32);
    std::printf("64-bit: %ld samples, %ld not bit-identical, max abs difference %.3g\n", cmp.samples64,
                cmp.unequal64, cmp.maxDiff64);
    // Two separate limits: no sample may be far off, and at most one in a thousand may differ at
    // all. Multiplying instead of dividing keeps the second check valid when no samples were
    // taken.
    EXPECT_LE(cmp.maxDiff32, 1e-6);
    EXPECT_LE(cmp.maxDiff64, 1e-9);
    // Nearly every sample must agree to the last bit.
    EXPECT_LE(cmp.unequal32 * 1000, cmp.samples32);
    EXPECT_LE(cmp.unequal64 * 1000, cmp.samples64);
}

TEST(EngineModel, RandomHostSessionsMatchTheModelSampleForSample)
{
    Comparison cmp;
    for (uint64_t seed = 1; seed <= 240; ++seed) {
        // Each seed gets a fresh plug-in and model, but all share one Comparison, so the limits
        // cover all 240 sessions together.
        Session(seed).run(cmp, 30);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    expectClose(cmp);
}

// Every factory program through each precision, at a steady tempo with the
// transport running, so that each program's own pattern is heard for bars.
TEST(EngineModel, EveryFactoryProgramMatchesTheModel)
{
    Comparison cmp;
    for (int program = 0; program < kPrograms; ++program) {
        TestHost host;
        ASSERT_TRUE(host.loaded());
        EngineModel model;
        host.setProgram(program);
        model.setProgram(program);
        const float sr = program % 2 ? 48000.0f : 44100.0f;
        host.resume(sr, 512);
        model.resume(sr);
        const double tempo = 90.0 + program * 1.75;
        double ppq = 0.25 * program;
        std::vector<float> in32(512);
        std::vector<double> in64(512);
        for (int i = 0; i < 512; ++i) {
            in64[i] = std::sin(0.05 * i) * 0.7;
            in32[i] = static_cast<float>(in64[i]);
        }
        for (int b = 0; b < 64; ++b) {
            host.timeInfo.ppqPos = ppq;
            host.timeInfo.tempo = tempo;
            // Switching precision on every block within one instance shows that the clock, gains
            // and ramps are shared between the two processing calls.
            if (b % 2) {
                float* ins[2] = {in32.data(), in32.data()};
                std::vector<float> outL(512), outR(512), modL(512), modR(512);
                float* outs[2] = {outL.data(), outR.data()};
                model.process<float>(&host.timeInfo, in32.data(), in32.data(), modL.data(), modR.data(), 512);
                host.process(ins, outs, 512);
                cmp.check(modL.data(), outL.data(), 512, static_cast<uint64_t>(program), b, 0);
                cmp.check(modR.data(), outR.data(), 512, static_cast<uint64_t>(program), b, 1);
            } else {
                double* ins[2] = {in64.data(), in64.data()};
                std::vector<double> outL(512), outR(512), modL(512), modR(512);
                double* outs[2] = {outL.data(), outR.data()};
                model.process<double>(&host.timeInfo, in64.data(), in64.data(), modL.data(), modR.data(), 512);
                host.processDouble(ins, outs, 512);
                cmp.check(modL.data(), outL.data(), 512, static_cast<uint64_t>(program), b, 0);
                cmp.check(modR.data(), outR.data(), 512, static_cast<uint64_t>(program), b, 1);
            }
            ppq += 512.0 * tempo / 60.0 / static_cast<double>(sr);
        }
    }
    expectClose(cmp);
}

// Positions and tempos a literal reading cannot handle, and parameter values
// that are not numbers: the output must stay finite and bounded.
TEST(EngineModel, HostileTimeInformationNeverGivesNonFiniteOutput)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const double positions[] = {-1.0, -1e9, nan, inf, -inf, 1e300, -0.25, 3.5};
    const double tempos[] = {0.0, -120.0, nan, inf, 1e300, 1e-300, 120.0};
    // One instance lives through all combinations, so a NaN that got into its clock or smoothed
    // gain would also spoil the blocks that follow.
    TestHost host;
    ASSERT_TRUE(host.loaded());
    host.resume(44100.0f, 256);
    std::vector<float> in32(256, 0.5f), outL32(256), outR32(256);
    std::vector<double> in64(256, -0.5), outL64(256), outR64(256);
    std::mt19937 rng(7);
    for (int round = 0; round < 3; ++round) {
        for (const double pos : positions) {
            for (const double tempo : tempos) {
                // About one value in four is NaN; the others are 0, 0.5 or 1.
                host.setParameter(static_cast<int32_t>(rng() % 71), rng() % 4 ? static_cast<float>(rng() % 3) * 0.5f
                                                                               : std::nanf(""));
                // Gaps in the time information make the effect fall back on whatever it kept from
                // the earlier, possibly extreme, values.
                host.answerTime = (rng() % 8) != 0;
                host.timeInfo.ppqPos = pos;
                host.timeInfo.tempo = tempo;
                float* ins[2] = {in32.data(), in32.data()};
                float* outs[2] = {outL32.data(), outR32.data()};
                host.process(ins, outs, 256);
                double* ins64[2] = {in64.data(), in64.data()};
                double* outs64[2] = {outL64.data(), outR64.data()};
                host.processDouble(ins64, outs64, 256);
                for (int i = 0; i < 256; ++i) {
                    // The model takes no part here. Gain and mix between 0 and 1 can only shrink
                    // the constant input, so its size of 0.5 is the bound.
                    ASSERT_TRUE(std::isfinite(outL32[i]) && std::fabs(outL32[i]) <= 0.5f)
                        << "position " << pos << " tempo " << tempo;
                    ASSERT_TRUE(std::isfinite(outR32[i]) && std::fabs(outR32[i]) <= 0.5f)
                        << "position " << pos << " tempo " << tempo;
                    ASSERT_TRUE(std::isfinite(outL64[i]) && std::fabs(outL64[i]) <= 0.5)
                        << "position " << pos << " tempo " << tempo;
                    ASSERT_TRUE(std::isfinite(outR64[i]) && std::fabs(outR64[i]) <= 0.5)
                        << "position " << pos << " tempo " << tempo;
                }
            }
        }
    }
}

} // namespace
