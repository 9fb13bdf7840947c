// The pattern commands on gate and tie bits: a table of cases per command
// family, Euclid against known rhythms, the random densities.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "editor/pattern_commands.h"

using namespace tessarel::editor;

namespace {

// "x..x" (step 1 first) as bits; a 16-character text is the lower half.
uint32_t bits(const std::string& steps)
{
    // The first character becomes bit 0, so "xx..x" gives 0x13. Characters other than x count as
    // off. A text may have at most 32 characters, since shifting a 32-bit value by 32 or more is
    // undefined.
    uint32_t v = 0;
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i] == 'x')
            v |= 1u << i;
    return v;
}

constexpr uint32_t kFirstStep = 1u;
constexpr uint32_t kLastStep = 1u << 31;

struct CommandCase {
    const char* name;
    StepPattern (*command)(StepPattern, PatternSpan);
    PatternSpan span;
    StepPattern in;
    StepPattern out;
};

// Step 1 is bit 0, so rotating left moves bits down. In the first case gates 0x3 become
// 0x80000001: bit 1 goes to bit 0, and bit 0 wraps to bit 31. With one half as the span the other
// half stays, as 0x00010001 to 0x00018000 shows. In the upper-half inversion steps 17 to 20 go off
// and take the tie on step 17 with them, while the lower ties 0x3 remain.
const CommandCase kCommandCases[] = {
    // Rotate: step 1 wraps to the end of its span, ties move with steps.
    {"left whole", rotateLeft, PatternSpan::Whole, {kFirstStep | 2u, 2u}, {kLastStep | 1u, 1u}},
    {"right whole", rotateRight, PatternSpan::Whole, {kLastStep | 1u, kLastStep}, {1u | 2u, 1u}},
    {"left each half", rotateLeft, PatternSpan::EachHalf, {0x00010001u, 0x00010000u}, {0x80008000u, 0x80000000u}},
    {"right each half", rotateRight, PatternSpan::EachHalf, {0x80008000u, 0x00008000u}, {0x00010001u, 0x00000001u}},
    {"left lower only", rotateLeft, PatternSpan::LowerHalf, {0x00010001u, 0}, {0x00018000u, 0}},
    {"right upper only", rotateRight, PatternSpan::UpperHalf, {0x80008000u, 0}, {0x00018000u, 0}},
    // Reverse: ties stay on their steps.
    {"reverse whole", reversed, PatternSpan::Whole, {bits("xx..x"), bits("x")}, {kLastStep | (1u << 30) | (1u << 27), kLastStep}},
    {"reverse each half", reversed, PatternSpan::EachHalf, {0x00020001u, 0x00000001u}, {0x40008000u, 0x00008000u}},
    {"reverse upper only", reversed, PatternSpan::UpperHalf, {0x00010001u, 0}, {0x80000001u, 0}},
    // Invert: a gate switched off loses its tie.
    {"invert whole", invertedGates, PatternSpan::Whole, {0x0000000Fu, 0x00000003u}, {0xFFFFFFF0u, 0}},
    {"invert keeps other ties", invertedGates, PatternSpan::UpperHalf, {0x000F0003u, 0x00010003u}, {0xFFF00003u, 0x00000003u}},
    {"invert each half", invertedGates, PatternSpan::EachHalf, {0xFFFFFFFFu, 0xFFu}, {0, 0}},
};

TEST(PatternCommands, TableOfCases)
{
    for (const CommandCase& c : kCommandCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.command(c.in, c.span), c.out);
    }
}

TEST(PatternCommands, RotationsAndReverseUndoThemselves)
{
    const StepPattern p{0x9ABC1234u, 0x12340004u};
    for (PatternSpan span : {PatternSpan::Whole, PatternSpan::EachHalf, PatternSpan::LowerHalf, PatternSpan::UpperHalf}) {
        EXPECT_EQ(rotateRight(rotateLeft(p, span), span), p);
        EXPECT_EQ(reversed(reversed(p, span), span), p);
    }
    // Thirty-two single rotations over the whole span carry each step once round, so the pattern
    // is back at its start.
    StepPattern r = p;
    for (int i = 0; i < 32; ++i)
        r = rotateLeft(r, PatternSpan::Whole);
    EXPECT_EQ(r, p);
}

TEST(PatternCommands, HalvesCopyAndSwapWithTheirTies)
{
    // The upper half has gates 0xAAAA and ties 0x0002, the lower 0x0005 and 0x0004. The four
    // numbers differ, so a result shows which half each part came from.
    const StepPattern p{0xAAAA0005u, 0x00020004u};
    EXPECT_EQ(copyLowerToUpper(p), (StepPattern{0x00050005u, 0x00040004u}));
    EXPECT_EQ(copyUpperToLower(p), (StepPattern{0xAAAAAAAAu, 0x00020002u}));
    EXPECT_EQ(swapHalves(p), (StepPattern{0x0005AAAAu, 0x00040002u}));
}

struct EuclidCase {
    PatternSpan span;
    int pulses;
    const char* steps; // the span's steps, step 1 first
};

// With n steps and k pulses, pulse i falls on i * n / k rounded up, both counted from 0. Five in
// 16 gives 0, 3.2, 6.4, 9.6 and 12.8, hence cells 0, 4, 7, 10 and 13. A count above the span's
// length fills the span, as 40 does.
const EuclidCase kEuclidCases[] = {
    {PatternSpan::Whole, 8, "x...x...x...x...x...x...x...x..."},
    {PatternSpan::Whole, 1, "x..............................."},
    {PatternSpan::Whole, 0, "................................"},
    {PatternSpan::Whole, 32, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    {PatternSpan::Whole, 40, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    {PatternSpan::Whole, 12, "x..x..x.x..x..x.x..x..x.x..x..x."},
    {PatternSpan::LowerHalf, 4, "x...x...x...x..."},
    {PatternSpan::LowerHalf, 5, "x...x..x..x..x.."},
    {PatternSpan::LowerHalf, 3, "x.....x....x...."},
    {PatternSpan::LowerHalf, 16, "xxxxxxxxxxxxxxxx"},
};

TEST(EuclideanFill, KnownRhythmsAndTiesCleared)
{
    const StepPattern start{0x0F0F0F0Fu, 0x0F0F0F0Fu};
    for (const EuclidCase& c : kEuclidCases) {
        SCOPED_TRACE(std::string(c.steps) + " k=" + std::to_string(c.pulses));
        const StepPattern p = euclideanFill(start, c.span, c.pulses);
        if (c.span == PatternSpan::Whole) {
            EXPECT_EQ(p, (StepPattern{bits(c.steps), 0}));
        } else {
            // The lower half filled, the upper half and its ties kept.
            EXPECT_EQ(p, (StepPattern{0x0F0F0000u | bits(c.steps), 0x0F0F0000u}));
            // Multiplying by 0x00010001 repeats a 16-bit value in both halves: 0x1111 becomes
            // 0x11111111. The pulse count is per half.
            EXPECT_EQ(euclideanFill(start, PatternSpan::EachHalf, c.pulses),
                      (StepPattern{bits(c.steps) * 0x00010001u, 0}));
        }
    }
    EXPECT_EQ(spanSteps(PatternSpan::Whole), 32);
    EXPECT_EQ(spanSteps(PatternSpan::UpperHalf), 16);
}

TEST(RandomDensity, ExactCountsWithTheDownbeatsAndNoTies)
{
    // The fixed seed repeats the same draws in each run, so the outcome does not change by chance.
    RandomState state = seedRandomState(12345);
    for (int draw = 0; draw < 200; ++draw) {
        for (int on : {8, 16, 24}) {
            const StepPattern p = randomWithDensity(state, on);
            EXPECT_EQ(std::popcount(p.gates), on);
            // The mask is steps 1, 5, 9 and so on up to 29. These eight are on in each draw, which
            // leaves 24 steps to chance; at a count of 8 there is nothing left to draw.
            EXPECT_EQ(p.gates & 0x11111111u, 0x11111111u);
            EXPECT_EQ(p.ties, 0u);
        }
    }
    // Out-of-range requests are clamped, and the draws really vary.
    EXPECT_EQ(randomWithDensity(state, 0).gates, 0x11111111u);
    EXPECT_EQ(randomWithDensity(state, 99).gates, 0xFFFFFFFFu);
    RandomState a = seedRandomState(1), b = seedRandomState(2);
    EXPECT_NE(randomWithDensity(a, 16), randomWithDensity(b, 16));
    // Every free step is reachable: over many draws each one turns up.
    uint32_t seen = 0;
    // With nine gates, one free step joins the eight fixed ones, so a draw adds at most one new
    // step to seen.
    for (int draw = 0; draw < 200; ++draw)
        seen |= randomWithDensity(state, 9).gates;
    EXPECT_EQ(seen, 0xFFFFFFFFu);
}

TEST(PatternCommands, ClearTies)
{
    EXPECT_EQ(clearedTies({0x1234u, 0x0234u}), (StepPattern{0x1234u, 0}));
}

} // namespace
