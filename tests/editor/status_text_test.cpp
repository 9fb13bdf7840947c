// The status line's texts for every control, with the values and step
// states they read.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "editor/control_tags.h"
#include "editor/status_text.h"
#include "params/parameter_table.h"

using namespace tessarel::editor;

namespace {

// Calls composeStatusText directly, with no effect or window behind it. compose hands back the
// finished text as a string, while step and ties build the extra inputs that the step rows and the
// all-ties button read besides their tag and value. One table pins the wording per control, and
// the later tests pin the swing formula, values outside the normal range and a buffer too short
// for the text.
std::string compose(int32_t tag, float value, StatusInputs inputs = {})
{
    char text[kStatusTextSize];
    // The junk fill makes a missing terminator show up as trailing x characters, where a zeroed
    // buffer would hide it.
    std::memset(text, 'x', sizeof text);
    composeStatusText(text, sizeof text, tag, value, inputs);
    return text;
}

// `cell` counts within one row, 0 to 15, and the tag supplies the rest: cell 3 with kTagTiesHigh
// reads as 16 + 3 + 1 = 20.
StatusInputs step(int32_t cell, bool on)
{
    StatusInputs in;
    in.pointerStep = cell;
    in.stepOn = on;
    return in;
}

// The all-ties text names what a press would do, so only the full sum of 32 gives OFF; 31 still
// gives ON.
StatusInputs ties(float sum)
{
    StatusInputs in;
    in.tieSum = sum;
    return in;
}

TEST(StatusText, EveryControl)
{
    struct Case {
        int32_t tag;
        float value;
        StatusInputs inputs;
        const char* text;
    };
    // Rate values land on the nearest twelfth: 0.04 * 12 = 0.48 gives position 0, BYPASS, and 0.05
    // * 12 = 0.6 gives position 1. Swing is quadratic, so 0.52 gives d = 0.04 and 99 * 0.0016 =
    // 0.158, shown as 0.2.
    const Case cases[] = {
        {kTagMix, 1.0f, {}, "MIX:100.0%"},
        {kTagMix, 0.0f, {}, "MIX:0.0%"},
        {kTagMix, 0.5f, {}, "MIX:50.0%"},
        {kTagRate, 0.5f, {}, "RATE:1/16"},
        {kTagRate, 0.04f, {}, "RATE:BYPASS"},
        {kTagRate, 0.05f, {}, "RATE:1/2T"},
        {kTagRate, 1.0f, {}, "RATE:1/128"},
        {kTagRate, 11.0f / 12.0f, {}, "RATE:1/64T"},
        {kTagSwing, 0.51f, {}, "SWING:+0.0%"},
        {kTagSwing, 0.52f, {}, "SWING:+0.2%"},
        {kTagSwing, 0.49f, {}, "SWING:+0.0%"}, // never a minus sign near the centre
        {kTagSwing, 0.48f, {}, "SWING:-0.2%"},
        {kTagSwing, 0.5f, {}, "SWING:+0.0%"},
        {kTagSwing, 0.0f, {}, "SWING:-99.0%"},
        {kTagSwing, 1.0f, {}, "SWING:+99.0%"},
        {kTagShape, 0.0f, {}, "SHAPE:GATE"},
        {kTagShape, 0.5f, {}, "SHAPE:RAMP"},
        {kTagShape, 1.0f, {}, "SHAPE:TRAPEZOID"},
        {kTagAdjust, 0.5f, {}, "SHAPE:50.0%"},
        {kTagAdjust, 0.0f, {}, "SHAPE:0.0%"},
        {kTagLink, 1.0f, {}, "32 LINKED GATES"},
        {kTagLink, 0.0f, {}, "16 STEREO GATES"},
        {kTagTiedMode, 1.0f, {}, "TIED:STRETCH"},
        {kTagTiedMode, 0.0f, {}, "TIED:FILL"},
        {kTagGatesLow, 0.0f, step(5, true), "GATE 6:ON"},
        {kTagGatesLow, 0.0f, step(15, false), "GATE 16:OFF"},
        {kTagGatesHigh, 0.0f, step(0, true), "GATE 17:ON"},
        {kTagGatesHigh, 0.0f, step(15, false), "GATE 32:OFF"},
        {kTagTiesLow, 0.0f, step(0, true), "TIED 1:ON"},
        {kTagTiesHigh, 0.0f, step(3, false), "TIED 20:OFF"},
        {kTagRandomise, 0.0f, {}, "RANDOMISE ALL"},
        {kTagAllGatesOn, 0.0f, {}, "ALL GATES ON"},
        {kTagAllGatesOff, 0.0f, {}, "ALL GATES OFF"},
        {kTagAllTies, 0.0f, ties(32.0f), "ALL TIES OFF"},
        {kTagAllTies, 0.0f, ties(31.0f), "ALL TIES ON"},
        {kTagAllTies, 0.0f, ties(0.0f), "ALL TIES ON"},
        {kTagLearn, 1.0f, {}, "MIDI LEARN:ON"},
        {kTagLearn, 0.0f, {}, "MIDI LEARN:OFF"},
        {kTagNone, 0.0f, {}, "TESSAREL 4.0"},
        {kTagStatus, 0.0f, {}, "TESSAREL 4.0"},
        {kTagPreview, 0.0f, {}, "TESSAREL 4.0"},
        {kTagSplash, 0.0f, {}, "TESSAREL 4.0"},
        {12, 1.0f, {}, "TESSAREL 4.0"}, // no control carries a step's index
    };
    for (const Case& c : cases)
        EXPECT_EQ(compose(c.tag, c.value, c.inputs), c.text) << "tag " << c.tag << " value " << c.value;
}

TEST(StatusText, SwingPercentIsComputedInSinglePrecision)
{
    // d = 2v - 1 and 99 d^2 in float, not in double.
    for (const float v : {0.0f, 0.123f, 0.3f, 0.52f, 0.75f, 0.987f, 1.0f}) {
        const float d = 2.0f * v - 1.0f;
        // Squaring loses the sign of d, so it is put back by hand: 0.3 gives d = -0.4 and about
        // -15.84. The grouping matters because the comparison is exact.
        const float expected = d > 0.0f ? 99.0f * (d * d) : -99.0f * (d * d);
        EXPECT_EQ(tessarel::swingPercent(v), expected) << v;
    }
}

TEST(StatusText, OutOfRangeValuesLandOnTheEnds)
{
    EXPECT_EQ(compose(kTagRate, 7.0f), "RATE:1/128");
    EXPECT_EQ(compose(kTagRate, -1.0f), "RATE:BYPASS");
    EXPECT_EQ(compose(kTagShape, 3.0f), "SHAPE:TRAPEZOID");
    // NaN fails every ordered comparison, so it can slip through a plain clamp; it has to read as
    // the first position.
    EXPECT_EQ(compose(kTagShape, std::numeric_limits<float>::quiet_NaN()), "SHAPE:GATE");
}

TEST(StatusText, SmallBufferIsCutAndTerminated)
{
    // Six bytes leave room for five characters and the terminator.
    char text[6];
    composeStatusText(text, sizeof text, kTagRandomise, 0.0f, {});
    EXPECT_STREQ(text, "RANDO");
}

} // namespace
