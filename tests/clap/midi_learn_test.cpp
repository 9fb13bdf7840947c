// MIDI learn through the note port: controllers bound in the per-user file
// drive their parameters, learn mode binds the next controller moved, and
// the host hears of each change as a gesture.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "params/parameter_ids.h"
#include "tests/clap/in_process.h"
#include "tests/support/learn_file_test.h"

namespace tessarel::testing {
namespace {

class ClapMidiLearn : public LearnFileTest {
protected:
    static void sendControl(ClapTestHost& host, std::initializer_list<std::array<uint8_t, 3>> messages)
    {
        EventList events;
        uint32_t time = 0;
        for (const auto& m : messages)
            events.midi(time += 10, m[0], m[1], m[2]);
        float buffer[128] = {};
        float* io[2] = {buffer, buffer};
        host.process(io, io, 128, &events);
    }
};

TEST_F(ClapMidiLearn, BoundControllersOnAnyChannelDriveTheirParameters)
{
    bind(21, kParamSwing);
    ClapTestHost host({}, &clap_entry);
    ASSERT_TRUE(host.activate(44100.0, 128));
    sendControl(host, {{0xB0, 21, 0}, {0xB9, 21, 127}, {0x90, 21, 64}, {0xB0, 22, 5}});
    EXPECT_EQ(host.value(kParamSwing), 1.0);
    const std::vector<OutputEvent> out = host.takeOutput();
    ASSERT_EQ(out.size(), 4u); // one gesture for the block, with both values
    EXPECT_EQ(out[0].type, clap::kEventParamGestureBegin);
    EXPECT_EQ(out[1].value, 0.0);
    EXPECT_EQ(out[2].value, 1.0);
    EXPECT_EQ(out[3].type, clap::kEventParamGestureEnd);
    for (const OutputEvent& e : out)
        EXPECT_EQ(e.paramId, static_cast<uint32_t>(kParamSwing));
}

TEST_F(ClapMidiLearn, LearnModeBindsTheNextControllerAndSavesTheFile)
{
    ClapTestHost host({}, &clap_entry);
    ASSERT_TRUE(host.activate(44100.0, 128));
    EditController& editor = editorSideOf(host);
    editor.setLearnMode(true);
    editor.setLearnTarget(kParamFirstGate + 2);
    sendControl(host, {{0xB3, 74, 63}});
    EXPECT_EQ(instanceOf(host).effect().learnMapEntry(74), 32 + kParamFirstGate + 2);
    EXPECT_EQ(host.value(kParamFirstGate + 2), 0.0); // 63: 0.496, off
    sendControl(host, {{0xB0, 74, 64}});
    EXPECT_EQ(host.value(kParamFirstGate + 2), 1.0);
    editor.setLearnMode(false);
    EXPECT_EQ(std::filesystem::file_size(userFile()), 275u);

    // A new instance reads the binding back.
    ClapTestHost other({}, &clap_entry);
    ASSERT_TRUE(other.activate(44100.0, 128));
    sendControl(other, {{0xB0, 74, 127}});
    EXPECT_EQ(other.value(kParamFirstGate + 2), 1.0);
    sendControl(other, {{0xB0, 74, 0}});
    EXPECT_EQ(other.value(kParamFirstGate + 2), 0.0);
}

} // namespace
} // namespace tessarel::testing
