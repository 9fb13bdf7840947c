// The program list "Factory" and the program-change parameter, against the
// VST 2.4 build's programs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "params/parameter_ids.h"
#include "tests/support/test_host.h"
#include "tests/vst3/vst2_bank_stream.h"
#include "tests/vst3/vst3_test_host.h"

namespace tessarel::testing {
namespace {

constexpr ParamID kProgram = 0x10001;

TEST(Vst3Programs, TheListHoldsTheSixtyFactoryPrograms)
{
    Vst3TestHost host;
    TestHost vst;
    ASSERT_TRUE(host.loaded()) << host.failure();
    auto* units = host.query<IUnitInfo>();
    ASSERT_NE(units, nullptr);
    ASSERT_EQ(units->getUnitCount(), 1);
    UnitInfo unit{};
    ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, 0);
    EXPECT_EQ(unit.parentUnitId, -1);
    ASSERT_EQ(units->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, unit.programListId);
    EXPECT_EQ(utf8Of(list.name, 128), "Factory");
    EXPECT_EQ(list.programCount, 60);
    for (int32_t p = 0; p < 60; ++p) {
        String128 name{};
        ASSERT_EQ(units->getProgramName(list.id, p, name), kResultOk);
        // The VST 2.4 side gives the name of its current program only, so each program is selected
        // before its name is read.
        vst.setProgram(p);
        EXPECT_EQ(utf8Of(name, 128), vst.programName()) << p;
        EXPECT_EQ(host.text(kProgram, p / 59.0), vst.programName()) << p;
    }
    String128 name{};
    // Valid indices end at 59; the index after, a negative one and an unknown list id must each be
    // refused.
    EXPECT_NE(units->getProgramName(list.id, 60, name), kResultOk);
    EXPECT_NE(units->getProgramName(list.id, -1, name), kResultOk);
    EXPECT_NE(units->getProgramName(list.id + 1, 0, name), kResultOk);
    EXPECT_NE(units->getUnitInfo(1, unit), kResultOk);
}

TEST(Vst3Programs, TheProgramChangeParameterLoadsAsVstSetProgram)
{
    Vst3TestHost host;
    TestHost vst;
    ASSERT_TRUE(host.loaded()) << host.failure();
    for (int32_t p : {0, 1, 17, 42, 59}) {
        // Edits first, which the program's load replaces.
        host.controller->setParamNormalized(kParamMix, 0.0625);
        vst.setParameter(kParamMix, 0.0625f);
        host.handler.calls.clear();
        ASSERT_EQ(host.controller->setParamNormalized(kProgram, p / 59.0), kResultOk);
        vst.setProgram(p);
        for (int32_t i = 0; i < kNumParams; ++i)
            ASSERT_EQ(host.value(static_cast<ParamID>(i)), static_cast<double>(vst.getParameter(i))) << p << ": " << i;
        EXPECT_EQ(host.value(kProgram), p / 59.0);
        // Counted after the value reads, since the notice is given at a later controller call and
        // not inside the one that set the program. However many reads follow, it must come once.
        EXPECT_EQ(host.handler.restartsWith(kParamValuesChanged), 1) << p;
    }
    // Values between and beyond programs take the nearest one.
    host.controller->setParamNormalized(kProgram, 10.4 / 59.0);
    EXPECT_EQ(host.value(kProgram), 10 / 59.0);
    host.controller->setParamNormalized(kProgram, 5.0);
    EXPECT_EQ(host.value(kProgram), 1.0);
    host.controller->setParamNormalized(kProgram, -1.0);
    EXPECT_EQ(host.value(kProgram), 0.0);
}

TEST(Vst3Programs, RenamedProgramsInALoadedBankAreReported)
{
    TestHost vst;
    vst.setProgram(4);
    char name[25] = "Renamed four";
    vst.dispatch(effSetProgramName, 0, 0, name);
    void* data = nullptr;
    // The chunk call hands out a pointer into memory the plugin owns, so the bytes are copied into
    // the stream while that instance is still alive and unchanged.
    const auto size = vst.dispatch(effGetChunk, 0, 0, &data);
    ASSERT_EQ(size, 2880);
    const auto* bank = static_cast<const unsigned char*>(data);
    const std::vector<unsigned char> s = migrationStream({bank, bank + size}, 4, false);
    Vst3TestHost host;
    ASSERT_EQ(host.loadState(s), kResultOk);
    int reported = 0;
    for (const HandlerCall& c : host.handler.calls) {
        if (c.kind == HandlerCall::programListChange) {
            EXPECT_EQ(c.id, 4);
            ++reported;
        }
    }
    // Only program 4 differs in name from the factory list, so a single report is due, and none
    // for the 59 others.
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(host.text(kProgram, 4 / 59.0), "Renamed four");
}

} // namespace
} // namespace tessarel::testing
