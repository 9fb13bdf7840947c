#pragma once
// A step pattern as text, the form users copy between instances and tools:
//
//   Tessarel pattern
//   gates x...x...x.x.x...x...x...x.x.x...
//   ties  ................................
//
// 32 characters per row, step 1 first. Reading takes x, X, 1 as on and
// ., -, 0 as off, ignores spaces, tabs and line ends, and fills both halves
// from a row of 16 characters.
#include <optional>
#include <string>
#include <string_view>

#include "editor/step_pattern.h"

namespace tessarel::editor {

// The three lines, each ended by a line feed.
std::string writePatternText(StepPattern pattern);

// Nothing when the text is not a pattern: a missing or different first
// line, a missing row, a row of another length or with another character,
// or anything after the ties row.
std::optional<StepPattern> readPatternText(std::string_view text);

} // namespace tessarel::editor
