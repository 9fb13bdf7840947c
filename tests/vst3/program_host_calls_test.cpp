// How the host learns of a program change: never from inside its own call
// (a host that holds a lock around setParamNormalized and takes it again
// in restartComponent waits forever), but at its next call; and programs
// chosen by a point inside process().
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "params/parameter_ids.h"
#include "tests/support/test_host.h"
#include "tests/vst3/vst3_test_host.h"

namespace tessarel::testing {
namespace {

constexpr ParamID kProgram = 0x10001;

// A host like Ardour 7: its program change holds a lock that its
// restartComponent takes again, and on a restart it reads every value back
// through the controller.
class LockingHandler final : public HostObject<IComponentHandler> {
public:
    explicit LockingHandler(IEditController& c) : controller(c) {}
    tresult beginEdit(ParamID) override { return kResultOk; }
    tresult performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult endEdit(ParamID) override { return kResultOk; }
    tresult restartComponent(int32_t flags) override
    {
        if (locked)
            ++deadlocks; // the real host would wait here for ever
        if ((flags & kParamValuesChanged) == 0)
            return kResultOk;
        ++valueRestarts;
        seen.clear();
        for (int32_t i = 0; i < kNumParams; ++i)
            seen.push_back(controller.getParamNormalized(static_cast<ParamID>(i)));
        return kResultOk;
    }

    IEditController& controller;
    bool locked = false;
    int deadlocks = 0;
    int valueRestarts = 0;
    std::vector<ParamValue> seen;
};

TEST(Vst3ProgramHostCalls, TheHostIsToldAfterItsProgramChangeHasReturned)
{
    Vst3TestHost host;
    ASSERT_TRUE(host.loaded()) << host.failure();
    LockingHandler locking(*host.controller);
    ASSERT_EQ(host.controller->setComponentHandler(&locking), kResultOk);
    TestHost vst;
    // 5 has Link on, 4 off: the change renames the gates as well.
    for (int32_t p : {5, 4, 59}) {
        locking.valueRestarts = 0;
        locking.locked = true;
        ASSERT_EQ(host.controller->setParamNormalized(kProgram, p / 59.0), kResultOk);
        locking.locked = false;
        EXPECT_EQ(locking.valueRestarts, 0) << p;
        // The host's next call tells it, once; the values it reads then are
        // the program's.
        host.controller->setParamNormalized(kParamMix, host.value(kParamMix));
        host.value(kParamRate);
        EXPECT_EQ(locking.valueRestarts, 1) << p;
        vst.setProgram(p);
        ASSERT_EQ(locking.seen.size(), static_cast<std::size_t>(kNumParams));
        for (int32_t i = 0; i < kNumParams; ++i)
            ASSERT_EQ(locking.seen[static_cast<std::size_t>(i)], static_cast<double>(vst.getParameter(i))) << p << ": " << i;
    }
    EXPECT_EQ(locking.deadlocks, 0);
    host.controller->setComponentHandler(&host.handler);
}

TEST(Vst3ProgramHostCalls, AProgramPointInProcessLoadsAtTheControllersNextCall)
{
    Vst3TestHost host;
    ASSERT_TRUE(host.loaded()) << host.failure();
    ASSERT_TRUE(host.activate(44100.0, 64));
    TestHost vst;
    std::vector<float> left(64, 0.0f), right(64, 0.0f);
    float* io[2] = {left.data(), right.data()};
    struct Case {
        std::vector<std::pair<int32_t, ParamValue>> points; // of the Program parameter
        int32_t loaded;                                     // the program after the next call
        int restarts;                                       // value restarts the host sees
    };
    const Case cases[] = {
        {{{10, 17 / 59.0}}, 17, 1},
        {{{0, 3 / 59.0}, {40, 42 / 59.0}}, 42, 1}, // the block's last point counts
        {{{5, 42 / 59.0}}, 42, 0},                 // the current program: nothing to do
        {{{5, 2.0}}, 59, 1},                       // beyond the list: the nearest program
    };
    for (const Case& c : cases) {
        ParamChanges changes;
        for (const auto& [offset, value] : c.points)
            changes.add(kProgram, offset, value);
        ASSERT_EQ(host.process(io, io, 64, &changes, nullptr), kResultOk);
        host.handler.calls.clear();
        EXPECT_EQ(host.value(kProgram), c.loaded / 59.0);
        EXPECT_EQ(host.handler.restartsWith(kParamValuesChanged), c.restarts) << c.loaded;
        vst.setProgram(c.loaded);
        for (int32_t i = 0; i < kNumParams; ++i)
            ASSERT_EQ(host.value(static_cast<ParamID>(i)), static_cast<double>(vst.getParameter(i))) << c.loaded << ": " << i;
    }
    // A NaN point asks for nothing.
    ParamChanges changes;
    changes.add(kProgram, 0, std::numeric_limits<double>::quiet_NaN());
    ASSERT_EQ(host.process(io, io, 64, &changes, nullptr), kResultOk);
    EXPECT_EQ(host.value(kProgram), 1.0);
    // A state loaded before the controller's next call wins over the point.
    const std::vector<unsigned char> state = host.saveState();
    changes.clear();
    changes.add(kProgram, 0, 7 / 59.0);
    ASSERT_EQ(host.process(io, io, 64, &changes, nullptr), kResultOk);
    ASSERT_EQ(host.loadState(state), kResultOk);
    EXPECT_EQ(host.value(kProgram), 1.0);
}

} // namespace
} // namespace tessarel::testing
