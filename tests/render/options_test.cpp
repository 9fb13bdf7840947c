// Numbers on the command line: decimal, whole and finite, nothing else.
#include <gtest/gtest.h>

#include "tools/render/options.h"

namespace tessarel::render::testing {
namespace {

TEST(RenderCommandLineNumbers, OnlyDecimalNumbersAreTaken)
{
    struct Case {
        const char* text;
        bool taken;
        double value;
    };
    // strtod would take the hex rows, "inf", "nan" and the leading space, so those rows need a
    // check beyond it. "1e999" is well formed but too large for a double.
    const Case cases[] = {
        {"128", true, 128.0},   {"-4", true, -4.0},      {"+16", true, 16.0},  {"0.75", true, 0.75},
        {".5", true, 0.5},      {"3.", true, 3.0},       {"1e2", true, 100.0}, {"2.5E-1", true, 0.25},
        {"0x10", false, 0},     {"0X1p4", false, 0},     {"inf", false, 0},    {"nan", false, 0},
        {" 1", false, 0},       {"1 ", false, 0},        {"", false, 0},       {"-", false, 0},
        {".", false, 0},        {"1e", false, 0},        {"1e+", false, 0},    {"1,5", false, 0},
        {"1e999", false, 0},    {"--1", false, 0},       {"1.2.3", false, 0},  {"12abc", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No accepted row has the value -1, so a parser that returned true without storing its
        // result would fail the comparison below.
        double value = -1.0;
        EXPECT_EQ(parseNumber(c.text, value), c.taken);
        // A refused text is judged by the return value alone; what is left in value is not looked
        // at.
        if (c.taken) {
            EXPECT_EQ(value, c.value);
        }
    }
}

} // namespace
} // namespace tessarel::render::testing
