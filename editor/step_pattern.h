#pragma once
// The gate and tie bits of the 32 steps, as the editor's pattern commands,
// the pattern text and the program record hold them (bit i: step i + 1).
#include <cstdint>

namespace tessarel::editor {

struct StepPattern {
    uint32_t gates = 0;
    uint32_t ties = 0;
    bool operator==(const StepPattern&) const = default;
};

} // namespace tessarel::editor
