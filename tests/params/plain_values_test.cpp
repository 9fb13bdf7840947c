// Plain values (LV2 ports, CLAP and VST3 parameters) and normalised ones:
// the one map between them, in the precision each format carries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "params/parameter_ids.h"
#include "params/parameter_table.h"

namespace {

using namespace tessarel;

// Plain values are turned into normalised ones and back, and compared exactly, because the stored
// float must be the same whichever format delivered it. Out-of-range input is clamped and NaN
// becomes 0. Rate rounds to the nearest of 13 choices, so 6.5 gives 7 twelfths, while Link turns
// on strictly above 0.5. The float and double overloads agree on these cases, and differ just
// below a rounding boundary.
TEST(PlainValues, MapToTheNormalisedValueTheCoreStores)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int32_t index;
        float plain;
        float normalised;
    };
    const Case cases[] = {
        {kParamMix, 0.3f, 0.3f},        {kParamMix, -2.0f, 0.0f},        {kParamMix, 9.0f, 1.0f},
        {kParamMix, nan, 0.0f},         {kParamRate, 6.49f, 6 * 0.083333336f}, {kParamRate, 6.5f, 7 * 0.083333336f},
        {kParamRate, inf, 12 * 0.083333336f}, {kParamRate, -inf, 0.0f}, {kParamRate, nan, 0.0f},
        {kParamShape, 1.2f, 0.5f},      {kParamShape, 3.0f, 1.0f},       {kParamLink, 0.5f, 0.0f},
        {kParamLink, 0.51f, 1.0f},      {kParamFirstGate, 7.0f, 1.0f},   {kParamFirstTie + 31, nan, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalisedValueOf(c.index, c.plain), c.normalised) << c.index << " " << c.plain;
        EXPECT_EQ(normalisedValueOf(c.index, static_cast<double>(c.plain)), c.normalised) << c.index << " " << c.plain;
    }
}

TEST(PlainValues, RoundInThePrecisionTheyComeIn)
{
    // Just below one half: 0.49999997f + 0.5f rounds up to 1 in single
    // precision, not in double.
    const float justBelowHalf = std::nextafter(0.5f, 0.0f);
    // The float sum reaches 1, giving the first step, one twelfth; the double sum stays below 1
    // and gives choice 0.
    EXPECT_EQ(normalisedValueOf(kParamRate, justBelowHalf), 0.083333336f);
    EXPECT_EQ(normalisedValueOf(kParamRate, static_cast<double>(justBelowHalf)), 0.0f);
}

TEST(PlainValues, EveryChoiceComesBackFromItsPlainValue)
{
    for (int32_t index = 0; index < kNumParams; ++index) {
        const int32_t count = parameterInfo(index).choiceCount;
        // A parameter with a choice count of 0 skips this loop, so the round trip covers stepped
        // parameters.
        for (int32_t choice = 0; choice < count; ++choice) {
            const float normalised = valueOfChoice(index, choice);
            EXPECT_EQ(plainValueOf(index, normalised), static_cast<double>(choice)) << index;
            EXPECT_EQ(normalisedValueOf(index, plainValueOf(index, normalised)), normalised) << index;
        }
    }
}

} // namespace
