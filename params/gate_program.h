#pragma once
// One program: the 48-byte record that is also the unit of the chunk formats.
// Little-endian, no gaps; the layout is what hosts store in their projects.
#include <cstddef>
#include <cstdint>

namespace tessarel {

constexpr int kNameSize = 25;        // 24 characters and the terminator
constexpr int kMaxNameLength = 24;

struct GateProgram {
    float mix;
    float swing;
    float adjust;
    uint32_t gates;
    uint32_t ties;
    uint8_t flags; // bits 0-2 rate/2, bit 3 triplet, bits 4-5 shape, bit 6 Link, bit 7 TiedMode
    uint8_t reserved[2];
    char name[kNameSize];
};

static_assert(sizeof(GateProgram) == 48);
static_assert(offsetof(GateProgram, mix) == 0);
static_assert(offsetof(GateProgram, swing) == 4);
static_assert(offsetof(GateProgram, adjust) == 8);
static_assert(offsetof(GateProgram, gates) == 12);
static_assert(offsetof(GateProgram, ties) == 16);
static_assert(offsetof(GateProgram, flags) == 20);
static_assert(offsetof(GateProgram, name) == 23);

constexpr int kNumPrograms = 60;
constexpr int kShortBankPrograms = 50;

struct ProgramBank {
    GateProgram programs[kNumPrograms];
};

static_assert(sizeof(ProgramBank) == 2880);

// The record every program holds before the factory presets: "Init".
GateProgram defaultProgram();

// The normalised value of parameter `index` (0..70) as `program` stores it:
// the fractions as stored, Rate and Shape as their choice values (a foreign
// flag byte may name rates 13 to 15, read back as stored), switches and
// step bits 0 or 1.
float parameterValueOf(const GateProgram& program, int32_t index);

// The 60 factory programs, as every new instance starts with them.
const ProgramBank& factoryBank();

} // namespace tessarel
