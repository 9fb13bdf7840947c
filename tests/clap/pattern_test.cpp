// MIDI patterns through Tessarel.clap: notes as MIDI events and as CLAP
// note-ons, rendered against the VST 2.4 reference host that cuts blocks,
// selects programs and relocates as the contract says; the selection told
// to the host as parameter events; the choice in the state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/clap/sessions.h"
#include "tests/midi/midi_test_support.h"
#include "tests/support/pattern_render.h"

namespace tessarel::testing {
namespace {

using miditest::Bytes;

class ClapPattern : public miditest::PrivateHome {
protected:
    void writeChoice(Notes notes, Quantising quantise)
    {
        const std::string text = patternChoiceText(notes, quantise);
        miditest::writeBytes(folder() / "Tessarel-editor.txt", Bytes(text.begin(), text.end()));
    }

    // The transport once, at the start: the plug-in runs on from it as the
    // VST 2.4 host's positions do (p + frames * T / (60 * rate)).
    PatternRender render(ClapTestHost& clap, const PatternSetup& s, const std::vector<PatternNote>& notes,
                         bool asNoteEvents)
    {
        EXPECT_TRUE(clap.activate(s.sampleRate, static_cast<uint32_t>(s.blockSize)));
        PatternRender out(patternFrames(s));
        EventList events;
        for (int32_t b = 0; b < s.blocks; ++b) {
            events.clear();
            if (b == 0)
                events.transport(0, s.start, s.tempo, s.playing);
            for (const PatternNote& n : notes) {
                if (n.block != b)
                    continue;
                const auto time = static_cast<uint32_t>(n.delta);
                if (asNoteEvents && (n.bytes[0] & 0xF0) == 0x90) {
                    clap::EventNote note{};
                    note.header = {sizeof note, time, clap::kCoreEventSpaceId, clap::kEventNoteOn, 0};
                    note.noteId = -1;
                    note.channel = static_cast<int16_t>(n.bytes[0] & 15);
                    note.key = n.bytes[1];
                    note.velocity = n.bytes[2] / 127.0;
                    events.raw(note.header, sizeof note);
                } else {
                    events.midi(time, n.bytes[0], n.bytes[1], n.bytes[2]);
                }
            }
            PatternBlock block(out, s, b);
            clap.process(block.in, block.out, static_cast<uint32_t>(s.blockSize), &events);
        }
        return out;
    }
};

TEST_F(ClapPattern, EveryModeAndQuantiseMatchesTheReferenceHost)
{
    forEachPatternCase({64, 1000}, 1.25, [&](const PatternSetup& s) {
        writeChoice(s.notes, s.quantise);
        const auto list = patternNotesAt(s, patternTestNotes());
        const PatternRender want = referencePatternRender(s, list);
        for (bool asNoteEvents : {false, true}) {
            ClapTestHost clap;
            EXPECT_TRUE(render(clap, s, list, asNoteEvents) == want)
                << s.blockSize << " " << patternChoiceText(s.notes, s.quantise) << " playing " << s.playing
                << " note events " << asNoteEvents;
        }
    });
}

TEST_F(ClapPattern, ChoiceOffIgnoresNotesBitForBit)
{
    writeChoice(Notes::off, Quantising::off);
    PatternSetup s;
    s.start = 1.25;
    ClapTestHost withNotes, without;
    EXPECT_TRUE(render(withNotes, s, patternNotesAt(s, patternTestNotes()), false) == render(without, s, {}, false));
    EXPECT_EQ(withNotes.value(kParamRate), without.value(kParamRate));
}

TEST_F(ClapPattern, SelectionIsToldAsParameterEventsAtItsFrame)
{
    writeChoice(Notes::program, Quantising::off);
    PatternSetup s;
    s.blocks = 2;
    ClapTestHost clap;
    ClapTestHost expected;
    const auto* presets = expected.extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
    ASSERT_TRUE(presets->fromLocation(expected.plugin(), clap::kPresetLocationPlugin, nullptr, "4"));
    render(clap, s, {{1, 77, {0x90, 40, 100}}}, false);
    std::vector<OutputEvent> values;
    for (const OutputEvent& e : clap.takeOutput())
        if (e.type == clap::kEventParamValue)
            values.push_back(e);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kNumParams));
    for (const OutputEvent& e : values) {
        EXPECT_EQ(e.time, 77u);
        EXPECT_EQ(e.value, expected.value(e.paramId)) << e.paramId;
        EXPECT_EQ(clap.value(e.paramId), e.value);
    }
}

TEST_F(ClapPattern, ASelectionInABlockWithoutEventsKeepsAStrictHostsMode)
{
    // The note asks for program 4 at the next bar, which falls in a later
    // block that has the transport alone: the selection and its values for
    // the host are computed in the processing mode there too.
    writeChoice(Notes::program, Quantising::bar);
    ClapTestHost expected;
    const auto* presets = expected.extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
    ASSERT_TRUE(presets->fromLocation(expected.plugin(), clap::kPresetLocationPlugin, nullptr, "4"));
    constexpr double kRate = 44100.0;
    constexpr uint32_t kBlock = 512;
    ClapTestHost clap;
    clap.strictFloatingPoint = true;
    ASSERT_TRUE(clap.activate(kRate, kBlock));
    std::vector<float> left(kBlock, 0.25f), right(kBlock, -0.25f);
    float* io[2] = {left.data(), right.data()};
    EventList note;
    note.midi(0, 0x90, 40, 100);
    for (int block = 0; block < 200; ++block) { // the bar at 4 quarters is in block 141
        const clap::EventTransport transport = makeTransport(0.5 + block * kBlock * 128.0 / (60.0 * kRate), 128.0, true);
        ASSERT_EQ(clap.process(io, io, kBlock, block == 0 ? &note : nullptr, &transport), clap::kProcessContinue);
        ASSERT_EQ(clap.modeAfterProcess, clap.modeBeforeProcess) << block;
    }
    for (uint32_t id = 0; id < static_cast<uint32_t>(kNumParams); ++id)
        EXPECT_EQ(clap.value(id), expected.value(id)) << id;
}

TEST_F(ClapPattern, StateCarriesTheChoiceAndOlderStatesLoadWithOff)
{
    writeChoice(Notes::both, Quantising::beat);
    ClapTestHost source;
    const std::vector<uint8_t> saved = source.saveState(7);
    ASSERT_EQ(saved.size(), 2908u);
    EXPECT_EQ(saved[8], 2);

    writeChoice(Notes::off, Quantising::bar);
    ClapTestHost target;
    ASSERT_EQ(target.saveState().size(), 2900u); // the default: the state as before
    const std::vector<uint8_t> older = target.saveState();
    ASSERT_TRUE(target.loadState(saved, 5));
    EXPECT_EQ(target.saveState(), saved);

    // A damaged choice is refused and changes nothing.
    for (std::size_t at : {2900u, 2901u, 2902u, 2905u}) {
        std::vector<uint8_t> damaged = saved;
        damaged[at] ^= 0x01;
        EXPECT_FALSE(target.loadState(damaged)) << at;
        EXPECT_EQ(target.saveState(), saved) << at;
    }
    EXPECT_FALSE(target.loadState(std::vector<uint8_t>(saved.begin(), saved.end() - 1)));

    // A version 1 state: the choice is the default again.
    ASSERT_TRUE(target.loadState(older));
    EXPECT_EQ(target.saveState(), older);
}

} // namespace
} // namespace tessarel::testing
