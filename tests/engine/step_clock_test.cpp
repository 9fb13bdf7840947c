// The step clock: increment, realignment to the host, running on while the
// transport stands still, reduction into the pattern, and the faults of host
// time information.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/step_clock.h"

using namespace tessarel::engine;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

StepClock clockAt(double sampleRate)
{
    StepClock c;
    c.setSampleRate(sampleRate);
    return c;
}

HostTime at(double tempo, double ppq)
{
    return HostTime{true, tempo, ppq};
}

} // namespace

TEST(StepClock, IncrementIsOneSixteenthPerStepAt120Bpm)
{
    StepClock c = clockAt(44100.0);
    // 120 BPM is 2 quarters per second, or 2 / 44100 per sample, and 4 steps per quarter make that
    // about 0.000181 steps.
    EXPECT_EQ(c.beginBlock(at(120.0, 0.0), 4.0, 32.0), 0.00018140589569161036);
}

TEST(StepClock, PositionTenPointThreeAtSixteenths)
{
    for (const double length : {32.0, 16.0}) {
        StepClock c = clockAt(44100.0);
        // 4 * 10.3 is 41.2 steps, which lastHostStep keeps unreduced. Taking off 32 once or 16
        // twice leaves 9.2 either way: pair 8, t = 1.2, and past the split of 1.01 that is step 9
        // at 0.19.
        c.beginBlock(at(120.0, 10.3), 4.0, length);
        EXPECT_EQ(c.lastHostStep, 4.0 * 10.3);
        EXPECT_DOUBLE_EQ(c.stepPosition, 9.2) << length;
        const ClockStep s = c.advance(0.0, length, length == 32.0 ? 30 : 14, 1.01);
        EXPECT_EQ(s.step, 9);
        EXPECT_NEAR(s.t, 0.19, 1e-12);
    }
}

TEST(StepClock, SamePositionTwiceRunsOnInsteadOfRealigning)
{
    StepClock c = clockAt(44100.0);
    const double inc = c.beginBlock(at(120.0, 2.0), 4.0, 32.0);
    EXPECT_EQ(c.stepPosition, 8.0);
    for (int i = 0; i < 100; ++i)
        c.advance(inc, 32.0, 30, 1.01);
    const double ranTo = c.stepPosition;
    c.beginBlock(at(120.0, 2.0), 4.0, 32.0);
    EXPECT_EQ(c.stepPosition, ranTo);
    // A moved position snaps again.
    c.beginBlock(at(120.0, 2.5), 4.0, 32.0);
    EXPECT_EQ(c.stepPosition, 10.0);
}

TEST(StepClock, FirstBlockTakesHostPositionUnlessItIsMinusOneStep)
{
    StepClock c = clockAt(44100.0);
    c.stepPosition = 3.0;
    c.beginBlock(at(120.0, -0.25), 4.0, 32.0); // hostStep -1 equals the initial value
    EXPECT_EQ(c.stepPosition, 3.0);
    StepClock d = clockAt(44100.0);
    d.beginBlock(at(120.0, 0.0), 4.0, 32.0);
    EXPECT_EQ(d.stepPosition, 0.0);
}

TEST(StepClock, RateChangeRealignsWhileStopped)
{
    StepClock c = clockAt(44100.0);
    c.beginBlock(at(120.0, 1.5), 4.0, 32.0);
    EXPECT_EQ(c.stepPosition, 6.0);
    // The clock is moved by hand so that a snap shows. The host still says 1.5 quarters, but at 8
    // steps per quarter that is step 12 instead of 6, and the comparison is made in steps.
    c.stepPosition = 7.0;
    c.beginBlock(at(120.0, 1.5), 8.0, 32.0);
    EXPECT_EQ(c.stepPosition, 12.0);
}

TEST(StepClock, LinkOffReducesTwentyToFour)
{
    StepClock c = clockAt(44100.0);
    c.beginBlock(at(120.0, 5.0), 4.0, 32.0);
    EXPECT_EQ(c.stepPosition, 20.0);
    // Host position and rate are unchanged, so nothing snaps; the reduction runs in every block
    // all the same and takes 20 to 20 - 16 = 4.
    c.beginBlock(at(120.0, 5.0), 4.0, 16.0);
    EXPECT_EQ(c.stepPosition, 4.0);
}

TEST(StepClock, ZeroTempoStops)
{
    StepClock c = clockAt(44100.0);
    EXPECT_EQ(c.beginBlock(at(0.0, 1.0), 4.0, 32.0), 0.0);
}

TEST(StepClock, PairsSplitBySwing)
{
    struct Case {
        double position, swingSplit;
        int linkedStep, stereoStep;
        double t;
    };
    // The even step of a pair lasts swingSplit units and the odd one the rest of 2, with the split
    // itself belonging to the odd step. Position 17.5 is 1.5 into its pair, hence step 17 at 1.5 -
    // 1.01 = 0.49, and in the 16-step pattern step 1.
    const Case cases[] = {
        {0.0, 1.01, 0, 0, 0.0},       {1.0, 1.01, 0, 0, 1.0},   {1.01, 1.01, 1, 1, 0.0},
        {1.5, 0.03, 1, 1, 1.47},      {0.02, 0.03, 0, 0, 0.02}, {1.98, 1.99, 0, 0, 1.98},
        {31.999, 1.01, 31, 15, 0.989}, {17.5, 1.01, 17, 1, 0.49}, {30.0, 1.01, 30, 14, 0.0},
    };
    for (const Case& k : cases) {
        StepClock linked = clockAt(44100.0);
        linked.stepPosition = k.position;
        const ClockStep a = linked.advance(0.0, 32.0, 30, k.swingSplit);
        EXPECT_EQ(a.step, k.linkedStep) << k.position;
        EXPECT_NEAR(a.t, k.t, 1e-12) << k.position;
        StepClock stereo = clockAt(44100.0);
        stereo.stepPosition = std::fmod(k.position, 16.0);
        const ClockStep b = stereo.advance(0.0, 16.0, 14, k.swingSplit);
        EXPECT_EQ(b.step, k.stereoStep) << k.position;
    }
}

TEST(StepClock, WrapsOncePerSampleAndEvaluatesBeforeTheAdvance)
{
    StepClock c = clockAt(44100.0);
    c.stepPosition = 31.75;
    const ClockStep first = c.advance(0.5, 32.0, 30, 1.01);
    EXPECT_EQ(first.step, 31);
    // The advanced position is stored without wrapping, so between calls it may lie beyond the
    // pattern length; the next advance brings 32.25 back to 0.25 before it picks a step.
    EXPECT_EQ(c.stepPosition, 32.25);
    const ClockStep second = c.advance(0.5, 32.0, 30, 1.01);
    EXPECT_EQ(second.step, 0);
    EXPECT_EQ(second.t, 0.25);
}

// Host answers that the clock must survive, each with where it must end up.
TEST(StepClock, UnusableTimeKeepsRunningAtTheLastTempo)
{
    // An answer counts whole or not at all. at(120.0, kInf) carries a good tempo, yet after a 90
    // BPM block the increment must remain that of 90. The last entry is finite in quarters, but 4
    // * 1.0e308 is not.
    const HostTime unusable[] = {
        HostTime{false, 0.0, 0.0},   at(kNaN, 1.0),  at(kInf, 1.0),     at(-kInf, 1.0), at(1.0e10, kNaN),
        at(120.0, kInf),             at(120.0, -kInf), at(-90.0, 3.0), at(120.0, 1.0e308), // position overflows in steps
    };
    for (const HostTime& time : unusable) {
        StepClock c = clockAt(44100.0);
        // Before any usable answer: 120 BPM.
        EXPECT_EQ(c.beginBlock(time, 4.0, 32.0), 0.00018140589569161036);
        EXPECT_EQ(c.stepPosition, 0.0);
        // The remembered host step must not take up an unusable value, since the next usable
        // answer is compared with it.
        EXPECT_EQ(c.lastHostStep, -1.0);
        // After one: that tempo, from where the clock stands.
        c.beginBlock(at(90.0, 2.0), 4.0, 32.0);
        // Half a step away from the host's 8, so that falling back to the last host position would
        // show.
        c.stepPosition = 8.5;
        EXPECT_EQ(c.beginBlock(time, 4.0, 32.0), (c.quartersPerSamplePerBpm * 90.0) * 4.0);
        EXPECT_EQ(c.stepPosition, 8.5);
        EXPECT_EQ(c.lastHostStep, 8.0);
    }
}

TEST(StepClock, NegativePositionWrapsByFlooredModulo)
{
    struct Case {
        double ppq, length, expected;
    };
    // In steps, -0.5 quarters is -2, which wraps to 30, and -9 quarters is -36, which wraps to -36
    // + 64 = 28. For the tiny value, adding 32 to -4e-18 rounds to exactly 32, outside the
    // half-open range, so 0 is expected.
    const Case cases[] = {
        {-0.5, 32.0, 30.0}, {-1.0, 16.0, 12.0}, {-8.0, 32.0, 0.0}, {-9.0, 32.0, 28.0},
        {-1.0e-18, 32.0, 0.0}, // a tiny remainder that would round up to the length
        {-1.0e300, 16.0, 0.0},
    };
    for (const Case& k : cases) {
        StepClock c = clockAt(44100.0);
        c.beginBlock(at(120.0, k.ppq), 4.0, k.length);
        EXPECT_EQ(c.stepPosition, k.expected) << k.ppq;
        EXPECT_GE(c.stepPosition, 0.0);
        EXPECT_LT(c.stepPosition, k.length);
    }
}

TEST(StepClock, HugePositionAndTempoStayInsideThePattern)
{
    StepClock c = clockAt(44100.0);
    c.beginBlock(at(120.0, 1.0e300), 4.0, 32.0);
    EXPECT_GE(c.stepPosition, 0.0);
    EXPECT_LT(c.stepPosition, 32.0);
    // Position 2^40 + 0.25 quarters is exactly representable: its step is known.
    c.beginBlock(at(120.0, 1099511627776.25), 4.0, 32.0);
    EXPECT_EQ(c.stepPosition, 1.0);

    // 1.7e308 times 32 overflows, but scaled first by the quarters per sample and BPM, about
    // 3.8e-7, it stays finite. Already 1.0e9 BPM moves some 12000 steps per sample, so taking off
    // one pattern length per sample could not keep the position in range.
    for (const double tempo : {1.0e9, 1.0e300, 1.7e308}) {
        StepClock fast = clockAt(44100.0);
        const double inc = fast.beginBlock(at(tempo, 3.0), 32.0, 16.0);
        ASSERT_TRUE(std::isfinite(inc)) << tempo;
        for (int i = 0; i < 1000; ++i) {
            const ClockStep s = fast.advance(inc, 16.0, 14, 1.01);
            ASSERT_GE(s.step, 0);
            ASSERT_LE(s.step, 15);
            ASSERT_GE(s.t, 0.0);
            ASSERT_LT(s.t, 1.01);
            ASSERT_TRUE(std::isfinite(fast.stepPosition));
        }
    }
}
