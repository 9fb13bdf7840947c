#pragma once
// Controller-to-parameter bindings: one signed byte per MIDI controller
// number. 31 = unassigned, 32 + p = bound to parameter p; anything outside
// 32..102 counts as unassigned.
#include <atomic>
#include <cstdint>

namespace tessarel {

constexpr int kNumControllers = 128;
constexpr int8_t kUnassigned = 31;
constexpr int8_t kBoundBase = 32;
constexpr int kPreservedBlockSize = 147;

struct MidiLearnMap {
    std::atomic<int8_t> entries[kNumControllers];
};

} // namespace tessarel
