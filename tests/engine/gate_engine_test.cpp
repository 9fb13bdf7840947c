// The processing loop of the engine: gain smoothing, the Mix and Adjust
// ramps, linked and stereo operation, block sizes, sample rate changes,
// denormals and hostile input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/denormal_guard.h"
#include "engine/gate_engine.h"
#include "plugin/tessarel.h"

using tessarel::Tessarel;
using namespace tessarel::engine;

namespace {

intptr_t VSTCALLBACK quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

enum : int { kMix = 0, kRate = 1, kSwing = 2, kShape = 3, kAdjust = 4, kLink = 5, kTiedMode = 6 };

float rateValue(int index)
{
    return static_cast<float>(index) / 12.0f;
}

struct Buffers {
    std::vector<double> left, right;
    explicit Buffers(int n, double l = 1.0, double r = 1.0) : left(n, l), right(n, r) {}
    double* ch[2] = {nullptr, nullptr};
    double* const* io()
    {
        ch[0] = left.data();
        ch[1] = right.data();
        return ch;
    }
};

struct GateEngineTest : ::testing::Test {
    std::unique_ptr<Tessarel> effect = std::make_unique<Tessarel>(quietHost);
    GateEngine engine;
    HostTime time{true, 120.0, 0.0};
    double sampleRate = 44100.0;

    const GateParams& params() const { return effect->gateParams(); }
    void set(int index, float v) { effect->setParameter(index, v); }
    void gates(uint32_t bits)
    {
        for (int s = 0; s < 32; ++s)
            set(7 + s, (bits >> s) & 1u ? 1.0f : 0.0f);
    }
    // A plain program: 1/16, GATE, linked, FILL, neutral swing, no ties.
    void plain(uint32_t gateBits, float mix = 1.0f, float adjust = 0.5f)
    {
        set(kMix, mix);
        set(kRate, rateValue(6));
        set(kSwing, 0.5f);
        set(kShape, 0.0f);
        set(kAdjust, adjust);
        set(kLink, 1.0f);
        set(kTiedMode, 0.0f);
        gates(gateBits);
        for (int s = 0; s < 32; ++s)
            set(39 + s, 0.0f);
    }
    void run(Buffers& b, int n) { engine.process<double>(params(), time, sampleRate, b.io(), b.io(), n); }
    void run(Buffers& b) { run(b, static_cast<int>(b.left.size())); }
};

} // namespace

TEST_F(GateEngineTest, SmoothingCoefficientAt44100)
{
    engine.resume(44100.0);
    EXPECT_EQ(engine.gainSmoothing, 0.01414656919729207);
    EXPECT_EQ(engine.clock.quartersPerSamplePerBpm, (1.0 / 44100.0) * 0.0166666666666667);
}

TEST_F(GateEngineTest, EmptyBlockRunsOnlyTheClock)
{
    plain(0xFFFFFFFFu);
    engine.resume(44100.0);
    engine.gainLeft = 0.25;
    engine.currentMix = 0.5;
    engine.currentAdjust = 0.125;
    time.ppqPos = 9.0; // 36 steps: 4 after the reduction
    Buffers b(1, 7.0, 7.0);
    run(b, 0);
    EXPECT_EQ(b.left[0], 7.0);
    EXPECT_EQ(engine.gainLeft, 0.25);
    EXPECT_EQ(engine.currentMix, 0.5);
    EXPECT_EQ(engine.currentAdjust, 0.125);
    EXPECT_EQ(engine.clock.lastHostStep, 36.0);
    EXPECT_EQ(engine.clock.stepPosition, 4.0);
    run(b, -5); // a negative count is an empty block
    EXPECT_EQ(b.left[0], 7.0);
    EXPECT_EQ(engine.currentMix, 0.5);
}

TEST_F(GateEngineTest, OneFrameUsesOldRampValuesAndReachesTheTargets)
{
    plain(0xFFFFFFFFu, 0.75f, 0.25f);
    engine.resume(44100.0);
    Buffers b(1);
    run(b);
    EXPECT_EQ(b.left[0], 1.0); // mix was 0: dry
    EXPECT_EQ(engine.currentMix, 0.75);
    EXPECT_EQ(engine.currentAdjust, 0.25);
}

TEST_F(GateEngineTest, FirstBlockAfterResumeFadesFromDryToTheMix)
{
    plain(0u, 1.0f); // every step closed
    engine.resume(44100.0);
    Buffers b(512);
    run(b);
    EXPECT_EQ(b.left[0], 1.0);
    EXPECT_LT(b.left[511], b.left[0]);
    EXPECT_NEAR(engine.currentMix, 1.0, 1e-12);
    Buffers next(4410);
    run(next);
    EXPECT_NEAR(next.left[4409], 0.0, 1e-12); // closed and fully wet: silence
}

TEST_F(GateEngineTest, MixBlendsGainAndDry)
{
    plain(0xFFFFFFFFu, 0.5f);
    engine.resume(44100.0);
    engine.currentMix = 0.5;
    engine.gainLeft = 0.2;
    engine.gainSmoothing = 0.0; // hold the gain
    Buffers b(1);
    run(b);
    EXPECT_EQ(b.left[0], ((0.2 * 1.0) - 1.0) * 0.5 + 1.0);
    EXPECT_DOUBLE_EQ(b.left[0], 0.6);
}

TEST_F(GateEngineTest, ClosedStepsSettleAtOneMinusMix)
{
    for (const float mix : {0.0f, 0.5f, 1.0f}) {
        plain(0u, mix);
        engine.resume(44100.0);
        Buffers first(44100, 0.8, -0.4);
        run(first); // the Mix reaches its target as this block ends
        Buffers b(44100, 0.8, -0.4);
        run(b);
        EXPECT_NEAR(b.left.back(), 0.8 * (1.0 - mix), 1e-9) << mix;
        EXPECT_NEAR(b.right.back(), -0.4 * (1.0 - mix), 1e-9) << mix;
    }
}

TEST_F(GateEngineTest, BypassOpensEveryStep)
{
    plain(0u);
    set(kRate, 0.0f);
    engine.resume(44100.0);
    Buffers b(44100, 0.5, 0.5);
    run(b);
    EXPECT_NEAR(b.left.back(), 0.5, 1e-9);
    EXPECT_NEAR(engine.gainLeft, 1.0, 1e-9);
}

TEST_F(GateEngineTest, GainRisesByTheCoefficientThenSettlesWithin10ms)
{
    plain(0xFFFFFFFFu, 1.0f, 1.0f); // GATE with Adjust 1: open throughout
    engine.resume(44100.0);
    engine.currentMix = 1.0;
    engine.currentAdjust = 1.0;
    Buffers one(1);
    run(one);
    EXPECT_EQ(engine.gainLeft, engine.gainSmoothing);
    Buffers rest(440);
    run(rest);
    EXPECT_GT(engine.gainLeft, 0.99);
}

TEST_F(GateEngineTest, LinkedChannelsShareTheGainStereoHalvesAreIndependent)
{
    plain(0x0000FFFFu); // linked: steps 0..15 open, 16..31 closed
    set(kAdjust, 0.3f);
    engine.resume(44100.0);
    Buffers same(44100, 0.7, 0.7);
    run(same);
    for (std::size_t i = 0; i < same.left.size(); ++i)
        ASSERT_EQ(same.right[i], same.left[i]) << i;
    Buffers b(44100, 1.0, 0.5);
    run(b);
    for (std::size_t i = 0; i < b.left.size(); i += 97)
        EXPECT_NEAR(b.right[i], 0.5 * b.left[i], 1e-12) << i;

    set(kLink, 0.0f); // stereo: left 0..15 open, right 16..31 closed
    engine.resume(44100.0);
    Buffers first(44100, 1.0, 1.0);
    run(first);
    Buffers s(44100, 1.0, 1.0);
    run(s);
    EXPECT_LT(std::fabs(s.right.back()), 1e-12);
    double leftPeak = 0.0;
    for (std::size_t i = 22050; i < s.left.size(); ++i)
        leftPeak = std::max(leftPeak, s.left[i]);
    EXPECT_GT(leftPeak, 0.99);
    EXPECT_EQ(engine.gainRight, 0.0);
}

TEST_F(GateEngineTest, LinkOnLeavesTheRightGainForLater)
{
    plain(0xFFFFFFFFu, 1.0f, 1.0f);
    set(kLink, 0.0f);
    engine.resume(44100.0);
    Buffers b(2000);
    run(b);
    const double right = engine.gainRight;
    EXPECT_GT(right, 0.9);
    set(kLink, 1.0f);
    run(b);
    EXPECT_EQ(engine.gainRight, right);
}

TEST_F(GateEngineTest, RateChangeWithoutResumeKeepsGainsAndPosition)
{
    plain(0xFFFFFFFFu);
    engine.resume(44100.0);
    time.ppqPos = 1.0;
    Buffers b(1000);
    run(b);
    const double gain = engine.gainLeft;
    const double mix = engine.currentMix;
    const double position = engine.clock.stepPosition;
    sampleRate = 48000.0;
    run(b, 0);
    EXPECT_EQ(engine.sampleRate(), 48000.0);
    EXPECT_EQ(engine.clock.quartersPerSamplePerBpm, (1.0 / 48000.0) * 0.0166666666666667);
    EXPECT_EQ(engine.gainSmoothing, 1.0 - std::exp((1.0 / 48000.0) * -628.318530717959));
    EXPECT_EQ(engine.gainLeft, gain);
    EXPECT_EQ(engine.currentMix, mix);
    EXPECT_EQ(engine.clock.stepPosition, position);
    // An unusable rate keeps the one in use.
    for (const double bad : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN()}) {
        sampleRate = bad;
        run(b);
        EXPECT_EQ(engine.sampleRate(), 48000.0);
        EXPECT_TRUE(std::isfinite(b.left.back()));
    }
}

TEST_F(GateEngineTest, ClosedGateDecaysToZeroNotToADenormal)
{
    plain(0xFFFFFFFFu, 1.0f, 1.0f);
    engine.resume(44100.0);
    Buffers open(4410);
    run(open);
    plain(0u);
    Buffers closed(441000); // 10 s
    run(closed);
    // Flushed: the gain stops where its decrement would be a denormal.
    EXPECT_LT(engine.gainLeft, 1e-300);
    EXPECT_NE(std::fpclassify(engine.gainLeft), FP_SUBNORMAL);
}

TEST_F(GateEngineTest, RestoresTheCallersFloatingPointMode)
{
#if TESSAREL_HAS_MXCSR
    // Neither mode, one of them, or both already on (as many hosts have it):
    // the control bits come back as they were; the low six bits are the
    // exception flags.
    constexpr unsigned kControl = ~0x3Fu;
    const unsigned before = _mm_getcsr();
    for (const unsigned on : {0u, ScopedNoDenormals::kFlushToZero, ScopedNoDenormals::kDenormalsAreZero,
                              ScopedNoDenormals::kBoth}) {
        _mm_setcsr((before & ~ScopedNoDenormals::kBoth) | on);
        const unsigned callersMode = _mm_getcsr() & kControl;
        Buffers b(64);
        run(b);
        EXPECT_EQ(_mm_getcsr() & kControl, callersMode) << "modes on: " << on;
    }
    _mm_setcsr(before);
#else
    GTEST_SKIP() << "no MXCSR on this processor";
#endif
}

TEST_F(GateEngineTest, HugeTempoKeepsGainsInRangeAndOutputFinite)
{
    for (const double tempo : {1.0e7, 1.0e12, 1.0e300}) {
        for (const float link : {0.0f, 1.0f}) {
            plain(0x5A5A5A5Au);
            set(kLink, link);
            set(kShape, 0.5f);
            set(kRate, 1.0f);
            engine.resume(44100.0);
            time = HostTime{true, tempo, 3.0};
            Buffers b(4096);
            run(b);
            for (double y : b.left)
                ASSERT_TRUE(std::isfinite(y));
            EXPECT_GE(engine.gainLeft, 0.0);
            EXPECT_LE(engine.gainLeft, 1.0);
            EXPECT_GE(engine.gainRight, 0.0);
            EXPECT_LE(engine.gainRight, 1.0);
            EXPECT_TRUE(std::isfinite(engine.clock.stepPosition));
        }
    }
}

TEST_F(GateEngineTest, MissingBuffersAreAnEmptyBlock)
{
    plain(0xFFFFFFFFu);
    engine.resume(44100.0);
    time.ppqPos = 2.0;
    engine.process<double>(params(), time, sampleRate, nullptr, nullptr, 64);
    EXPECT_EQ(engine.clock.stepPosition, 8.0);
    EXPECT_EQ(engine.currentMix, 0.0);
}

TEST_F(GateEngineTest, StretchDrawsOnePulseAcrossATiedRun)
{
    // GATE, Adjust 0.5, steps 0..3 gated and tied, step 4 gated: open through
    // steps 0 and 1, closed through 2 and 3, open again at step 4.
    plain(0b11111u, 1.0f, 0.5f);
    for (int s = 0; s < 4; ++s)
        set(39 + s, 1.0f);
    for (const float tied : {1.0f, 0.0f}) {
        set(kTiedMode, tied);
        set(kSwing, 0.8f); // the run lasts 4 units whatever the swing
        engine.clock = StepClock{};
        engine.resume(44100.0);
        engine.currentMix = 1.0;
        engine.currentAdjust = 0.5;
        engine.gainSmoothing = 1.0; // gain = target
        time.ppqPos = 0.0;
        const int perStep = 5512; // 1/16 at 120 BPM: 5512.5 samples
        Buffers b(perStep * 5);
        run(b);
        const auto openAt = [&](double steps) { return b.left[static_cast<std::size_t>(steps * 5512.5)] == 1.0; };
        EXPECT_TRUE(openAt(0.1));
        EXPECT_TRUE(openAt(1.9));
        EXPECT_EQ(openAt(2.1), tied == 0.0f) << tied;
        EXPECT_EQ(openAt(3.9), tied == 0.0f) << tied;
        EXPECT_TRUE(openAt(4.05));
    }
}
