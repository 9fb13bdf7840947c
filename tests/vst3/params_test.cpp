// The parameters as hosts see them, against the VST 2.4 build: ids, names,
// units, steps, display texts both ways, plain values, and the names that
// follow Link.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "params/parameter_ids.h"
#include "tests/support/test_host.h"
#include "tests/vst3/vst3_test_host.h"

namespace tessarel::testing {
namespace {

// Drives the VST3 edit controller through the calls a host makes and checks each answer against a
// second plugin instance driven through VST 2.4 calls, or against fixed numbers where only VST3
// has the parameter. Effect parameters use their VST 2.4 index as id, so one loop index addresses
// both builds. Texts and values go out through the controller and come back in through it, which
// catches a conversion that works one way only. Every test builds its own host, so no edited value
// reaches the next one. The Link tests count restart calls recorded in the host's handler and
// clear that record first.
constexpr ParamID kBypass = 0x10000;
constexpr ParamID kProgram = 0x10001;
constexpr ParamID kFirstProxy = 0x20000;

// Widens byte by byte, which is right for ASCII only: a character of several UTF-8 bytes would
// become several unrelated UTF-16 units.
std::u16string utf16Of(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

TEST(Vst3Parameters, EffectParametersMatchTheVstBuild)
{
    Vst3TestHost host;
    TestHost vst;
    ASSERT_TRUE(host.loaded()) << host.failure();
    // The list order is the effect parameters, then Bypass and Program, then 128 controller
    // proxies, so the valid indices end at kNumParams + 129.
    ASSERT_EQ(host.controller->getParameterCount(), kNumParams + 2 + 128);
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ParameterInfo p = host.info(i);
        EXPECT_EQ(p.id, static_cast<ParamID>(i));
        EXPECT_EQ(utf8Of(p.title, 128), vst.parameterName(i)) << i;
        EXPECT_EQ(utf8Of(p.units, 128), vst.parameterLabel(i)) << i;
        // The VST 2.4 value is a float and widening it to double is exact, so plain equality
        // demands the very same float and needs no tolerance.
        EXPECT_EQ(p.defaultNormalizedValue, static_cast<double>(vst.getParameter(i))) << i;
        EXPECT_EQ(host.value(static_cast<ParamID>(i)), static_cast<double>(vst.getParameter(i))) << i;
        EXPECT_TRUE(p.flags & ParameterInfo::kCanAutomate);
        EXPECT_FALSE(p.flags & ParameterInfo::kIsHidden);
        EXPECT_EQ(p.unitId, 0);
    }
    // A step count is the number of distinct values minus one: 12 means 13 values, 1 is a switch,
    // and 0 means continuous.
    const struct {
        int32_t index;
        int32_t steps;
    } stepCounts[] = {{kParamMix, 0}, {kParamRate, 12}, {kParamShape, 2}, {kParamLink, 1},
                      {kParamFirstGate, 1}, {kParamFirstTie + 31, 1}, {kParamSwing, 0}};
    for (const auto& s : stepCounts)
        EXPECT_EQ(host.info(s.index).stepCount, s.steps) << s.index;
    // kNumParams + 130 is the first index after the last proxy, and -1 the last one before the
    // list; both must be refused.
    ParameterInfo beyond{};
    EXPECT_NE(host.controller->getParameterInfo(kNumParams + 130, beyond), kResultOk);
    EXPECT_NE(host.controller->getParameterInfo(-1, beyond), kResultOk);
}

TEST(Vst3Parameters, ExtraParametersHaveHighIdsAndTheirFlags)
{
    Vst3TestHost host;
    ASSERT_TRUE(host.loaded()) << host.failure();
    const ParameterInfo bypass = host.info(kNumParams);
    EXPECT_EQ(bypass.id, kBypass);
    EXPECT_EQ(bypass.stepCount, 1);
    // The whole flag word is compared, so an extra flag fails too. The Program checks below test
    // single bits and allow others.
    EXPECT_EQ(bypass.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    const ParameterInfo program = host.info(kNumParams + 1);
    EXPECT_EQ(program.id, kProgram);
    // 60 programs lie on 59 steps, so program p is the normalised value p / 59.
    EXPECT_EQ(program.stepCount, 59);
    EXPECT_TRUE(program.flags & ParameterInfo::kIsProgramChange);
    EXPECT_TRUE(program.flags & ParameterInfo::kIsList);
    for (int n = 0; n < 128; ++n) {
        const ParameterInfo proxy = host.info(kNumParams + 2 + n);
        EXPECT_EQ(proxy.id, kFirstProxy + static_cast<ParamID>(n));
        // Hidden, and not in the host's automation lists.
        EXPECT_EQ(proxy.flags, ParameterInfo::kIsHidden);
    }
    EXPECT_EQ(host.title(kFirstProxy + 7), "MIDI CC 7");
}

TEST(Vst3Parameters, DisplayTextsMatchTheVstBuildAndReadBack)
{
    Vst3TestHost host;
    TestHost vst;
    ASSERT_TRUE(host.loaded()) << host.failure();
    // 0.4999 and 0.5001 stand just either side of the point where a switch turns on; the value
    // with the factor 7 is a step of Rate, built with the same float multiplication as elsewhere.
    const float values[] = {0.0f, 0.1f, 0.25f, 0.4999f, 0.5f, 0.5001f, 0.75f, 0.083333336f * 7, 1.0f};
    for (int32_t i = 0; i < kNumParams; ++i) {
        for (float v : values) {
            vst.setParameter(i, v);
            const std::string shown = vst.parameterDisplay(i);
            ASSERT_EQ(host.text(static_cast<ParamID>(i), v), shown) << i << " at " << v;
            // The text reads back to a value showing the same text.
            std::u16string typed = utf16Of(shown);
            // Starts outside 0 to 1, so a call that reports success without writing a result does
            // not leave a plausible value behind.
            ParamValue back = -1.0;
            ASSERT_EQ(host.controller->getParamValueByString(static_cast<ParamID>(i), typed.data(), back), kResultOk)
                << i << " '" << shown << "'";
            // Texts are compared, not values, because one text can stand for many values: Link is
            // on at both 0.75 and 1.0, and typing its text can return only one number.
            EXPECT_EQ(host.text(static_cast<ParamID>(i), back), shown) << i;
        }
    }
    // Out of range and NaN values show as the nearest valid one.
    EXPECT_EQ(host.text(kParamMix, 7.0), host.text(kParamMix, 1.0));
    EXPECT_EQ(host.text(kParamMix, std::nan("")), host.text(kParamMix, 0.0));
    EXPECT_EQ(host.text(kBypass, 1.0), "On");
    EXPECT_EQ(host.text(kBypass, 0.0), "Off");
    EXPECT_EQ(host.text(kFirstProxy + 3, 1.0), "127");
    // 0x7000 lies between the effect parameters and the extra ones and belongs to no parameter.
    EXPECT_EQ(host.text(0x7000, 0.5), "<refused>");

    std::u16string nonsense = u"banana";
    ParamValue v = 0.0;
    EXPECT_EQ(host.controller->getParamValueByString(kParamRate, nonsense.data(), v), kResultFalse);
    // A character outside ASCII must make the parse fail, as must the null pointer after it.
    std::u16string wide = u"\u00e9";
    EXPECT_NE(host.controller->getParamValueByString(kParamMix, wide.data(), v), kResultOk);
    EXPECT_NE(host.controller->getParamValueByString(kParamMix, nullptr, v), kResultOk);
    std::u16string on = u"On";
    ASSERT_EQ(host.controller->getParamValueByString(kBypass, on.data(), v), kResultOk);
    EXPECT_EQ(v, 1.0);
}

TEST(Vst3Parameters, PlainValuesAreTheClapRanges)
{
    Vst3TestHost host;
    ASSERT_TRUE(host.loaded()) << host.failure();
    IEditController* c = host.controller;
    const struct {
        ParamID id;
        double normalised;
        double plain;
    } cases[] = {
        {kParamMix, 0.25, 0.25},
        {kParamRate, 0.083333336f * 5, 5.0},
        {kParamRate, 1.0, 12.0},
        {kParamShape, 0.5, 1.0},
        {kParamLink, 1.0, 1.0},
        {kParamLink, 0.5, 0.0}, // as VST 2.4: on only above one half
        {kParamFirstGate, 0.75, 1.0},
        {kBypass, 1.0, 1.0},
        {kProgram, 7.0 / 59.0, 7.0},
        {kFirstProxy + 1, 64.0 / 127.0, 64.0},
    };
    for (const auto& k : cases) {
        EXPECT_DOUBLE_EQ(c->normalizedParamToPlain(k.id, k.normalised), k.plain) << k.id;
        // The round trip starts from the plain value because several normalised values share one:
        // Link at 0.5 is plain 0, and plain 0 need not come back as 0.5, only as something that is
        // plain 0 again.
        EXPECT_DOUBLE_EQ(c->normalizedParamToPlain(k.id, c->plainParamToNormalized(k.id, k.plain)), k.plain) << k.id;
    }
    // 5.4 rounds to step 5, and the result must be the float product, about 0.41666668, rather
    // than the double 5 / 12, so that it equals the value VST 2.4 uses.
    EXPECT_EQ(c->plainParamToNormalized(kParamRate, 5.4), static_cast<double>(0.083333336f * 5));
    // Plain values beyond the range clamp to its ends, here step 12, and below NaN and -3 both
    // give 0.
    EXPECT_EQ(c->plainParamToNormalized(kParamRate, 99.0), static_cast<double>(0.083333336f * 12));
    EXPECT_EQ(c->plainParamToNormalized(kParamMix, std::nan("")), 0.0);
    EXPECT_EQ(c->plainParamToNormalized(kParamMix, -3.0), 0.0);
}

TEST(Vst3Parameters, InactiveControllerSetsValuesAndLinkRenamesTheGates)
{
    Vst3TestHost host;
    ASSERT_TRUE(host.loaded()) << host.failure();
    // The start value is read, not assumed, so the test flips Link whichever way the default
    // program has it.
    const bool linked = host.value(kParamLink) > 0.5;
    const std::string before = host.title(kParamFirstGate);
    host.handler.calls.clear();
    ASSERT_EQ(host.controller->setParamNormalized(kParamLink, linked ? 0.0 : 1.0), kResultOk);
    EXPECT_EQ(host.value(kParamLink), linked ? 0.0 : 1.0);
    EXPECT_EQ(host.handler.restartsWith(kParamTitlesChanged), 1);
    EXPECT_NE(host.title(kParamFirstGate), before);
    // Writing the same state again tells the host nothing new.
    ASSERT_EQ(host.controller->setParamNormalized(kParamLink, linked ? 0.0 : 1.0), kResultOk);
    // The record was not cleared in between, so a total of 1 means the second write added no
    // restart.
    EXPECT_EQ(host.handler.restartsWith(kParamTitlesChanged), 1);
    // Setting is stricter than converting: NaN is refused here, while the text and plain
    // conversions treat it as 0. A finite value out of range is still accepted and clamped, so 3.0
    // becomes 1.0.
    EXPECT_EQ(host.controller->setParamNormalized(kParamMix, std::nan("")), kInvalidArgument);
    EXPECT_EQ(host.controller->setParamNormalized(0x7000, 0.5), kInvalidArgument);
    ASSERT_EQ(host.controller->setParamNormalized(kParamMix, 3.0), kResultOk);
    EXPECT_EQ(host.value(kParamMix), 1.0);
}

TEST(Vst3Parameters, LinkAutomatedInProcessRenamesAtTheControllersNextCall)
{
    Vst3TestHost host;
    ASSERT_TRUE(host.loaded()) << host.failure();
    ASSERT_TRUE(host.activate(44100.0, 64));
    const bool linked = host.value(kParamLink) > 0.5;
    const std::string before = host.title(kParamFirstGate);
    host.handler.calls.clear();
    ParamChanges changes;
    changes.add(kParamLink, 10, linked ? 0.0 : 1.0);
    float buffer[64] = {};
    // Input and output share one buffer for both channels; the sound does not matter here, only
    // the Link point at frame 10.
    float* io[2] = {buffer, buffer};
    ASSERT_EQ(host.process(io, io, 64, &changes, nullptr), kResultOk);
    EXPECT_EQ(host.handler.restartsWith(kParamTitlesChanged), 0); // never from the audio side
    // The host tells the controller of the value it sent, as hosts do.
    ASSERT_EQ(host.controller->setParamNormalized(kParamLink, linked ? 0.0 : 1.0), kResultOk);
    // The controller already finds Link at this value, as the block applied it, yet the titles
    // have changed since the host last heard, so one restart is due.
    EXPECT_EQ(host.handler.restartsWith(kParamTitlesChanged), 1);
    EXPECT_NE(host.title(kParamFirstGate), before);
}

} // namespace
} // namespace tessarel::testing
