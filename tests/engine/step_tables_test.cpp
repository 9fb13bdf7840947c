// The step tables as the engine's setters leave them, and what the setters
// make of values outside their ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/gate_engine.h"

using namespace tessarel::engine;

namespace {

constexpr double kOdd = 2.0 - 1.01; // the odd step at neutral swing
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// scale is the reciprocal of a step's length, or of its whole tied run, and offset is the fraction
// of the run that has passed when the step begins. Most comparisons are exact, so expected values
// repeat the engine's order of operations.
struct StepTablesTest : ::testing::Test {
    GateEngine engine;
    double scale(int s) const { return engine.view().tables.scale[s]; }
    double offset(int s) const { return engine.view().tables.offset[s]; }

    // Linked or stereo, FILL or STRETCH, neutral swing, the given bits.
    void pattern(bool linked, bool stretch, uint32_t gates, uint32_t ties)
    {
        engine.setLinked(linked);
        engine.setStretchTies(stretch);
        engine.setSwingSplit(1.01);
        engine.setGates(gates);
        engine.setTies(ties);
    }
    void expectPlain(int s) const
    {
        EXPECT_EQ(scale(s), s % 2 == 0 ? 1.0 / 1.01 : 1.0 / (2.0 - 1.01)) << s;
        EXPECT_EQ(offset(s), 0.0) << s;
    }
};

} // namespace

// The untouched split is 1.0 for both steps of a pair, not the neutral 1.01, which arrives only
// through setSwingSplit.
TEST_F(StepTablesTest, BeforeAnySettingEveryStepIsOneUnit)
{
    for (int s = 0; s < kNumSteps; ++s) {
        EXPECT_EQ(scale(s), 1.0) << s;
        EXPECT_EQ(offset(s), 0.0) << s;
    }
}

TEST_F(StepTablesTest, SwingSplitSetsThePairLengths)
{
    // These are the splits that swing values of 0, 0.25, 0.5, 0.75 and 1 produce: at 0.25 the
    // signed square is -0.25, and -0.25 * 0.98 + 1.01 = 0.765.
    for (const double split : {0.030000000000000027, 0.765, 1.01, 1.255, 1.99}) {
        engine.setSwingSplit(split);
        EXPECT_EQ(engine.view().swingSplit, split);
        EXPECT_EQ(scale(0), 1.0 / split);
        EXPECT_EQ(scale(1), 1.0 / (2.0 - split));
    }
}

TEST_F(StepTablesTest, StretchedRunOfThreeSteps)
{
    // Ties on steps 2, 3 and 4 make a run of 1.01 + 0.99 + 1.01 = 3.01 units, so every scale is 1
    // / 3.01 and the offsets are 0, 1.01 / 3.01 and 2 / 3.01.
    pattern(true, true, 0xFFFFFFFFu, 0b11100u);
    for (int s = 2; s <= 4; ++s)
        EXPECT_EQ(scale(s), 0.33222591362126247) << s;
    EXPECT_EQ(offset(2), 0.0);
    EXPECT_EQ(offset(3), 0.3355481727574751);
    EXPECT_EQ(offset(4), 0.6644518272425249);
    for (int s : {0, 1, 5, 6, 31})
        expectPlain(s);
    engine.setStretchTies(false); // FILL: plain
    for (int s = 0; s < 32; ++s)
        expectPlain(s);
}

TEST_F(StepTablesTest, RunsStopAtTheChannelBoundaryInStereo)
{
    // In stereo, steps 16 to 31 are the second channel, so these four ties form two runs of 2
    // units each; linked, they are one run of 4.
    const uint32_t bits = (1u << 14) | (1u << 15) | (1u << 16) | (1u << 17);
    pattern(false, true, 0xFFFFFFFFu, bits);
    EXPECT_EQ(scale(14), 1.0 / 2.0);
    EXPECT_EQ(offset(16), 0.0);
    EXPECT_EQ(scale(16), 1.0 / 2.0);
    EXPECT_EQ(offset(17), 1.01 * 0.5);
    engine.setLinked(true);
    // Summed from left to right like a growing run, because another grouping may differ in the
    // last bit.
    const double run = ((1.01 + kOdd) + 1.01) + kOdd;
    EXPECT_EQ(scale(14), 1.0 / run);
    EXPECT_EQ(offset(16), (1.01 + kOdd) * (1.0 / run));
    EXPECT_EQ(offset(17), ((1.01 + kOdd) + 1.01) * (1.0 / run));
}

TEST_F(StepTablesTest, TieOnClosedStepSplitsRuns)
{
    // Step 3 is tied but its gate is closed, so it joins no run and ends the one before it: steps
    // 1 to 2 measure 2 units and steps 4 to 6 measure 3.01.
    pattern(true, true, ~(1u << 3), 0b1111110u);
    EXPECT_EQ(scale(1), 1.0 / 2.0); // run 1..2
    EXPECT_EQ(offset(2), kOdd * 0.5);
    expectPlain(3);
    EXPECT_EQ(scale(4), 1.0 / ((1.01 + kOdd) + 1.01)); // run 4..6
}

TEST_F(StepTablesTest, WholePatternTied)
{
    pattern(true, true, 0xFFFFFFFFu, 0xFFFFFFFFu);
    // Sixteen pairs of 2 units make 32, hence 1 / 32 = 0.03125; in stereo each channel has eight
    // pairs, hence 1 / 16.
    for (int s = 0; s < 32; ++s)
        EXPECT_EQ(scale(s), 0.03125) << s;
    engine.setLinked(false);
    for (int s = 0; s < 32; ++s)
        EXPECT_EQ(scale(s), 1.0 / 16.0) << s;
    EXPECT_EQ(offset(16), 0.0);
}

TEST_F(StepTablesTest, SettersClampWhatTheyAreGiven)
{
    struct SplitCase {
        double given, kept;
    };
    // NaN falls back to neutral swing rather than to an end of the range. The ends stay clear of 0
    // and 2 because either would give one step of the pair no length and an infinite scale.
    for (const SplitCase c : {SplitCase{kNaN, 1.01}, {0.0, 0.03}, {-1.0, 0.03}, {2.0, 1.99}, {1e300, 1.99},
                              {-std::numeric_limits<double>::infinity(), 0.03}}) {
        engine.setSwingSplit(c.given);
        EXPECT_EQ(engine.view().swingSplit, c.kept) << c.given;
        EXPECT_TRUE(std::isfinite(scale(1))) << c.given;
    }
    // Below the range means rate 0, which is bypass at one step per quarter; above it means the
    // fastest rate, 32.
    engine.setRate(-3);
    EXPECT_TRUE(engine.view().bypass);
    EXPECT_EQ(engine.view().stepsPerQuarter, 1.0);
    engine.setRate(99);
    EXPECT_FALSE(engine.view().bypass);
    EXPECT_EQ(engine.view().stepsPerQuarter, 32.0);
    engine.setShape(7);
    EXPECT_EQ(engine.view().shape, 2);
    engine.setShape(-1);
    EXPECT_EQ(engine.view().shape, 0);
    for (const auto& [given, kept] : {std::pair{2.0f, 1.0f}, {-0.5f, 0.0f}, {std::nanf(""), 0.0f}, {0.25f, 0.25f}}) {
        engine.setMix(given);
        engine.setAdjust(given);
        EXPECT_EQ(engine.view().mix, kept) << given;
        EXPECT_EQ(engine.view().adjust, kept) << given;
    }
}
