#pragma once
// A 5 x 7 pixel bitmap font for printable ASCII, with two rows below the
// baseline for descenders, for the plot's labels.
#include <cstdint>

namespace tessarel::render {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 9; // 7 above the baseline, 2 below
constexpr int kCapHeight = 7;

// kGlyphHeight rows, bit 4 the leftmost pixel; characters outside 32..126 give '?'.
const uint8_t* glyphOf(char c);

} // namespace tessarel::render
