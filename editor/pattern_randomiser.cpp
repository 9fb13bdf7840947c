/*
 * Draws two random words per press and shapes them into gate and tie masks, carrying the
 * generator's state from press to press.
 */
#include "editor/pattern_randomiser.h"

#include <bit>
#include <ctime>

namespace tessarel::editor {

RandomState seedRandomState(uint32_t seconds)
{
    return {seconds, seconds ^ 0x5A657270u};
}

RandomState seedRandomStateFromClock()
{
    // Only the low 32 bits of the seconds since 1970 count.
    const auto now = static_cast<unsigned long long>(std::time(nullptr));
    return seedRandomState(static_cast<uint32_t>(now & 0xFFFFFFFFull));
}

uint32_t nextRandom(RandomState& state)
{
    state.a = std::rotl(state.a, 16) + state.b;
    state.b = state.b + state.a;
    return state.a;
}

RandomPattern randomisePattern(RandomState& state)
{
    const uint32_t r1 = nextRandom(state);
    // Values 3 to 7, five of the eight, take the free pattern.
    const uint32_t selector = state.b % 8u;
    uint32_t pattern;
    switch (selector) {
    case 0:
        // The product copies the low four bits into all eight nibbles: 0x5 gives 0x55555555.
        pattern = (r1 & 0xFu) * 0x11111111u;
        break;
    case 1:
        pattern = (r1 & 0xFFu) * 0x01010101u;
        break;
    case 2:
        pattern = (r1 & 0xFFFFu) * 0x00010001u;
        break;
    default:
        pattern = r1;
        break;
    }
    if (pattern == 0u || pattern == 0xFFFFFFFFu)
        pattern = r1;
    const uint32_t r2 = nextRandom(state);
    // The AND with the pattern keeps ties on gated steps; r1 and r2 thin them out.
    return {pattern, pattern & r1 & r2};
}

} // namespace tessarel::editor
