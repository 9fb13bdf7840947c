#pragma once
// The status line's texts: a read-out of the control under the pointer,
// what a command button will do, or the product name with its version.
#include <cstddef>
#include <cstdint>

namespace tessarel::editor {

// The editor's buffer for composing a text (the line itself shows 15).
constexpr std::size_t kStatusTextSize = 130;

// What a text reads besides the tag and the value.
struct StatusInputs {
    int32_t pointerStep = 0; // step rows: the cell under the pointer, 0..15
    bool stepOn = false;     // step rows: that cell is on
    float tieSum = 0.0f;     // all-ties button: the 32 tie values added up
};

// Composes the text for `tag` and `value` into `out` (NUL-terminated,
// capacity at least 1).
void composeStatusText(char* out, std::size_t capacity, int32_t tag, float value, const StatusInputs& inputs);

} // namespace tessarel::editor
