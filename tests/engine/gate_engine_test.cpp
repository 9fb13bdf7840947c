// The processing loop of the engine: gain smoothing, the Mix and Adjust
// ramps, linked and stereo operation, block sizes, sample rate changes,
// denormals and hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/gain_stage.h"
#include "engine/gate_engine.h"

using namespace tessarel::engine;

namespace {

constexpr int kSixteenths = 6; // rate index of 1/16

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
    std::unique_ptr<GateEngine> engine = std::make_unique<GateEngine>();
    HostTime time{true, 120.0, 0.0};
    double sampleRate = 44100.0;

    EngineView view() const { return engine->view(); }
    // A plain program: 1/16, GATE, linked, FILL, neutral swing, no ties.
    void plain(uint32_t gates, float mix = 1.0f, float adjust = 0.5f)
    {
        engine->setMix(mix);
        engine->setRate(kSixteenths);
        engine->setSwingSplit(1.01);
        engine->setShape(0);
        engine->setAdjust(adjust);
        engine->setLinked(true);
        engine->setStretchTies(false);
        engine->setGates(gates);
        engine->setTies(0);
    }
    void run(Buffers& b, int n) { engine->process<double>(time, sampleRate, b.io(), b.io(), n); }
    void run(Buffers& b) { run(b, static_cast<int>(b.left.size())); }
};

} // namespace

TEST_F(GateEngineTest, SmoothingCoefficientAt44100)
{
    engine->resume(44100.0);
    EXPECT_EQ(view().gainSmoothing, 0.01414656919729207);
    EXPECT_EQ(view().clock.quartersPerSamplePerBpm, (1.0 / 44100.0) * 0.0166666666666667);
}

TEST_F(GateEngineTest, OutputFormulaInBothFormats)
{
    // With Mix 0.5 and a gain of 0.2, an input of 1.0 gives 0.6; 32-bit audio
    // rounds gain and Mix to single precision first.
    EXPECT_EQ(blend<double>(0.2, 1.0, 0.5), ((0.2 * 1.0) - 1.0) * 0.5 + 1.0);
    EXPECT_DOUBLE_EQ(blend<double>(0.2, 1.0, 0.5), 0.6);
    EXPECT_EQ(blend<float>(0.2, 1.0f, 0.5), ((0.2f * 1.0f) - 1.0f) * 0.5f + 1.0f);
    EXPECT_EQ(blend<double>(0.37, -0.8, 0.0), -0.8); // dry
    EXPECT_EQ(blend<double>(0.5, -0.75, 1.0), 0.5 * -0.75); // fully gated
}

TEST_F(GateEngineTest, EmptyBlockRunsOnlyTheClock)
{
    plain(0xFFFFFFFFu, 0.5f, 0.25f);
    engine->resume(44100.0);
    Buffers warm(100);
    run(warm);
    const EngineView before = view();
    ASSERT_GT(before.gainLeft, 0.0);
    time.ppqPos = 9.0; // 36 steps: 4 after the reduction
    Buffers b(1, 7.0, 7.0);
    for (const int frames : {0, -5}) { // a negative count is an empty block
        run(b, frames);
        EXPECT_EQ(b.left[0], 7.0);
        EXPECT_EQ(view().gainLeft, before.gainLeft);
        EXPECT_EQ(view().currentMix, before.currentMix);
        EXPECT_EQ(view().currentAdjust, before.currentAdjust);
        EXPECT_EQ(view().clock.lastHostStep, 36.0);
        EXPECT_EQ(view().clock.stepPosition, 4.0);
    }
}

TEST_F(GateEngineTest, OneFrameUsesOldRampValuesAndReachesTheTargets)
{
    plain(0xFFFFFFFFu, 0.75f, 0.25f);
    engine->resume(44100.0);
    Buffers b(1);
    run(b);
    EXPECT_EQ(b.left[0], 1.0); // mix was 0: dry
    EXPECT_EQ(view().currentMix, 0.75);
    EXPECT_EQ(view().currentAdjust, 0.25);
}

TEST_F(GateEngineTest, FirstBlockAfterResumeFadesFromDryToTheMix)
{
    plain(0u, 1.0f); // every step closed
    engine->resume(44100.0);
    Buffers b(512);
    run(b);
    EXPECT_EQ(b.left[0], 1.0);
    EXPECT_LT(b.left[511], b.left[0]);
    EXPECT_NEAR(view().currentMix, 1.0, 1e-12);
    Buffers next(4410);
    run(next);
    EXPECT_NEAR(next.left[4409], 0.0, 1e-12); // closed and fully wet: silence
}

TEST_F(GateEngineTest, ClosedStepsSettleAtOneMinusMix)
{
    for (const float mix : {0.0f, 0.5f, 1.0f}) {
        plain(0u, mix);
        engine->resume(44100.0);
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
    engine->setRate(0);
    engine->resume(44100.0);
    Buffers b(44100, 0.5, 0.5);
    run(b);
    EXPECT_NEAR(b.left.back(), 0.5, 1e-9);
    EXPECT_NEAR(view().gainLeft, 1.0, 1e-9);
}

TEST_F(GateEngineTest, GainRisesByTheCoefficientThenSettlesWithin10ms)
{
    // GATE with Adjust 1 is open throughout; first one closed sample takes
    // Mix and Adjust to their targets with the gain still at 0.
    plain(0u, 1.0f, 1.0f);
    engine->resume(44100.0);
    Buffers one(1);
    run(one);
    ASSERT_EQ(view().gainLeft, 0.0);
    engine->setGates(0xFFFFFFFFu);
    run(one);
    EXPECT_EQ(view().gainLeft, view().gainSmoothing);
    Buffers rest(440);
    run(rest);
    EXPECT_GT(view().gainLeft, 0.99);
}

TEST_F(GateEngineTest, LinkedChannelsShareTheGainStereoHalvesAreIndependent)
{
    plain(0x0000FFFFu); // linked: steps 0..15 open, 16..31 closed
    engine->setAdjust(0.3f);
    engine->resume(44100.0);
    Buffers same(44100, 0.7, 0.7);
    run(same);
    for (std::size_t i = 0; i < same.left.size(); ++i)
        ASSERT_EQ(same.right[i], same.left[i]) << i;
    Buffers b(44100, 1.0, 0.5);
    run(b);
    for (std::size_t i = 0; i < b.left.size(); i += 97)
        EXPECT_NEAR(b.right[i], 0.5 * b.left[i], 1e-12) << i;

    engine->setLinked(false); // stereo: left 0..15 open, right 16..31 closed
    engine->resume(44100.0);
    Buffers first(44100, 1.0, 1.0);
    run(first);
    Buffers s(44100, 1.0, 1.0);
    run(s);
    EXPECT_LT(std::fabs(s.right.back()), 1e-12);
    double leftPeak = 0.0;
    for (std::size_t i = 22050; i < s.left.size(); ++i)
        leftPeak = std::max(leftPeak, s.left[i]);
    EXPECT_GT(leftPeak, 0.99);
    EXPECT_EQ(view().gainRight, 0.0);
}

TEST_F(GateEngineTest, LinkOnLeavesTheRightGainForLater)
{
    plain(0xFFFFFFFFu, 1.0f, 1.0f);
    engine->setLinked(false);
    engine->resume(44100.0);
    Buffers b(2000);
    run(b);
    const double right = view().gainRight;
    EXPECT_GT(right, 0.9);
    engine->setLinked(true);
    run(b);
    EXPECT_EQ(view().gainRight, right);
}

TEST_F(GateEngineTest, RateChangeWithoutResumeKeepsGainsAndPosition)
{
    plain(0xFFFFFFFFu);
    engine->resume(44100.0);
    time.ppqPos = 1.0;
    Buffers b(1000);
    run(b);
    const EngineView before = view();
    sampleRate = 48000.0;
    run(b, 0);
    EXPECT_EQ(view().sampleRate, 48000.0);
    EXPECT_EQ(view().clock.quartersPerSamplePerBpm, (1.0 / 48000.0) * 0.0166666666666667);
    EXPECT_EQ(view().gainSmoothing, 1.0 - std::exp((1.0 / 48000.0) * -628.318530717959));
    EXPECT_EQ(view().gainLeft, before.gainLeft);
    EXPECT_EQ(view().currentMix, before.currentMix);
    EXPECT_EQ(view().clock.stepPosition, before.clock.stepPosition);
    // An unusable rate keeps the one in use.
    for (const double bad : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN()}) {
        sampleRate = bad;
        run(b);
        EXPECT_EQ(view().sampleRate, 48000.0);
        EXPECT_TRUE(std::isfinite(b.left.back()));
    }
}

TEST_F(GateEngineTest, ClosedGateDecaysToZeroNotToADenormal)
{
    plain(0xFFFFFFFFu, 1.0f, 1.0f);
    engine->resume(44100.0);
    Buffers open(4410);
    run(open);
    engine->setGates(0u);
    Buffers closed(441000); // 10 s
    run(closed);
    // Flushed: the gain stops where its decrement would be a denormal.
    EXPECT_LT(view().gainLeft, 1e-300);
    EXPECT_NE(std::fpclassify(view().gainLeft), FP_SUBNORMAL);
}

TEST_F(GateEngineTest, HugeTempoKeepsGainsInRangeAndOutputFinite)
{
    for (const double tempo : {1.0e7, 1.0e12, 1.0e300}) {
        for (const bool linked : {false, true}) {
            plain(0x5A5A5A5Au);
            engine->setLinked(linked);
            engine->setShape(1);
            engine->setRate(12);
            engine->resume(44100.0);
            time = HostTime{true, tempo, 3.0};
            Buffers b(4096);
            run(b);
            for (double y : b.left)
                ASSERT_TRUE(std::isfinite(y));
            const EngineView v = view();
            EXPECT_GE(v.gainLeft, 0.0);
            EXPECT_LE(v.gainLeft, 1.0);
            EXPECT_GE(v.gainRight, 0.0);
            EXPECT_LE(v.gainRight, 1.0);
            EXPECT_TRUE(std::isfinite(v.clock.stepPosition));
        }
    }
}

TEST_F(GateEngineTest, MissingBuffersAreAnEmptyBlock)
{
    plain(0xFFFFFFFFu);
    engine->resume(44100.0);
    time.ppqPos = 2.0;
    Buffers b(64);
    double* halfMissing[2] = {b.left.data(), nullptr};
    engine->process<double>(time, sampleRate, nullptr, nullptr, 64);
    EXPECT_EQ(view().clock.stepPosition, 8.0);
    engine->process<double>(time, sampleRate, halfMissing, halfMissing, 64);
    engine->processPlain<double>(time, sampleRate, halfMissing, halfMissing, 64);
    EXPECT_EQ(view().currentMix, 0.0);
    EXPECT_EQ(b.left[0], 1.0);
}

TEST_F(GateEngineTest, StretchDrawsOnePulseAcrossATiedRun)
{
    // GATE, Adjust 0.5, steps 0..3 gated and tied, step 4 gated: open through
    // steps 0 and 1, closed through 2 and 3, open again at step 4. In FILL
    // open from step 0 into the middle of step 4.
    for (const bool stretch : {true, false}) {
        engine = std::make_unique<GateEngine>();
        plain(0b11111u, 1.0f, 0.5f);
        engine->setTies(0b1111u);
        engine->setStretchTies(stretch);
        engine->setSwingSplit(1.255); // the run lasts 4 units whatever the swing
        engine->resume(44100.0);
        // One frame far away takes Mix and Adjust to their targets.
        time.ppqPos = -1.0;
        Buffers one(1);
        run(one);
        time.ppqPos = 0.0;
        const int perStep = 5512; // 1/16 at 120 BPM: 5512.5 samples
        Buffers b(perStep * 5);
        run(b);
        const auto openAt = [&](double steps) { return b.left[static_cast<std::size_t>(steps * 5512.5)] > 0.5; };
        EXPECT_TRUE(openAt(0.1));
        EXPECT_TRUE(openAt(1.9));
        EXPECT_EQ(openAt(2.1), !stretch) << stretch;
        EXPECT_EQ(openAt(3.9), !stretch) << stretch;
        EXPECT_TRUE(openAt(4.05));
    }
}
