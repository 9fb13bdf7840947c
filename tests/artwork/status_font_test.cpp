// The status line's font: which of the 256 cells carry a glyph, and that
// each glyph is crisp yellow on full transparency.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/artwork/png_decode.h"

namespace {

using artwork::Image;
using artwork::kScales;
using artwork::loadPicture;
using artwork::Scale;

bool hasGlyph(int code)
{
    return (code >= 33 && code <= 96 && code != '$') || code == 169;
}

TEST(StatusFont, GlyphsExactlyInTheirCells)
{
    for (const Scale scale : kScales) {
        const Image font = loadPicture(145, scale);
        const int cell = scale.px(12);
        ASSERT_EQ(font.width, 16 * cell);
        ASSERT_EQ(font.height, 16 * cell);
        for (int code = 0; code < 256; ++code) {
            SCOPED_TRACE(::testing::Message() << code << " at scale " << scale.factor());
            const int x0 = (code & 15) * cell, y0 = (code >> 4) * cell;
            int lit = 0;
            bool touchesEdge = false;
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    const auto& p = font.at(x0 + x, y0 + y);
                    if (p.a == 0)
                        continue;
                    ++lit;
                    touchesEdge |= x == 0 || x == cell - 1 || y == 0 || y == cell - 1;
                    // No antialiased fringe: every visible pixel is the full colour.
                    EXPECT_EQ(p.a, 255);
                    EXPECT_EQ(p.r, 250);
                    EXPECT_EQ(p.g, 225);
                    EXPECT_EQ(p.b, 0);
                }
            if (hasGlyph(code)) {
                EXPECT_GE(lit, 4);
                EXPECT_FALSE(touchesEdge) << "glyphs keep a clear pixel round their cell";
            } else {
                EXPECT_EQ(lit, 0);
            }
        }
    }
}

// The font for a larger scale draws each glyph pixel as the block of device
// pixels of its window pixel: the same glyphs, as solid at every size (a
// two-pixel stroke is 3 pixels at 1.5 and 4 at 2, never a blurred edge).
TEST(StatusFont, LargerScalesDrawEachGlyphPixelAsOneBlock)
{
    const Image one = loadPicture(145);
    ASSERT_EQ(one.width, 192);
    for (const Scale scale : {kScales[1], kScales[2]}) {
        SCOPED_TRACE(scale.factor());
        const Image font = loadPicture(145, scale);
        ASSERT_EQ(font.width, scale.px(192));
        int mismatches = 0;
        for (int y = 0; y < font.height; ++y)
            for (int x = 0; x < font.width; ++x) {
                // The window pixel that device pixel (x, y) belongs to.
                const int lx = x * 2 / (2 + scale.step), ly = y * 2 / (2 + scale.step);
                mismatches += (font.at(x, y).a != 0) != (one.at(lx, ly).a != 0);
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(StatusFont, LettersShareOneHeight)
{
    const Image font = loadPicture(145);
    ASSERT_EQ(font.width, 192);
    // (at the larger scales this follows from the block test above)
    int top = -1, bottom = -1;
    for (int code = 'A'; code <= 'Z'; ++code) {
        const int x0 = (code & 15) * 12, y0 = (code >> 4) * 12;
        int t = 12, b = -1;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                if (font.at(x0 + x, y0 + y).a != 0) {
                    t = std::min(t, y);
                    b = std::max(b, y);
                }
        if (top < 0) {
            top = t;
            bottom = b;
        }
        EXPECT_EQ(t, top) << char(code);
        EXPECT_EQ(b, bottom) << char(code);
    }
}

} // namespace
