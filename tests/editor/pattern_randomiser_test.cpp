// The pattern randomiser: seeding, the generator, and the patterns one
// randomise press draws.
#include <gtest/gtest.h>

#include <bit>
#include <ctime>

#include "editor/pattern_randomiser.h"

using tessarel::editor::nextRandom;
using tessarel::editor::randomisePattern;
using tessarel::editor::RandomState;
using tessarel::editor::seedRandomState;

namespace {

// The state whose next draw yields `r1` with `bAfter` as the new second word
// (the generator run backwards).
RandomState stateGiving(uint32_t r1, uint32_t bAfter)
{
    const uint32_t b = bAfter - r1;
    return {std::rotr(r1 - b, 16), b};
}

TEST(RandomSeed, SecondWordIsFirstXorConstant)
{
    EXPECT_EQ(seedRandomState(0), (RandomState{0, 0x5A657270u}));
    EXPECT_EQ(seedRandomState(0x12345678u), (RandomState{0x12345678u, 0x12345678u ^ 0x5A657270u}));
}

TEST(RandomSeed, ClockSeedIsTheCalendarSecondsLow32Bits)
{
    const auto before = static_cast<uint32_t>(static_cast<unsigned long long>(std::time(nullptr)));
    const RandomState s = tessarel::editor::seedRandomStateFromClock();
    const auto after = static_cast<uint32_t>(static_cast<unsigned long long>(std::time(nullptr)));
    EXPECT_GE(s.a, before);
    EXPECT_LE(s.a, after);
    EXPECT_EQ(s.b, s.a ^ 0x5A657270u);
}

TEST(NextRandom, RotatesAddsAndFeedsBack)
{
    struct Case {
        RandomState before;
        uint32_t result;
        RandomState after;
    };
    const Case cases[] = {
        {{1u, 0x5A657271u}, 0x5A667271u, {0x5A667271u, 0xB4CBE4E2u}},
        {{0x12345678u, 0u}, 0x56781234u, {0x56781234u, 0x56781234u}},
        // Both sums wrap around 2^32.
        {{0xFFFF0000u, 0xFFFFFFFFu}, 0x0000FFFEu, {0x0000FFFEu, 0x0000FFFDu}},
    };
    for (const Case& c : cases) {
        RandomState s = c.before;
        EXPECT_EQ(nextRandom(s), c.result);
        EXPECT_EQ(s, c.after);
    }
}

TEST(NextRandom, BackwardsHelperIsExact)
{
    RandomState s = stateGiving(0xCAFEF00Du, 0x13572468u);
    EXPECT_EQ(nextRandom(s), 0xCAFEF00Du);
    EXPECT_EQ(s.b, 0x13572468u);
}

TEST(RandomisePattern, SelectorPicksMotifOrFreePattern)
{
    struct Case {
        uint32_t r1;
        uint32_t selector; // the second word after the first draw, mod 8
        uint32_t gates;
    };
    const Case cases[] = {
        {0x9ABCDEF5u, 0, 0x55555555u}, // 4-step motif: gates 1, 3, 5, ... 31
        {0x9ABCDE3Cu, 1, 0x3C3C3C3Cu}, // 8-step motif
        {0x9ABC1234u, 2, 0x12341234u}, // 16-step motif
        {0x9ABCDEF5u, 3, 0x9ABCDEF5u},
        {0x9ABCDEF5u, 4, 0x9ABCDEF5u},
        {0x9ABCDEF5u, 5, 0x9ABCDEF5u},
        {0x9ABCDEF5u, 6, 0x9ABCDEF5u},
        {0x9ABCDEF5u, 7, 0x9ABCDEF5u},
        {0x12345600u, 1, 0x12345600u}, // motif all off: r1 itself
        {0x1234567Fu, 0, 0x1234567Fu}, // motif 0xF repeated is all on: r1 itself
        {0x1234FFFFu, 2, 0x1234FFFFu},
        {0x00000000u, 3, 0x00000000u}, // a free pattern of 0 stays 0 (r1 is 0)
    };
    for (const Case& c : cases) {
        const uint32_t bAfter = 0x0BADC0D8u + c.selector; // 0x...D8 is 0 mod 8
        RandomState s = stateGiving(c.r1, bAfter);
        const uint32_t r2 = std::rotl(c.r1, 16) + bAfter; // the second draw, by hand
        const auto pattern = randomisePattern(s);
        EXPECT_EQ(pattern.gates, c.gates) << std::hex << c.r1 << " k " << c.selector;
        EXPECT_EQ(pattern.ties, c.gates & c.r1 & r2) << std::hex << c.r1 << " k " << c.selector;
        EXPECT_EQ(pattern.ties & ~pattern.gates, 0u);
        EXPECT_EQ(s.a, r2); // two draws per press
    }
}

} // namespace
