#pragma once
// The pattern randomiser: a two-word generator and the gate and tie
// patterns one randomise press draws from it.
#include <cstdint>

namespace tessarel::editor {

struct RandomState {
    uint32_t a = 0;
    uint32_t b = 0;
    bool operator==(const RandomState&) const = default;
};

// a = the calendar time's low 32 bits, b = a XOR 0x5A657270.
RandomState seedRandomState(uint32_t seconds);
RandomState seedRandomStateFromClock();

// Advances the state and answers the new first word.
uint32_t nextRandom(RandomState& state);

struct RandomPattern {
    uint32_t gates = 0; // bit i: gate of step i + 1
    uint32_t ties = 0;  // only on steps whose gate is on
};

// One randomise: draws twice. A selector from the second word picks a
// repeated 4-, 8- or 16-step motif or a free 32-step pattern; an all-off
// or all-on motif falls back to the free pattern.
RandomPattern randomisePattern(RandomState& state);

} // namespace tessarel::editor
