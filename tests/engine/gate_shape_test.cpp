// Step codes and target gains of the three shapes, at their limits.
#include <gtest/gtest.h>

#include "engine/gate_shape.h"

using namespace tessarel::engine;

TEST(GateShape, StepCodes)
{
    struct Case {
        uint32_t gates, ties;
        int32_t fillTies, shapeShift, bypassBits, expected;
    };
    // Each expected code is (gate + tie) << shapeShift with bypassBits or-ed in, where a tie
    // counts only if fillTies is 1: gate and tie at shift 4 give 2 << 4 = 32, and a lone gate with
    // bypass gives 16 | 32 = 48.
    const Case cases[] = {
        {0, 0, 1, 0, 0, 0},  {1, 0, 1, 0, 0, 1},  {1, 1, 1, 0, 0, 2},  {1, 1, 0, 0, 0, 1},
        {1, 0, 1, 2, 0, 4},  {1, 1, 1, 2, 0, 8},  {1, 0, 1, 4, 0, 16}, {1, 1, 1, 4, 0, 32},
        {0, 1, 1, 4, 0, 0}, // a tie without its gate does nothing
        {0, 0, 1, 2, 32, 32}, {1, 0, 1, 0, 32, 33}, {1, 0, 1, 4, 32, 48},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepCode(c.gates, c.ties, 0, c.fillTies, c.shapeShift, c.bypassBits), c.expected)
            << c.gates << " " << c.ties << " " << c.shapeShift << " " << c.bypassBits;
    // Step 31 reads the top bit of both masks; the result must still be (1 + 1) << 2 = 8, with no
    // sign bit leaking in.
    EXPECT_EQ(stepCode(1u << 31, 1u << 31, 31, 1, 2, 0), 8);
}

TEST(GateShape, TargetGains)
{
    struct Case {
        int32_t code;
        double p, a, expected;
    };
    // The comparison is exact, so some expected values are spelt out as the operations that
    // produce them: 1.0 - 0.9 is not quite 0.1 in a double. A position p equal to a already closes
    // the gate shape, so a = 0 keeps it shut even at p = 0.
    const Case cases[] = {
        {kCodeClosed, 0.3, 0.5, 0.0},
        {kCodeGate, 0.49, 0.5, 1.0},  {kCodeGate, 0.5, 0.5, 0.0},   {kCodeGate, 0.0, 0.0, 0.0},
        {kCodeGate, 0.999, 1.0, 1.0},
        {kCodeRamp, 0.25, 0.5, 0.5},  {kCodeRamp, 0.5, 0.5, 1.0},   {kCodeRamp, 0.75, 0.5, 0.5},
        {kCodeRamp, 0.25, 0.0, 0.75}, {kCodeRamp, 0.25, 1.0, 0.25}, {kCodeRamp, 0.25, 0.99, 0.25},
        {kCodeRamp, 0.005, 0.01, 0.5}, // at 0.01 already the triangle
        {kCodeRamp, 0.25, 0.009, 0.75},
        {kCodeTrapez, 0.1, 0.5, 0.4}, {kCodeTrapez, 0.3, 0.5, 1.0}, {kCodeTrapez, 0.9, 0.5, (1.0 - 0.9) * (2.0 / 0.5)},
        {kCodeTrapez, 0.5, 1.0, 1.0}, {kCodeTrapez, 0.25, 1.0, 0.5},
        {kCodeTrapez, 0.0, 0.01, 1.0}, {kCodeTrapez, 0.0, 0.005, 1.0}, {kCodeTrapez, 0.001, 0.0101, 0.001 * (2.0 / 0.0101)},
        {2, 0.9, 0.1, 1.0}, {8, 0.9, 0.1, 1.0}, {32, 0.0, 0.5, 1.0}, {33, 0.9, 0.1, 1.0}, {48, 0.0, 1.0, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(targetGain(c.code, c.p, c.a), c.expected) << "code " << c.code << " p " << c.p << " a " << c.a;
}
