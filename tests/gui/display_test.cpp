// CDisplay: glyphs pasted from a 16 x 16 font grid at a fixed pitch.
#include <gtest/gtest.h>

#include <cstring>

#include "controls/display.h"
#include "gui_test_support.h"

using namespace guitest;

namespace {
// A 192 x 192 font: the cell of code c is filled with colour 0xFF0000 | c,
// except the empty cells (space, lower case, '$'), which are transparent.
bool emptyCell(int32_t code)
{
    return code == ' ' || code == '$' || (code >= 'a' && code <= 'z') || code < 33;
}
CBitmap* font()
{
    return makeBitmap(192, 192, [](int32_t x, int32_t y) {
        // Cells are 12 x 12 and 16 to a row. 'A' is 65, so it fills column 1 of row 4, x 12..23
        // and y 48..59, and its colour carries 65 in the low byte.
        const int32_t code = (y / 12) * 16 + x / 12;
        return emptyCell(code) ? 0u : 0xFFFF0000u | static_cast<uint32_t>(code);
    });
}

struct DisplayFixture : ::testing::Test {
    FrameFixture f;
    BitmapRef glyphs{font()};
    BitmapRef back{solidBitmap(720, 90, 0xFF102030u)};
    CDisplay* display = nullptr;
    void SetUp() override
    {
        // The backdrop's red byte is 0x10 while every filled glyph has 0xFF there, so codeAt can
        // tell the two apart.
        f.frame->setBackground(back);
        display = new CDisplay(CRect(220, 40, 467, 52), nullptr, 1000, glyphs, 18);
        f.frame->addView(display);
        f.frame->idle();
    }
    // The code drawn at character position n (0xFFFF: background only).
    uint32_t codeAt(int n, int dx = 6) const
    {
        const uint32_t p = gt::pixel(*f.frame, 220 + 18 * n + dx, 46);
        if (p == 0x102030u)
            return 0xFFFF;
        // A colour that is neither glyph nor background gives 0xEEEE, which no character code can
        // equal, so a wrongly blended pixel fails the comparison.
        return (p >> 16) == 0xFF ? (p & 0xFF) : 0xEEEE;
    }
};
} // namespace

TEST_F(DisplayFixture, GlyphSizeComesFromTheFontWidth)
{
    // 192 pixels over 16 columns give 12. The pitch is independent of that and comes from the
    // constructor's last argument.
    EXPECT_EQ(display->getGlyphSize(), 12);
    EXPECT_EQ(display->getAdvance(), 18);
    EXPECT_STREQ(display->getText(), "");
}

TEST_F(DisplayFixture, EmptyTextShowsOnlyTheBackground)
{
    display->setText("");
    f.frame->idle();
    for (int n = 0; n < 15; ++n)
        EXPECT_EQ(codeAt(n), 0xFFFFu) << n;
}

TEST_F(DisplayFixture, CharactersSitOnePitchApartWithGapsBetweenCells)
{
    display->setText("MIDI LEARN:OFF"); // 14 characters: 13 * 18 + 12 = 246 pixels
    f.frame->idle();
    const char* text = "MIDI LEARN:OFF";
    for (int n = 0; n < 14; ++n) {
        const auto c = static_cast<unsigned char>(text[n]);
        EXPECT_EQ(codeAt(n), c == ' ' ? 0xFFFFu : c) << n;
        // Columns 0 and 11 are the first and last of a glyph and 13 lies in the gap 12..17, so a
        // glyph that is shifted or too wide is noticed.
        EXPECT_EQ(codeAt(n, 0), c == ' ' ? 0xFFFFu : c);
        EXPECT_EQ(codeAt(n, 11), c == ' ' ? 0xFFFFu : c);
        EXPECT_EQ(codeAt(n, 13), 0xFFFFu) << "gap after " << n; // 6 empty pixels
    }
    EXPECT_EQ(gt::pixel(*f.frame, 220 + 13 * 18 + 11, 46), 0xFF0000u | 'F'); // x 465, inside 467
    EXPECT_EQ(gt::pixel(*f.frame, 226, 39), 0x102030u); // above the line
}

TEST_F(DisplayFixture, TextIsCutToFifteenCharactersAndTheFifteenthLiesBeyondTheEdge)
{
    display->setText("ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(display->getText(), "ABCDEFGHIJKLMNO");
    f.frame->idle();
    EXPECT_EQ(codeAt(14), static_cast<uint32_t>('O')); // x 472..483, past the right edge 467
    EXPECT_EQ(codeAt(15), 0xFFFFu);
    // A shorter text afterwards clears the area the long one reached.
    display->setText("AB");
    f.frame->idle();
    // The redraw has to restore the background as far as the old text reached. Clearing just the
    // view rectangle, which ends at 467, would leave the 'O' standing.
    EXPECT_EQ(codeAt(14), 0xFFFFu);
    EXPECT_EQ(codeAt(2), 0xFFFFu);
}

TEST_F(DisplayFixture, EmptyGlyphsStillAdvanceOnePitch)
{
    display->setText("A b$C");
    f.frame->idle();
    // The space, 'b' and '$' have transparent cells, yet 'C' must still be at position 4, x 292.
    const uint32_t expected[] = {'A', 0xFFFF, 0xFFFF, 0xFFFF, 'C'};
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(codeAt(n), expected[n]) << n;
}

TEST_F(DisplayFixture, CodesAbove127ComeFromTheirGridCell)
{
    // Where char is signed, 169 is stored as -87, so the display has to read it as unsigned to
    // find cell 10 * 16 + 9.
    const char text[] = {static_cast<char>(169), 'A', 0};
    display->setText(text);
    f.frame->idle();
    EXPECT_EQ(codeAt(0), 169u); // row 10, column 9
    EXPECT_EQ(codeAt(1), static_cast<uint32_t>('A'));
}

TEST_F(DisplayFixture, EverySetTextMarksDirty)
{
    display->setText("SAME");
    EXPECT_TRUE(display->isDirty());
    f.frame->idle();
    EXPECT_FALSE(display->isDirty());
    // The same text again still marks the display dirty; there is no comparison with the old text
    // to rely on.
    display->setText("SAME");
    EXPECT_TRUE(display->isDirty());
    display->setText(nullptr);
    EXPECT_STREQ(display->getText(), "");
}

TEST(Display, WithoutAFontDrawsNothingAndEndsClean)
{
    FrameFixture f;
    BitmapRef back(solidBitmap(720, 90, 0xFF102030u));
    f.frame->setBackground(back);
    auto* display = new CDisplay(CRect(220, 40, 467, 52), nullptr, 1000, nullptr, 18);
    f.frame->addView(display);
    EXPECT_EQ(display->getGlyphSize(), 0);
    display->setText("TESSAREL 4.0");
    f.frame->idle();
    // The flag must be cleared even with nothing to draw, or the view would remain dirty after
    // each idle.
    EXPECT_FALSE(display->isDirty());
    EXPECT_EQ(gt::pixel(*f.frame, 226, 46), 0x102030u);
}

TEST(Display, IgnoresTheMouseAndCopiesWhole)
{
    BitmapRef glyphs(font());
    CDisplay display(CRect(0, 0, 100, 12), nullptr, 1000, glyphs, 18);
    display.setText("COPY");
    EXPECT_EQ(display.onMouseDown(CPoint(5, 5), kLButton), kMouseEventNotImplemented);
    EXPECT_FALSE(display.onWheel(CPoint(5, 5), 1.0f, 0));
    // The caller owns the copy. The cast below checks that it is a full CDisplay and not just a
    // base class object.
    std::unique_ptr<CView> copy(display.newCopy());
    auto* copied = dynamic_cast<CDisplay*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_STREQ(copied->getText(), "COPY");
    EXPECT_EQ(copied->getGlyphSize(), 12);
    EXPECT_EQ(copied->getAdvance(), 18);
    EXPECT_TRUE(display.isTypeOf("CDisplay"));
    EXPECT_TRUE(display.isTypeOf("CControl"));
}
