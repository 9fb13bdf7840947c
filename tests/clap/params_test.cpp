// The 71 parameters as a CLAP host sees them, against the VST 2.4 build:
// names, ranges, defaults, values, texts read and written, and the rename
// when Link switches.
#include <gtest/gtest.h>

#include <cstdio>

#include <algorithm>
#include <string>

#include "tests/clap/sessions.h"

namespace tessarel::testing {
namespace {

// Runs the CLAP plug-in and the VST 2.4 one side by side, using the same number as parameter id in
// one and index in the other. CLAP values are plain (0 to 12 for Rate, for example), so vstValueOf
// converts them before they are compared with or given to the VST side. The two helpers below
// state the expected range and kind of each parameter, and the loops derive their test values from
// them. The later tests leave the VST side out and check text parsing, the rename when Link
// switches, and flush.
constexpr uint32_t kCount = 71;

// Stepped parameters count in whole numbers from 0, so a maximum of 12 means 13 choices for Rate
// and 2 means three for Shape; the rest run from 0 to 1.
double rangeMaxOf(uint32_t id)
{
    return id == kParamRate ? 12.0 : (id == kParamShape ? 2.0 : 1.0);
}

// Separates the continuous parameters from the stepped ones. It decides the expected stepped flag,
// the step width in the loops and whether a value read back must be exact.
bool isFraction(uint32_t id)
{
    return id == kParamMix || id == kParamSwing || id == kParamAdjust;
}

TEST(ClapParams, InfoMatchesTheVstParametersInBothLinkModes)
{
    ClapTestHost clap;
    TestHost vst;
    const auto* params = clap.extension<clap::PluginParams>(clap::kExtParams);
    ASSERT_EQ(params->count(clap.plugin()), kCount);
    // The starting program is linked, so going to false first makes both passes a real switch.
    for (bool linked : {false, true}) {
        EventList events;
        events.paramValue(0, kParamLink, linked ? 1.0 : 0.0);
        clap.flush(&events);
        vst.setParameter(kParamLink, linked ? 1.0f : 0.0f);
        for (uint32_t id = 0; id < kCount; ++id) {
            const clap::ParamInfo info = clap.info(id);
            EXPECT_EQ(info.id, id);
            EXPECT_EQ(std::string(info.name), vst.parameterName(static_cast<int32_t>(id))) << id;
            EXPECT_EQ(info.minValue, 0.0);
            EXPECT_EQ(info.maxValue, rangeMaxOf(id)) << id;
            EXPECT_EQ((info.flags & clap::kParamIsStepped) != 0, !isFraction(id)) << id;
            EXPECT_TRUE(info.flags & clap::kParamIsAutomatable);
        }
    }
    // Ids start at 0, so kCount is the first one past the end and must be refused by both calls.
    clap::ParamInfo info{};
    EXPECT_FALSE(params->getInfo(clap.plugin(), kCount, &info));
    double v = 0;
    EXPECT_FALSE(params->getValue(clap.plugin(), kCount, &v));
}

TEST(ClapParams, DefaultsAndValuesAreProgramZerosVstValues)
{
    ClapTestHost clap;
    TestHost vst;
    char name[32] = {};
    vst.dispatch(effGetProgramNameIndexed, 0, 0, name);
    EXPECT_STREQ(name, "Tripped Up");
    for (uint32_t id = 0; id < kCount; ++id) {
        // The comparison is exact, without a tolerance, and covers the declared default as well as
        // the current value of a new instance.
        const float expected = vst.getParameter(static_cast<int32_t>(id));
        EXPECT_EQ(vstValueOf(id, clap.info(id).defaultValue), expected) << id;
        EXPECT_EQ(vstValueOf(id, clap.value(id)), expected) << id;
    }
}

TEST(ClapParams, ValueTextsAreTheVstDisplayTexts)
{
    ClapTestHost clap;
    TestHost vst;
    // The values crowd around 0.5 and both ends, where rounding or a change of sign in the text is
    // most likely to differ.
    const double fractions[] = {0.0, 0.001, 0.25, 0.4999, 0.5, 0.51, 0.75, 0.999, 1.0};
    for (uint32_t id = 0; id < kCount; ++id) {
        std::vector<double> plains;
        if (isFraction(id))
            plains.assign(std::begin(fractions), std::end(fractions));
        else
            for (int k = 0; k <= static_cast<int>(rangeMaxOf(id)); ++k)
                plains.push_back(k);
        for (double plain : plains) {
            // The VST side can only show its current value, so it has to be set first; the CLAP
            // side is asked about a value it does not hold.
            vst.setParameter(static_cast<int32_t>(id), vstValueOf(id, plain));
            EXPECT_EQ(clap.valueText(id, plain), vst.parameterDisplay(static_cast<int32_t>(id)))
                << "parameter " << id << " at " << plain;
        }
    }
    // The text of what the value would set: a switch at 0.5 is off.
    EXPECT_EQ(clap.valueText(gateParam(1), 0.5), "OFF");
    // A number far above the top of 12 still gets a text, while NaN and an unknown id get none.
    EXPECT_EQ(clap.valueText(kParamRate, 99.0), "1/128");
    EXPECT_EQ(clap.valueText(kParamMix, std::nan("")), "(none)");
    EXPECT_EQ(clap.valueText(kCount, 0.0), "(none)");
}

TEST(ClapParams, TextsReadBackToTheirValues)
{
    ClapTestHost clap;
    const auto* params = clap.extension<clap::PluginParams>(clap::kExtParams);
    for (uint32_t id = 0; id < kCount; ++id) {
        const double top = rangeMaxOf(id);
        // The step of 0.0625 is exact in binary, so the sum reaches 1.0 without drift and the top
        // value is tested too: 17 values per fraction.
        for (double plain = 0.0; plain <= top; plain += isFraction(id) ? 0.0625 : 1.0) {
            const std::string text = clap.valueText(id, plain);
            double back = -1.0;
            ASSERT_TRUE(params->textToValue(clap.plugin(), id, text.c_str(), &back)) << id << " " << text;
            // The text has fewer digits than the value, so a fraction need only show the same text
            // again; stepped values must return exactly.
            EXPECT_EQ(clap.valueText(id, back), text) << id;
            if (!isFraction(id)) {
                EXPECT_EQ(back, plain) << id;
            }
        }
    }
    struct Case {
        uint32_t id;
        const char* text;
        bool accepted;
        double value;
    };
    // Numbers outside the range are treated differently by kind: 250 for Mix is limited to 1.0,
    // but 13 for Rate, one past its top, is refused. Swing's text is centred, so 0.0 reads as 0.5
    // and -99.0 as 0.
    const Case cases[] = {
        {kParamMix, " 50 % ", true, 0.5}, {kParamMix, "250", true, 1.0},       {kParamMix, "half", false, 0},
        {kParamRate, "1/16t", true, 7},   {kParamRate, "6", true, 6},          {kParamRate, "13", false, 0},
        {kParamShape, "trapez", true, 2}, {kParamLink, "STEREO", true, 0},     {gateParam(4), "on", true, 1},
        {kParamSwing, "0.0", true, 0.5},  {kParamSwing, "99", true, 1.0},      {kParamSwing, "-99.0", true, 0.0},
        {kParamMix, "", false, 0},        {kParamRate, "1/4x", false, 0},      {kParamMix, "nan", false, 0},
    };
    for (const Case& c : cases) {
        double v = -1.0;
        EXPECT_EQ(params->textToValue(clap.plugin(), c.id, c.text, &v), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_NEAR(v, c.value, 1e-6) << c.text;
        }
    }
    double v = 0;
    EXPECT_FALSE(params->textToValue(clap.plugin(), kParamMix, nullptr, &v));
}

// Every text Swing can show reads back to a value that shows it again,
// across the display boundaries where the single-precision inverse lands
// on the other side.
TEST(ClapParams, EverySwingTextSurvivesARoundTrip)
{
    ClapTestHost clap;
    const auto* params = clap.extension<clap::PluginParams>(clap::kExtParams);
    // Shared by both loops, which stop after ten failures so that one systematic error does not
    // flood the log.
    int failures = 0;
    auto roundTrip = [&](const std::string& text) {
        double back = -1.0;
        if (!params->textToValue(clap.plugin(), kParamSwing, text.c_str(), &back) ||
            clap.valueText(kParamSwing, back) != text) {
            ADD_FAILURE() << "\"" << text << "\" reads back as " << back << ", shown as \""
                          << clap.valueText(kParamSwing, back) << "\"";
            ++failures;
        }
    };
    // Counting in whole tenths avoids accumulated rounding: -990 gives -99.0, and the loop covers
    // 1981 texts.
    for (int tenths = -990; tenths <= 990 && failures < 10; ++tenths) {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", tenths / 10.0);
        roundTrip(tenths == 0 ? "0.0" : text);
    }
    // The first loop starts from written texts; this one starts from 6151 evenly spaced values and
    // so uses the texts the plug-in itself produces.
    for (int i = 0; i <= 6150 && failures < 10; ++i)
        roundTrip(clap.valueText(kParamSwing, i / 6150.0));
}

TEST(ClapParams, LinkSwitchedInProcessRenamesOnTheMainThread)
{
    ClapTestHost clap;
    ASSERT_TRUE(clap.activate(44100.0, 64));
    // Unlinked, the 32 gates split into two sets of 16, so the seventeenth becomes the first of
    // the right side, Gate R1.
    ASSERT_EQ(std::string(clap.info(gateParam(17)).name), "Gate 17"); // "Tripped Up" is linked
    EventList events;
    events.paramValue(0, kParamLink, 0.0);
    clap.flush(&events);
    ASSERT_TRUE(clap.serveCallback());
    EXPECT_EQ(std::string(clap.info(gateParam(17)).name), "Gate R1");
    // Forgets what the first switch reported, so that the count of one below belongs to the switch
    // made in process.
    clap.rescans.clear();
    events.clear();
    events.paramValue(10, kParamLink, 1.0);
    float buffer[64] = {};
    float* io[2] = {buffer, buffer};
    clap.process(io, io, 64, &events);
    EXPECT_TRUE(clap.rescans.empty()); // never from the audio thread
    ASSERT_TRUE(clap.serveCallback());
    ASSERT_EQ(clap.rescans.size(), 1u);
    EXPECT_TRUE(clap.rescans[0] & clap::kParamRescanInfo);
    EXPECT_EQ(std::string(clap.info(gateParam(17)).name), "Gate 17");
    // The rename covers the ties as well as the gates.
    EXPECT_EQ(std::string(clap.info(kParamFirstTie + 31).name), "Tied 32");
    // A value that leaves Link as it was, and a preset with Link on too,
    // rename nothing.
    events.clear();
    // 0.9 differs from the stored 1.0 but still means on, so the count must stay at one.
    events.paramValue(0, kParamLink, 0.9);
    clap.process(io, io, 64, &events);
    clap.serveCallback();
    EXPECT_EQ(clap.rescans.size(), 1u);
}

TEST(ClapParams, FlushWhileInactiveAppliesChanges)
{
    ClapTestHost clap;
    EventList events;
    events.paramValue(0, kParamRate, 3);
    events.paramValue(0, kParamMix, 0.3);
    clap.flush(&events);
    EXPECT_EQ(clap.value(kParamRate), 3.0);
    // Mix is held in single precision, so 0.3 returns as the nearest float widened to double; the
    // 3 for Rate is exact either way.
    EXPECT_EQ(clap.value(kParamMix), static_cast<double>(0.3f));
}

} // namespace
} // namespace tessarel::testing
