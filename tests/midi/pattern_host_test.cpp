// MIDI patterns through the VST 2.4 entry points: renders with notes at
// chosen frames against a reference host that plays the same input without
// notes, cutting the blocks, calling setProgram and relocating exactly as
// the contract says (tests/support/pattern_reference.h).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "midi_test_support.h"
#include "tests/support/pattern_render.h"
#include "tests/support/test_host.h"

namespace {

using namespace tessarel::miditest;
using namespace tessarel::testing;
using Render = PatternRender;

class PatternHost : public PrivateHome {
protected:
    void writeChoice(Notes notes, Quantising quantise)
    {
        const std::string text = "scale=auto\n" + patternChoiceText(notes, quantise);
        writeBytes(folder() / "Tessarel-editor.txt", Bytes(text.begin(), text.end()));
    }

    // The plug-in with the notes in its event blocks.
    Render withNotes(const PatternSetup& s, const std::vector<PatternNote>& notes)
    {
        auto host = loadPatternVst(s);
        Render out(patternFrames(s));
        for (int32_t b = 0; b < s.blocks; ++b) {
            EventBlock events;
            for (const PatternNote& n : notes)
                if (n.block == b)
                    events.midi(n.bytes[0], n.bytes[1], n.bytes[2]).delta(n.delta);
            host->dispatch(effProcessEvents, 0, 0, events.events());
            host->timeInfo.ppqPos = blockPosition(s, b);
            playPatternVst(*host, out, static_cast<int64_t>(b) * s.blockSize, s.blockSize);
        }
        lastProgram = host->program();
        updateDisplays = host->callsOf(audioMasterUpdateDisplay).size();
        return out;
    }

    Render reference(const PatternSetup& s, const std::vector<PatternNote>& notes)
    {
        return referencePatternRender(s, notes, &referenceProgram);
    }

    void expectSameAsReference(const PatternSetup& s, const std::vector<PatternNote>& notes)
    {
        writeChoice(s.notes, s.quantise);
        const Render got = withNotes(s, notes);
        const Render want = reference(s, notes);
        EXPECT_TRUE(got == want) << "block " << s.blockSize << " " << patternChoiceText(s.notes, s.quantise)
                                 << " playing " << s.playing;
        EXPECT_EQ(lastProgram, referenceProgram);
    }

    static std::vector<PatternNote> at(const PatternSetup& s,
                                       const std::vector<std::pair<int64_t, std::vector<int>>>& list)
    {
        return patternNotesAt(s, list);
    }

    int32_t lastProgram = -1;
    int32_t referenceProgram = -1;
    std::size_t updateDisplays = 0;
};

const auto& kNotes = patternTestNotes();

TEST_F(PatternHost, EveryModeAndQuantiseMatchesTheReferenceHostAtSeveralBlockSizes)
{
    for (int32_t blockSize : {64, 512, 1000})
        for (bool playing : {true, false})
            for (Notes notes : {Notes::program, Notes::restart, Notes::both})
                for (Quantising quantise : {Quantising::off, Quantising::beat, Quantising::bar}) {
                    PatternSetup s;
                    s.blockSize = blockSize;
                    s.blocks = 120000 / blockSize;
                    s.playing = playing;
                    s.start = 1.3;
                    s.notes = notes;
                    s.quantise = quantise;
                    expectSameAsReference(s, at(s, kNotes));
                }
}

TEST_F(PatternHost, BarsFollowTheHostsTimeSignature)
{
    PatternSetup s;
    s.blocks = 240;
    s.barNumerator = 3;
    s.barDenominator = 4;
    s.quantise = Quantising::bar;
    expectSameAsReference(s, at(s, kNotes));
    s.barNumerator = 7;
    s.barDenominator = 8;
    expectSameAsReference(s, at(s, kNotes));
}

TEST_F(PatternHost, SelectionIsWhatTheHostReadsBack)
{
    PatternSetup s;
    s.notes = Notes::program;
    writeChoice(s.notes, s.quantise);
    withNotes(s, at(s, {{5000, {0x90, 40, 100}}, {9000, {0xC0, 17, 0}}}));
    EXPECT_EQ(lastProgram, 17);
    EXPECT_EQ(updateDisplays, 2u);
}

TEST_F(PatternHost, ChoiceOffIgnoresNotesBitForBit)
{
    PatternSetup s;
    s.notes = Notes::off;
    writeChoice(Notes::off, Quantising::off);
    const Render got = withNotes(s, at(s, kNotes));
    EXPECT_EQ(lastProgram, 0);
    EXPECT_EQ(updateDisplays, 0u);
    const Render plain = withNotes(s, {});
    EXPECT_TRUE(got == plain);
    // and the choice on does change the render, so the comparisons above see something
    s.notes = Notes::both;
    writeChoice(Notes::both, Quantising::off);
    EXPECT_FALSE(withNotes(s, at(s, kNotes)) == plain);
}

TEST_F(PatternHost, BadInputIsDefined)
{
    for (Notes notes : {Notes::program, Notes::restart, Notes::both}) {
        PatternSetup s;
        s.blockSize = 256;
        s.blocks = 300;
        s.notes = notes;
        std::vector<PatternNote> bad = {
            {3, 10, {0x90, 127, 100}},  // note 127: restarts, selects nothing
            {5, 10, {0x90, 40, 0}},     // velocity 0: a note-off
            {6, 10, {40, 100, 0}},      // running status: no status byte
            {7, 10, {0xC0, 60, 0}},     // program changes out of range
            {7, 11, {0xC0, 127, 0}},
            {8, 5000, {0x90, 44, 100}}, // past the block's end: its last frame
            {9, -40, {0x90, 45, 100}},  // before its start: frame 0
            {10, 100, {0x90, 46, 100}}, // out of order: at the earlier frame
            {10, 50, {0x90, 47, 100}},
            {11, 0, {0x80, 48, 100}},   // note-off
        };
        for (int i = 0; i < 3000; ++i) // thousands of notes in one block
            bad.push_back({20, i % 256, {0x90, static_cast<uint8_t>(36 + i % 60), 100}});
        writeChoice(s.notes, s.quantise);
        const Render got = withNotes(s, bad);
        for (float v : got.left)
            ASSERT_TRUE(std::isfinite(v));
        if (notes != Notes::restart)
            EXPECT_EQ(lastProgram, (36 + 2999 % 60) - 36);
        // Up to the crowded block the reference host's steps hold.
        PatternSetup upTo = s;
        upTo.blocks = 20;
        const std::vector<PatternNote> before(bad.begin(), bad.begin() + 10);
        writeChoice(s.notes, s.quantise);
        EXPECT_TRUE(withNotes(upTo, before) == reference(upTo, before));
    }
}

} // namespace
