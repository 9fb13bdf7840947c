// The pattern as text: the written form, and the reader on good and bad
// input.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "editor/pattern_text.h"

using tessarel::editor::readPatternText;
using tessarel::editor::StepPattern;
using tessarel::editor::writePatternText;

namespace {

TEST(PatternText, WrittenForm)
{
    // Bit 18 is the extra x on step 19, and ties 0x80000001 are steps 1 and 32. The second blank
    // after "ties" lines the two rows up.
    EXPECT_EQ(writePatternText({0x11111111u | 0x00040000u, 0x80000000u | 0x80000001u}),
              "Tessarel pattern\n"
              "gates x...x...x...x...x.x.x...x...x...\n"
              "ties  x..............................x\n");
}

TEST(PatternText, ReadsWhatItWritesAndTheLooserForms)
{
    // An all-off pattern is valid text too. A refusal is an empty optional, which never equals a
    // pattern, so the two cannot be confused.
    for (const StepPattern p : {StepPattern{0, 0}, StepPattern{0xFFFFFFFFu, 0xFFFFFFFFu}, StepPattern{0x8421F00Du, 0x0000F000u}})
        EXPECT_EQ(readPatternText(writePatternText(p)), p);

    struct Case {
        const char* text;
        StepPattern expected;
    };
    // X and 1 also mean on, - and 0 off. The first gate row is on at steps 1, 5 and 9, which is
    // 0x111. In the second case 0x0101 is doubled to 0x01010101. Each row goes by its own length:
    // the third case pairs 16 gate steps with 32 tie steps.
    const Case cases[] = {
        // Other on/off characters, blanks inside rows, CR LF, blank lines.
        {"Tessarel pattern\r\ngates X--- 1000 x... ....  .... .... .... ....\r\n\r\nties 0000000000000000000000000000000X\r\n",
         {0x00000111u, 0x80000000u}},
        // A 16-step row fills both halves; no line end after the last row.
        {"Tessarel pattern\ngates x.......x.......\nties  ................", {0x01010101u, 0}},
        {"  Tessarel   pattern\n\tgates xxxxxxxxxxxxxxxx\nties  x...............x...............\n\n", {0xFFFFFFFFu, 0x00010001u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readPatternText(c.text), std::optional<StepPattern>(c.expected));
    }
}

TEST(PatternText, RefusesWhatIsNoPattern)
{
    // The heading must match, and each row needs exactly 16 or 32 steps, gates before ties, with
    // no further text after them.
    const char* const bad[] = {
        "",
        "hello",
        "Tessarel pattern\n",
        "Tessarel pattern\ngates xxxxxxxxxxxxxxxx\n", // no ties row
        "Tessarel patterns\ngates xxxxxxxxxxxxxxxx\nties ................\n",
        "Other pattern\ngates xxxxxxxxxxxxxxxx\nties ................\n",
        "Tessarel pattern\ngates xxxxxxxxxxxxxxx\nties ................\n",   // 15 steps
        "Tessarel pattern\ngates xxxxxxxxxxxxxxxxx\nties ................\n", // 17 steps
        "Tessarel pattern\ngates xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\nties ................\n", // 33
        "Tessarel pattern\ngates xxxxxxxxoxxxxxxx\nties ................\n", // a stray letter
        "Tessarel pattern\nties ................\ngates xxxxxxxxxxxxxxxx\n", // rows swapped
        "Tessarel pattern\ngates xxxxxxxxxxxxxxxx\nties ................\nmore\n",
        "gates xxxxxxxxxxxxxxxx\nties ................\n",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(readPatternText(text), std::nullopt);
    }
    // The explicit length keeps the zero byte inside the string; built from the pointer alone, the
    // text would end there.
    EXPECT_EQ(readPatternText(std::string("Tessarel pattern\ngates xxxxxxxxxxxxxxxx\nties ........\0........\n", 58)),
              std::nullopt);
}

} // namespace
