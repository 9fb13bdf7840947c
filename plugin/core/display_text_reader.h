#pragma once
// A parameter's display text read back into a value (a host's
// text-to-value request): the texts of parameterDisplayText, with blanks
// around them and a trailing "%" allowed, choice names in any case, and a
// choice also by its number.
#include <cstdint>

namespace tessarel {

// The normalised value the text names, or false when it names none.
bool parseParameterValue(int32_t index, const char* text, float& value);

} // namespace tessarel
