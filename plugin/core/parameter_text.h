#pragma once
// Display texts of parameter values, for any value rather than only the
// current one (a host's value-to-text request), and reading them back.
// The texts are the ones VST 2.4 hosts show: at most 8 characters.
#include <cstdint>

namespace tessarel {

constexpr int kParameterTextSize = 9; // 8 characters and the terminator

// The display text of normalised value `value` of parameter `index`; an
// index out of range writes nothing.
void formatParameterValue(int32_t index, float value, char* text);

// A display text read back (surrounding blanks and a trailing "%" allowed,
// choice names in any case, a choice also by its number): the normalised
// value, or false when the text names no value of the parameter.
bool parseParameterValue(int32_t index, const char* text, float& value);

} // namespace tessarel
