// The status line's font: which of the 256 cells carry a glyph, and that
// each glyph is crisp yellow on full transparency.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/artwork/png_decode.h"

namespace {

using artwork::Image;
using artwork::loadPicture;

bool hasGlyph(int code)
{
    return (code >= 33 && code <= 96 && code != '$') || code == 169;
}

TEST(StatusFont, GlyphsExactlyInTheirCells)
{
    const Image font = loadPicture(145);
    ASSERT_EQ(font.width, 192);
    ASSERT_EQ(font.height, 192);
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const int x0 = (code & 15) * 12, y0 = (code >> 4) * 12;
        int lit = 0;
        bool touchesEdge = false;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const auto& p = font.at(x0 + x, y0 + y);
                if (p.a == 0)
                    continue;
                ++lit;
                touchesEdge |= x == 0 || x == 11 || y == 0 || y == 11;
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

TEST(StatusFont, LettersShareOneHeight)
{
    const Image font = loadPicture(145);
    ASSERT_EQ(font.width, 192);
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
