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
#include "tests/support/pattern_reference.h"
#include "tests/support/test_host.h"

namespace {

using namespace tessarel::miditest;
using tessarel::testing::HostStep;
using tessarel::testing::Notes;
using tessarel::testing::PatternNote;
using tessarel::testing::PatternSetup;
using tessarel::testing::Quantising;
using tessarel::testing::TestHost;

const char* const kNoteWords[] = {"off", "program", "restart", "both"};
const char* const kQuantiseWords[] = {"off", "beat", "bar"};

struct Render {
    std::vector<float> left, right;
    bool operator==(const Render&) const = default;
};

float inputSample(int64_t frame, int channel)
{
    return static_cast<float>(0.5 * std::sin(0.013 * static_cast<double>(frame) + channel));
}

class PatternHost : public PrivateHome {
protected:
    void writeChoice(Notes notes, Quantising quantise)
    {
        const std::string text = std::string("scale=auto\nnotes=") + kNoteWords[static_cast<int>(notes)] +
                                 "\nquantise=" + kQuantiseWords[static_cast<int>(quantise)] + "\n";
        writeBytes(folder() / "Tessarel-editor.txt", Bytes(text.begin(), text.end()));
    }

    std::unique_ptr<TestHost> load(const PatternSetup& s)
    {
        auto host = std::make_unique<TestHost>();
        EXPECT_TRUE(host->loaded());
        host->timeInfo.sampleRate = s.sampleRate;
        host->timeInfo.tempo = s.tempo;
        host->timeInfo.timeSigNumerator = s.barNumerator;
        host->timeInfo.timeSigDenominator = s.barDenominator;
        host->timeInfo.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid |
                               (s.playing ? kVstTransportPlaying : 0);
        host->resume(static_cast<float>(s.sampleRate), s.blockSize);
        return host;
    }

    // Frames [start, start + frames) of the input through the host.
    static void play(TestHost& host, Render& out, int64_t start, int32_t frames)
    {
        std::vector<float> inL(frames + 1), inR(frames + 1);
        for (int32_t i = 0; i < frames; ++i) {
            inL[i] = inputSample(start + i, 0);
            inR[i] = inputSample(start + i, 1);
        }
        float* in[2] = {inL.data(), inR.data()};
        float* outs[2] = {out.left.data() + start, out.right.data() + start};
        host.process(in, outs, frames);
    }

    // The plug-in with the notes in its event blocks.
    Render withNotes(const PatternSetup& s, const std::vector<PatternNote>& notes)
    {
        auto host = load(s);
        Render out{std::vector<float>(static_cast<std::size_t>(s.blocks) * s.blockSize + 1),
                   std::vector<float>(static_cast<std::size_t>(s.blocks) * s.blockSize + 1)};
        for (int32_t b = 0; b < s.blocks; ++b) {
            EventBlock events;
            for (const PatternNote& n : notes)
                if (n.block == b) {
                    events.midi(n.bytes[0], n.bytes[1], n.bytes[2]);
                }
            VstEvents* list = events.events();
            int k = 0;
            for (const PatternNote& n : notes)
                if (n.block == b)
                    reinterpret_cast<VstMidiEvent*>(
                        reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(list) + offsetof(VstEvents, events))[k++])
                        ->deltaFrames = n.delta;
            host->dispatch(effProcessEvents, 0, 0, list);
            host->timeInfo.ppqPos = tessarel::testing::blockPosition(s, b);
            play(*host, out, static_cast<int64_t>(b) * s.blockSize, s.blockSize);
        }
        lastProgram = host->program();
        updateDisplays = host->callsOf(audioMasterUpdateDisplay).size();
        return out;
    }

    // The reference host: the same input, no notes, the contract's steps.
    Render reference(const PatternSetup& s, const std::vector<HostStep>& steps)
    {
        auto host = load(s);
        Render out{std::vector<float>(static_cast<std::size_t>(s.blocks) * s.blockSize + 1),
                   std::vector<float>(static_cast<std::size_t>(s.blocks) * s.blockSize + 1)};
        for (const HostStep& step : steps) {
            if (step.select) {
                host->setProgram(step.program);
                continue;
            }
            host->timeInfo.ppqPos = step.ppqPos;
            play(*host, out, static_cast<int64_t>(step.block) * s.blockSize + step.start, step.frames);
        }
        referenceProgram = host->program();
        return out;
    }

    void expectSameAsReference(const PatternSetup& s, const std::vector<PatternNote>& notes)
    {
        writeChoice(s.notes, s.quantise);
        const Render got = withNotes(s, notes);
        const Render want = reference(s, tessarel::testing::referenceSteps(s, notes));
        EXPECT_TRUE(got == want) << "block " << s.blockSize << " notes " << kNoteWords[static_cast<int>(s.notes)]
                                 << " quantise " << kQuantiseWords[static_cast<int>(s.quantise)] << " playing "
                                 << s.playing;
        EXPECT_EQ(lastProgram, referenceProgram);
    }

    // Notes at absolute frames, delivered in the blocks they fall in.
    static std::vector<PatternNote> at(const PatternSetup& s, const std::vector<std::pair<int64_t, std::vector<int>>>& list)
    {
        std::vector<PatternNote> notes;
        for (const auto& [frame, b] : list)
            notes.push_back({static_cast<int32_t>(frame / s.blockSize), static_cast<int32_t>(frame % s.blockSize),
                             {static_cast<uint8_t>(b[0]), static_cast<uint8_t>(b[1]), static_cast<uint8_t>(b[2])}});
        return notes;
    }

    int32_t lastProgram = -1;
    int32_t referenceProgram = -1;
    std::size_t updateDisplays = 0;
};

// Notes after the first block: program notes, a note outside them, program
// changes, two notes at one frame.
const std::vector<std::pair<int64_t, std::vector<int>>> kNotes = {
    {5000, {0x90, 40, 100}},  {20000, {0x93, 100, 64}}, {33333, {0xC2, 7, 0}},   {50001, {0x90, 50, 1}},
    {61000, {0x9F, 36, 127}}, {70000, {0x90, 41, 90}},  {70000, {0x90, 42, 90}}, {90000, {0x90, 95, 100}},
};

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
        EXPECT_TRUE(withNotes(upTo, before) == reference(upTo, tessarel::testing::referenceSteps(upTo, before)));
    }
}

} // namespace
