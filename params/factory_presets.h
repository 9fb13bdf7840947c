/*
 * Declares the constant table of factory programs, whose rows leave out the record's mix.
 */
#pragma once
#include <cstdint>

#include "params/gate_program.h"

namespace tessarel {

struct FactoryPreset {
    const char* name;
    float swing;
    float adjust;
    uint32_t gates;
    uint32_t ties;
    uint8_t flags;
};

extern const FactoryPreset kFactoryPresets[kNumPrograms];

} // namespace tessarel
