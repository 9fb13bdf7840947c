// Swing split and the step tables as setParameter leaves them.
#include <gtest/gtest.h>

#include <memory>

#include "engine/step_tables.h"
#include "plugin/tessarel.h"

using tessarel::Tessarel;
using namespace tessarel::engine;

namespace {

constexpr double kOdd = 2.0 - 1.01; // the odd step at neutral swing

intptr_t VSTCALLBACK quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct StepTablesTest : ::testing::Test {
    std::unique_ptr<Tessarel> effect = std::make_unique<Tessarel>(quietHost);
    const GateParams& params() const { return effect->gateParams(); }
    double scale(int s) const { return params().tables.stepScale[s].load(); }
    double offset(int s) const { return params().tables.stepOffset[s].load(); }

    // Linked or stereo, FILL or STRETCH, neutral swing, the given bits.
    void pattern(bool linked, bool stretch, uint32_t gates, uint32_t ties)
    {
        effect->setParameter(5, linked ? 1.0f : 0.0f);
        effect->setParameter(6, stretch ? 1.0f : 0.0f);
        effect->setParameter(2, 0.5f);
        for (int s = 0; s < 32; ++s) {
            effect->setParameter(7 + s, (gates >> s) & 1u ? 1.0f : 0.0f);
            effect->setParameter(39 + s, (ties >> s) & 1u ? 1.0f : 0.0f);
        }
    }
    void expectPlain(int s) const
    {
        EXPECT_EQ(scale(s), s % 2 == 0 ? 1.0 / 1.01 : 1.0 / (2.0 - 1.01)) << s;
        EXPECT_EQ(offset(s), 0.0) << s;
    }
};

} // namespace

TEST_F(StepTablesTest, SwingSplitOfSwingSettings)
{
    const std::pair<float, double> cases[] = {
        {0.0f, 0.030000000000000027}, {0.25f, 0.765}, {0.5f, 1.01}, {0.75f, 1.255}, {1.0f, 1.99}};
    for (const auto& [v, split] : cases) {
        effect->setParameter(2, v);
        EXPECT_EQ(params().swingSplit.load(), split) << v;
        effect->setParameter(6, 0.0f);
        EXPECT_EQ(scale(0), 1.0 / split);
        EXPECT_EQ(scale(1), 1.0 / (2.0 - split));
    }
}

TEST_F(StepTablesTest, StretchedRunOfThreeSteps)
{
    pattern(true, true, 0xFFFFFFFFu, 0b11100u);
    for (int s = 2; s <= 4; ++s)
        EXPECT_EQ(scale(s), 0.33222591362126247) << s;
    EXPECT_EQ(offset(2), 0.0);
    EXPECT_EQ(offset(3), 0.3355481727574751);
    EXPECT_EQ(offset(4), 0.6644518272425249);
    for (int s : {0, 1, 5, 6, 31})
        expectPlain(s);
    pattern(true, false, 0xFFFFFFFFu, 0b11100u); // FILL: plain
    for (int s = 0; s < 32; ++s)
        expectPlain(s);
}

TEST_F(StepTablesTest, RunsStopAtTheChannelBoundaryInStereo)
{
    const uint32_t bits = (1u << 14) | (1u << 15) | (1u << 16) | (1u << 17);
    pattern(false, true, 0xFFFFFFFFu, bits);
    EXPECT_EQ(scale(14), 1.0 / 2.0);
    EXPECT_EQ(offset(16), 0.0);
    EXPECT_EQ(scale(16), 1.0 / 2.0);
    EXPECT_EQ(offset(17), 1.01 * 0.5);
    pattern(true, true, 0xFFFFFFFFu, bits);
    const double run = ((1.01 + kOdd) + 1.01) + kOdd;
    EXPECT_EQ(scale(14), 1.0 / run);
    EXPECT_EQ(offset(16), (1.01 + kOdd) * (1.0 / run));
    EXPECT_EQ(offset(17), ((1.01 + kOdd) + 1.01) * (1.0 / run));
}

TEST_F(StepTablesTest, TieOnClosedStepSplitsRuns)
{
    pattern(true, true, ~(1u << 3), 0b1111110u);
    EXPECT_EQ(scale(1), 1.0 / 2.0); // run 1..2
    EXPECT_EQ(offset(2), kOdd * 0.5);
    expectPlain(3);
    EXPECT_EQ(scale(4), 1.0 / ((1.01 + kOdd) + 1.01)); // run 4..6
}

TEST_F(StepTablesTest, WholePatternTied)
{
    pattern(true, true, 0xFFFFFFFFu, 0xFFFFFFFFu);
    for (int s = 0; s < 32; ++s)
        EXPECT_EQ(scale(s), 0.03125) << s;
    pattern(false, true, 0xFFFFFFFFu, 0xFFFFFFFFu);
    for (int s = 0; s < 32; ++s)
        EXPECT_EQ(scale(s), 1.0 / 16.0) << s;
    EXPECT_EQ(offset(16), 0.0);
}
