// The 71 parameters as a host sees them: values, clamping, names, labels and
// display texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tests/support/test_host.h"

using tessarel::testing::TestHost;

namespace {

// Indices of the seven global parameters. The step switches follow them: gates from 7 to 38 and
// ties from 39 to 70.
constexpr int kMix = 0, kRate = 1, kSwing = 2, kShape = 3, kAdjust = 4, kLink = 5, kTiedMode = 6;

struct Parameters : ::testing::Test {
    TestHost host;
    void setLinked(bool linked) { host.setParameter(kLink, linked ? 1.0f : 0.0f); }
};

} // namespace

// The value is clamped, multiplied by 12 and rounded to the nearest index. 0.04 gives 0.48 and so
// index 0, 0.0417 gives 0.5004 and so index 1, and 0.95 gives 11.4 and so index 11.
TEST_F(Parameters, RateSelectorRoundsAndCaps)
{
    struct Case {
        float value;
        int index;
        const char* text;
    };
    const Case cases[] = {
        {0.04f, 0, "BYPASS"}, {0.0417f, 1, "1/2T"}, {0.5f, 6, "1/16"}, {1.0f, 12, "1/128"},
        {7.0f, 12, "1/128"},  {-3.0f, 0, "BYPASS"}, {0.25f, 3, "1/4T"}, {0.95f, 11, "1/64T"},
    };
    for (const Case& c : cases) {
        host.setParameter(kRate, c.value);
        EXPECT_EQ(host.getParameter(kRate), static_cast<float>(c.index) * 0.083333336f) << c.value;
        EXPECT_EQ(host.parameterDisplay(kRate), c.text) << c.value;
    }
}

TEST_F(Parameters, ShapeSelectorAndSwitchThresholds)
{
    // Three shapes share the range, so the value is doubled and rounded, with halves going up:
    // 0.24 gives 0.48 and GATE, 0.25 gives 0.5 and RAMP, 0.75 gives 1.5 and TRAPEZ.
    const std::pair<float, const char*> shapes[] = {{0.24f, "GATE"}, {0.25f, "RAMP"}, {0.74f, "RAMP"},
                                                    {0.75f, "TRAPEZ"}, {2.0f, "TRAPEZ"}};
    for (const auto& [value, text] : shapes) {
        host.setParameter(kShape, value);
        EXPECT_EQ(host.parameterDisplay(kShape), text) << value;
    }
    host.setParameter(kShape, 0.25f);
    // What reads back is the position of the chosen shape, not the value that was sent, so 0.25
    // returns as 0.5.
    EXPECT_EQ(host.getParameter(kShape), 0.5f);

    host.setParameter(kLink, 0.5f);
    EXPECT_EQ(host.getParameter(kLink), 0.0f) << "0.5 itself is off";
    EXPECT_EQ(host.parameterDisplay(kLink), "STEREO");
    // A float just above one half. Switches turn on only when the value is strictly greater than
    // 0.5, unlike the shape selector, which rounds its halves up.
    host.setParameter(kLink, 0.5000001f);
    EXPECT_EQ(host.getParameter(kLink), 1.0f);
    EXPECT_EQ(host.parameterDisplay(kLink), "LINK");

    host.setParameter(kTiedMode, 0.9f);
    EXPECT_EQ(host.parameterDisplay(kTiedMode), "STRETCH");
    host.setParameter(kTiedMode, 0.5f);
    EXPECT_EQ(host.parameterDisplay(kTiedMode), "FILL");

    // Step switches are addressed as first index plus step, so these are the gate and the tie of
    // step 9, counted from 0.
    host.setParameter(7 + 9, 0.5f);
    EXPECT_EQ(host.getParameter(7 + 9), 0.0f);
    EXPECT_EQ(host.parameterDisplay(7 + 9), "OFF");
    host.setParameter(39 + 9, 0.51f);
    EXPECT_EQ(host.getParameter(39 + 9), 1.0f);
    EXPECT_EQ(host.parameterDisplay(39 + 9), "ON");
}

TEST_F(Parameters, ValuesAreClampedAndNotANumberIsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        float stored;
    };
    // The last value is the smallest positive float, which must be stored and not flushed to zero.
    // A negative zero compares equal to 0.0f, so its sign is not checked.
    const Case cases[] = {{nan, 0.0f}, {-nan, 0.0f}, {inf, 1.0f}, {-inf, 0.0f}, {1.5f, 1.0f},
                          {-0.0f, 0.0f}, {-1e-30f, 0.0f}, {0.3f, 0.3f}, {1e-45f, 1e-45f}};
    for (int index : {kMix, kSwing, kAdjust}) {
        for (const Case& c : cases) {
            host.setParameter(index, c.in);
            EXPECT_EQ(host.getParameter(index), c.stored) << "index " << index << " value " << c.in;
        }
    }
    // Selectors and switches, with the first and last index of both step groups. NaN must end up
    // at their lowest setting.
    for (int index : {kRate, kShape, kLink, kTiedMode, 7, 38, 39, 70}) {
        host.setParameter(index, nan);
        EXPECT_EQ(host.getParameter(index), 0.0f) << index;
        EXPECT_FALSE(std::isnan(host.getParameter(index)));
    }
}

TEST_F(Parameters, OutOfRangeIndicesChangeNothing)
{
    void* data = nullptr;
    ASSERT_EQ(host.dispatch(effGetChunk, 0, 0, &data), 2880);
    unsigned char before[2880];
    std::memcpy(before, data, sizeof before);
    // The lowest 32-bit integer is written as a subtraction because its magnitude does not fit an
    // int literal.
    for (int index : {71, -1, 1000, -2147483647 - 1, 2147483647}) {
        host.setParameter(index, 1.0f);
        EXPECT_EQ(host.getParameter(index), 0.0f);
        char text[16];
        std::memset(text, 'q', sizeof text);
        host.dispatch(effGetParamName, index, 0, text);
        host.dispatch(effGetParamDisplay, index, 0, text);
        host.dispatch(effGetParamLabel, index, 0, text);
        // The three text requests share one buffer, so a single check of the first byte covers
        // them all.
        EXPECT_EQ(text[0], 'q') << "nothing written for index " << index;
    }
    // data still points at the effect's own bank, so this compares the live state with the copy
    // taken at the start.
    EXPECT_EQ(std::memcmp(before, data, sizeof before), 0);
}

TEST_F(Parameters, PercentDisplaysAndLabels)
{
    struct Case {
        int index;
        float value;
        const char* text;
    };
    // Swing is shown as a signed square of its distance from the middle, times 99. For 0.25 the
    // distance is -0.5, so the text is -0.25 * 99 = -24.75, rounded to -24.8. At 0.49 the result
    // is about -0.04, which must read 0.0 without a minus sign.
    const Case cases[] = {
        {kMix, 1.0f, "100.0"},   {kMix, 0.5f, "50.0"},    {kMix, 0.0f, "0.0"},     {kAdjust, 0.1975f, "19.8"},
        {kSwing, 0.5f, "0.0"},   {kSwing, 1.0f, "99.0"},  {kSwing, 0.0f, "-99.0"}, {kSwing, 0.51f, "0.0"},
        {kSwing, 0.52f, "0.2"},  {kSwing, 0.49f, "0.0"},  {kSwing, 0.25f, "-24.8"}, {kSwing, 0.75f, "24.8"},
    };
    for (const Case& c : cases) {
        host.setParameter(c.index, c.value);
        EXPECT_EQ(host.parameterDisplay(c.index), c.text) << c.index << " = " << c.value;
    }
    EXPECT_EQ(host.parameterLabel(kMix), "%");
    EXPECT_EQ(host.parameterLabel(kSwing), "%");
    EXPECT_EQ(host.parameterLabel(kAdjust), "%");
    for (int index : {kRate, kShape, kLink, kTiedMode, 7, 70}) {
        char label[16];
        std::memset(label, 'q', sizeof label);
        host.dispatch(effGetParamLabel, index, 0, label);
        // For parameters without a unit the host's buffer is left alone and not even set to an
        // empty string.
        EXPECT_EQ(label[0], 'q') << "no label is written for " << index;
    }
}

TEST_F(Parameters, NamesFollowTheLinkSwitch)
{
    const char* fixed[] = {"Mix", "Rate", "Swing", "Shape", "Adjust", "Link", "TiedMode"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(host.parameterName(i), fixed[i]);

    struct Case {
        int index;
        const char* stereo;
        const char* linked;
    };
    // The first and last step of each channel. In stereo the numbering restarts for the right
    // channel, while linked steps count through to 32: index 23 is step 16 counted from 0, so it
    // is R1 or 17.
    const Case cases[] = {
        {7, "Gate L1", "Gate 1"},    {22, "Gate L16", "Gate 16"}, {23, "Gate R1", "Gate 17"},
        {38, "Gate R16", "Gate 32"}, {39, "Tied L1", "Tied 1"},   {54, "Tied L16", "Tied 16"},
        {55, "Tied R1", "Tied 17"},  {70, "Tied R16", "Tied 32"},
    };
    for (const Case& c : cases) {
        setLinked(false);
        EXPECT_EQ(host.parameterName(c.index), c.stereo);
        setLinked(true);
        EXPECT_EQ(host.parameterName(c.index), c.linked);
    }
    // Every text fits the host's 8-character fields.
    for (int i = 0; i < 71; ++i) {
        // Names and the Link display change with the switch, so both states must fit. Gate L16
        // uses all eight characters.
        for (bool linked : {false, true}) {
            setLinked(linked);
            EXPECT_LE(host.parameterName(i).size(), 8u);
            EXPECT_LE(host.parameterDisplay(i).size(), 8u);
        }
    }
}

TEST_F(Parameters, StepBitsChangeOneBitOfTheRecord)
{
    host.setProgram(1); // "Note Eyes": gates 0xDB6ADB5A
    void* data = nullptr;
    host.dispatch(effGetChunk, 1, 0, &data);
    // Reads the gates again through the pointer fetched once above. That works because the chunk
    // pointer leads to the live record, where the gates are at offset 12.
    auto gates = [&] {
        uint32_t g;
        std::memcpy(&g, static_cast<unsigned char*>(data) + 12, 4);
        return g;
    };
    const uint32_t before = gates();
    host.setParameter(16, 1.0f); // gate bit 9
    // Bit 9 is already set in this program, so switching it on must leave the word as it is.
    // Switching it off then gives 0xDB6AD95A.
    EXPECT_EQ(gates(), before | (1u << 9));
    host.setParameter(16, 0.0f);
    EXPECT_EQ(gates(), before & ~(1u << 9));
}

TEST_F(Parameters, ValuesSurviveProgramChanges)
{
    host.setProgram(3);
    EXPECT_EQ(host.getParameter(kRate), 10.0f * 0.083333336f) << "Rapid Stutter is 1/64";
    host.setParameter(kMix, 0.25f);
    host.setProgram(4);
    // The edit belongs to program 3 alone, so program 4 still has its own mix.
    EXPECT_EQ(host.getParameter(kMix), 1.0f);
    host.setProgram(3);
    EXPECT_EQ(host.getParameter(kMix), 0.25f);
    // An invalid program number is ignored and not clamped to the nearest valid one, so 60 does
    // not select the last program.
    for (int bad : {60, -1, 1 << 20}) {
        host.setProgram(bad);
        EXPECT_EQ(host.program(), 3);
    }
    host.dispatch(effSetProgram, 0, static_cast<intptr_t>(-4294967293LL)); // wraps to 3 in 32 bits
    host.dispatch(effSetProgram, 0, static_cast<intptr_t>(4294967301LL));  // wraps to 5
    // The first wrapped number would select the program that is already current, so it is the
    // second that would show a number being cut to 32 bits before its range is checked.
    EXPECT_EQ(host.program(), 3);
}
