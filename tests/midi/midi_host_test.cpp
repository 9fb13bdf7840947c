// MIDI controllers as a host delivers them: event blocks through
// effProcessEvents, bindings from a prepared per-user file.
#include <gtest/gtest.h>

#include <memory>

#include "midi_test_support.h"
#include "tests/support/test_host.h"

namespace {

using namespace tessarel::miditest;
using tessarel::testing::HostCall;
using tessarel::testing::TestHost;

// One controller step, 1/127 as a float. Expected values go through the same float multiplication
// because EXPECT_EQ allows no rounding difference; 127 * kScale comes out as exactly 1.0f.
constexpr float kScale = 0.007874016f;

// PrivateHome::SetUp redirects both environment variables before a test body runs. The effect is
// not built there, because each test must first choose the file it will find.
class MidiHost : public PrivateHome {
protected:
    // The effect reads the file while it is built: prepare it first.
    void load(const Bytes& file)
    {
        writeBytes(userFile(), file);
        loadWithoutFile();
    }
    void loadWithoutFile()
    {
        host = std::make_unique<TestHost>();
        ASSERT_TRUE(host->loaded());
        host->resume();
        // Drops what was recorded while the effect was built and resumed, so that counts start
        // with the test's own events.
        host->clearCalls();
    }
    intptr_t send(EventBlock& block) { return host->dispatch(effProcessEvents, 0, 0, block.events()); }
    std::vector<HostCall> automation() const { return host->callsOf(audioMasterAutomate); }

    std::unique_ptr<TestHost> host;
};

TEST_F(MidiHost, PreparedFileBindsControllersAndIgnoresEntriesOutOfRange)
{
    // An entry is 32 plus the parameter index, and 31 means unassigned. So 32 + 70 = 102 is the
    // highest bound value, 103 would be parameter 71, and 0 would be parameter -32.
    Bytes file = unassignedFile();
    bind(file, 7, 32);        // Mix
    bind(file, 21, 32 + 2);   // Swing
    bind(file, 0, 32 + 70);   // last tie, highest bound value
    bind(file, 127, 32 + 9);  // gate of step 3
    bind(file, 30, 103);      // one past the last parameter
    bind(file, 31, 0xFF);     // -1
    bind(file, 40, 0x80);     // -128
    bind(file, 50, 0);
    load(file);

    EventBlock block;
    // Bound controllers come first, then the four with entries out of range, then unassigned
    // controller 1. Calls must follow event order, which gives 0, 2, 70, 9.
    for (int controller : {7, 21, 0, 127, 30, 31, 40, 50, 1})
        block.cc(controller, 127);
    EXPECT_EQ(send(block), 1);

    const auto calls = automation();
    ASSERT_EQ(calls.size(), 4u);
    const int expected[] = {0, 2, 70, 9};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[i].index, expected[i]);
        EXPECT_EQ(calls[i].opt, 1.0f);
        EXPECT_EQ(host->getParameter(expected[i]), 1.0f);
    }
}

TEST_F(MidiHost, EveryChannelDrivesTheSameParameter)
{
    Bytes file = unassignedFile();
    bind(file, 7, 32 + 4); // Adjust
    load(file);

    // The status bytes are 0xB0, 0xB9 and 0xBF. Each channel sends its own value (7, 70, 112), so
    // a parameter left from the previous round cannot pass.
    for (int channel : {1, 10, 16}) {
        host->clearCalls();
        EventBlock block;
        block.cc(7, 7 * channel, channel);
        send(block);
        const auto calls = automation();
        ASSERT_EQ(calls.size(), 1u) << "channel " << channel;
        EXPECT_EQ(calls[0].index, 4);
        EXPECT_EQ(calls[0].opt, static_cast<float>(7 * channel) * kScale);
        EXPECT_EQ(host->getParameter(4), static_cast<float>(7 * channel) * kScale);
    }
}

TEST_F(MidiHost, ValuesScaleBy127thsAndOnOffSwitchesBetween63And64)
{
    Bytes file = unassignedFile();
    bind(file, 1, 32);     // Mix
    bind(file, 2, 32 + 5); // Link, on strictly above 0.5
    load(file);

    struct Case {
        int value;
        float sent;
        float link;
    };
    // 63/127 is about 0.496 and 64/127 about 0.504, so these neighbours lie on either side of the
    // switch point. 0x80 | 63 is 191 and must act as 63.
    const Case cases[] = {
        {0, 0.0f, 0.0f},
        {63, 63.0f * kScale, 0.0f},
        {64, 64.0f * kScale, 1.0f},
        {127, 1.0f, 1.0f},
        {0x80 | 63, 63.0f * kScale, 0.0f}, // data bytes are 7 bits
    };
    for (const Case& c : cases) {
        host->clearCalls();
        EventBlock block;
        block.cc(1, c.value).cc(2, c.value);
        send(block);
        const auto calls = automation();
        ASSERT_EQ(calls.size(), 2u) << "value " << c.value;
        EXPECT_EQ(calls[0].opt, c.sent) << "value " << c.value;
        EXPECT_EQ(host->getParameter(0), c.sent) << "value " << c.value;
        EXPECT_EQ(host->getParameter(5), c.link) << "value " << c.value;
    }
    EXPECT_FLOAT_EQ(64.0f * kScale, 0.503937f);
}

TEST_F(MidiHost, ControllerNumberIsMaskedTo7Bits)
{
    Bytes file = unassignedFile();
    bind(file, 7, 32 + 2);
    load(file);
    EventBlock block;
    // midi() does not mask its arguments: 0x80 | 7 is 135, beyond the 128 entries until the top
    // bit is dropped.
    block.midi(0xB0, 0x80 | 7, 127);
    send(block);
    const auto calls = automation();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].index, 2);
}

TEST_F(MidiHost, OtherEventsAndMalformedBlocksAreIgnored)
{
    Bytes file = unassignedFile();
    // With no controller unassigned, an event mistaken for a control change would show up as an
    // automation call.
    for (int c = 0; c < 128; ++c)
        bind(file, c, 32); // every controller drives Mix
    load(file);

    EventBlock block;
    block.midi(0x90, 7, 100)  // note on
        .midi(0x80, 7, 100)   // note off
        .midi(0xA0, 7, 100)   // polyphonic aftertouch
        .midi(0xC0, 7, 100)   // program change
        .midi(0xD0, 7, 100)   // channel aftertouch
        .midi(0xE0, 7, 100)   // pitch bend
        .midi(0xF0, 7, 100)   // system message
        .midi(0x30, 7, 100)   // no status byte
        .sysEx()
        .nullEvent();
    EXPECT_EQ(send(block), 1);
    EXPECT_TRUE(automation().empty());

    // This block holds a real control change for a bound controller, so silence below shows that
    // the count was obeyed, not that there was nothing to find.
    EventBlock valid;
    valid.cc(7, 100);
    EXPECT_EQ(host->dispatch(effProcessEvents, 0, 0, valid.events(-5)), 1);
    EXPECT_EQ(host->dispatch(effProcessEvents, 0, 0, valid.events(0)), 1);
    EXPECT_EQ(host->dispatch(effProcessEvents, 0, 0, nullptr), 1);
    EXPECT_TRUE(automation().empty());
}

TEST_F(MidiHost, LongBlocksAreHandledInOrder)
{
    Bytes file = unassignedFile();
    bind(file, 7, 32);
    load(file);
    EventBlock block;
    // The values run 0..127 twice and then 0..43, so a dropped or swapped event breaks the
    // sequence. The parameter must end at 299 % 128 = 43 steps.
    for (int i = 0; i < 300; ++i)
        block.cc(7, i % 128);
    send(block);
    const auto calls = automation();
    ASSERT_EQ(calls.size(), 300u);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(calls[i].opt, static_cast<float>(i % 128) * kScale);
    EXPECT_EQ(host->getParameter(0), static_cast<float>(299 % 128) * kScale);
}

TEST_F(MidiHost, MissingFileCreatesTheFolderButNotTheFile)
{
    loadWithoutFile();
    EXPECT_TRUE(std::filesystem::is_directory(folder()));
    EXPECT_FALSE(std::filesystem::exists(userFile()));

    EventBlock block;
    for (int c = 0; c < 128; ++c)
        block.cc(c, 100);
    send(block);
    EXPECT_TRUE(automation().empty());
}

TEST_F(MidiHost, ShortFileBindsOnlyTheEntriesItHolds)
{
    Bytes file = unassignedFile();
    for (int c = 0; c < 128; ++c)
        bind(file, c, 32 + 3); // Shape
    // 200 - 147 leaves 53 entries: controller 52 is the last byte, at offset 199, and the binding
    // of controller 53 is cut off.
    file.resize(200);          // block and controllers 0..52
    load(file);

    EventBlock block;
    block.cc(52, 127).cc(53, 127);
    send(block);
    const auto calls = automation();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].index, 3);
}

TEST_F(MidiHost, LongFileIsReadOnlyAsFarAsTheFormatGoes)
{
    Bytes file = unassignedFile();
    bind(file, 127, 32 + 1); // Rate
    // Controller 127 is the format's last byte, at offset 274. The padding value 32 is itself a
    // valid binding to parameter 0, so it would not be harmless if it were taken for entries.
    file.resize(4096, 32);
    load(file);

    EventBlock block;
    block.cc(127, 127);
    send(block);
    const auto calls = automation();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].index, 1);
    EXPECT_EQ(readBytes(userFile()).size(), 4096u); // reading changes nothing
}

} // namespace
