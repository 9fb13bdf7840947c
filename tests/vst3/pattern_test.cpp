// MIDI patterns through the VST3 component: note-ons of the event bus and
// program changes the host maps to the Program parameter, rendered against
// the VST 2.4 reference host that cuts blocks, selects programs and
// relocates as the contract says; the selection as output points; the
// choice in the state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "params/parameter_ids.h"
#include "tests/support/pattern_render.h"
#include "tests/support/user_folders.h"
#include "tests/vst3/vst3_test_host.h"

namespace tessarel::testing {
namespace {

// The Program parameter as hosts see it: id 0x10001, a list of 60 steps.
constexpr ParamID kProgramId = 0x10001;
// Maps a program to its normalised value, such as 4 to 4 / 59, about 0.0678. Sent and expected
// values use this same division, so they can be compared exactly.
double programValue(int program)
{
    return static_cast<double>(program) / 59.0;
}

// Gives each test a temporary home and config folder, so the choice file written there never
// touches the user's own. Tests write the choice first and create the host afterwards. render()
// turns a list of MIDI notes into VST3 events and parameter points block by block and returns the
// audio, while the points the component sends out gather in outputPoints.
class Vst3Pattern : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the string has to be writable and is
        // read back for the folder's name.
        std::string pattern = (std::filesystem::temp_directory_path() / "tessarel-vst3-midi-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // Set only once the folder exists. TearDown runs even when SetUp has failed, and then
        // finds an empty path and removes nothing.
        root = pattern;
        setUserFolders(root / "home", root / "config");
    }
    void TearDown() override
    {
        // The overload with an error code does not throw, so a failed clean-up cannot fail the
        // test.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    void writeChoice(Notes notes, Quantising quantise)
    {
        std::filesystem::create_directories(root / "config" / "Tessarel");
        // Truncating replaces the previous choice, as one test writes several. The stream is a
        // temporary that closes at the end of the statement, so the file is complete before a host
        // is created.
        std::ofstream(root / "config" / "Tessarel" / "Tessarel-editor.txt", std::ios::trunc)
            << patternChoiceText(notes, quantise);
    }

    // A process context every block, as the VST 2.4 host's positions.
    PatternRender render(Vst3TestHost& host, const PatternSetup& s, const std::vector<PatternNote>& notes)
    {
        EXPECT_TRUE(host.activate(s.sampleRate, s.blockSize));
        PatternRender out(patternFrames(s));
        Vst3EventList events;
        ParamChanges changes;
        // The host keeps a pointer to this local list for all blocks; its contents are replaced
        // for each block.
        host.inputEvents = &events;
        for (int32_t b = 0; b < s.blocks; ++b) {
            events.events.clear();
            changes.clear();
            for (const PatternNote& n : notes) {
                if (n.block != b)
                    continue;
                // The upper four bits of the status byte give the message kind and the lower four
                // the channel. A program change carries its number in the second byte and becomes
                // a parameter point at the same frame, not an event.
                if ((n.bytes[0] & 0xF0) == 0xC0) { // the host maps program changes to Program
                    changes.add(kProgramId, n.delta, programValue(n.bytes[1]));
                    continue;
                }
                Event e{};
                e.sampleOffset = n.delta;
                // Whatever is neither a program change nor status 0x90 is sent as a note-off,
                // while a 0x90 of velocity 0 stays a note-on.
                e.type = (n.bytes[0] & 0xF0) == 0x90 ? Event::kNoteOnEvent : Event::kNoteOffEvent;
                e.noteOn.channel = static_cast<int16_t>(n.bytes[0] & 15);
                e.noteOn.pitch = n.bytes[1];
                // VST3 velocities run from 0 to 1, so MIDI 100 becomes about 0.787.
                e.noteOn.velocity = static_cast<float>(n.bytes[2]) / 127.0f;
                e.noteOn.noteId = -1;
                events.events.push_back(e);
            }
            // The position is supplied even when the transport is stopped; only the playing flag
            // is taken away.
            ProcessContext context = playingContext(blockPosition(s, b), s.tempo, s.sampleRate);
            if (!s.playing)
                context.state &= ~ProcessContext::kPlaying;
            context.state |= ProcessContext::kTimeSigValid;
            context.timeSigNumerator = s.barNumerator;
            context.timeSigDenominator = s.barDenominator;
            // Widened before multiplying, so long renders cannot overflow 32 bits. The input is
            // computed from this absolute frame, which makes the signal independent of the block
            // size.
            const int64_t start = static_cast<int64_t>(b) * s.blockSize;
            std::vector<float> inL(static_cast<std::size_t>(s.blockSize)), inR(inL.size());
            for (int32_t i = 0; i < s.blockSize; ++i) {
                inL[static_cast<std::size_t>(i)] = patternInput(start + i, 0);
                inR[static_cast<std::size_t>(i)] = patternInput(start + i, 1);
            }
            float* in[2] = {inL.data(), inR.data()};
            float* o[2] = {out.left.data() + start, out.right.data() + start};
            host.process(in, o, s.blockSize, &changes, &context);
            // Offsets count from the start of their own block, and the points are appended, so
            // several renders in one test add up.
            for (ParamQueue* q : host.output.queues)
                for (const auto& point : q->points)
                    outputPoints.push_back({q->id, point.first, point.second});
        }
        // The event list dies with this function, and the host must not keep pointing at it.
        host.inputEvents = nullptr;
        return out;
    }

    struct OutputPoint {
        ParamID id;
        int32_t offset;
        ParamValue value;
    };
    std::vector<OutputPoint> outputPoints;
    std::filesystem::path root;
};

TEST_F(Vst3Pattern, EveryModeAndQuantiseMatchesTheReferenceHost)
{
    for (int32_t blockSize : {64, 1000})
        for (bool playing : {true, false})
            for (Notes notes : {Notes::program, Notes::restart, Notes::both})
                for (Quantising quantise : {Quantising::off, Quantising::beat, Quantising::bar}) {
                    PatternSetup s;
                    s.blockSize = blockSize;
                    // 120000 divides evenly by both sizes, giving 1875 blocks of 64 or 120 of
                    // 1000, so both render the same length.
                    s.blocks = 120000 / blockSize;
                    s.playing = playing;
                    s.start = 1.3;
                    // The reference render takes the choice from these fields, the component from
                    // the file written below; both must name the same one.
                    s.notes = notes;
                    s.quantise = quantise;
                    writeChoice(notes, quantise);
                    const auto list = patternNotesAt(s, patternTestNotes());
                    Vst3TestHost host;
                    ASSERT_TRUE(host.loaded());
                    EXPECT_TRUE(render(host, s, list) == referencePatternRender(s, list))
                        << blockSize << " " << patternChoiceText(notes, quantise) << " playing " << playing;
                }
}

TEST_F(Vst3Pattern, ChoiceOffIgnoresNotesBitForBit)
{
    writeChoice(Notes::off, Quantising::off);
    PatternSetup s;
    Vst3TestHost withNotes, without;
    EXPECT_TRUE(render(withNotes, s, patternNotesAt(s, patternTestNotes())) == render(without, s, {}));
    // Holds the points of both renders, so neither may have sent any.
    EXPECT_TRUE(outputPoints.empty());
}

TEST_F(Vst3Pattern, SelectionGoesOutAsPointsAtItsFrame)
{
    writeChoice(Notes::program, Quantising::off);
    PatternSetup s;
    s.blocks = 2;
    Vst3TestHost host;
    // A note-on of pitch 40 in the second block, at its frame 77; it selects program 4.
    render(host, s, {{1, 77, {0x90, 40, 100}}});
    // Expects one point for each effect parameter plus one for Program, which comes last. The
    // assertion also keeps back() from being called on an empty list.
    ASSERT_EQ(outputPoints.size(), static_cast<std::size_t>(kNumParams) + 1);
    for (const OutputPoint& p : outputPoints)
        EXPECT_EQ(p.offset, 77);
    EXPECT_EQ(outputPoints.back().id, kProgramId);
    EXPECT_EQ(outputPoints.back().value, programValue(4));
}

// A Program point waiting for the bar stays the core's: the controller's
// next call does not load it early. With the choice off or Restart, the
// point is the host's program choice, loaded at that call.
TEST_F(Vst3Pattern, AWaitingSelectionIsNotLoadedByTheController)
{
    struct Case {
        Notes notes;
        int loaded; // the program after the controller's next call
    };
    for (const Case& c : {Case{Notes::program, 0}, Case{Notes::both, 0}, Case{Notes::off, 7}, Case{Notes::restart, 7}}) {
        writeChoice(c.notes, Quantising::bar);
        Vst3TestHost host;
        ASSERT_TRUE(host.activate(44100.0, 64));
        std::vector<float> left(64, 0.0f), right(64, 0.0f);
        float* io[2] = {left.data(), right.data()};
        ParamChanges changes;
        changes.add(kProgramId, 10, programValue(7));
        // 64 frames at 120 bpm move the position only from 0.5 to about 0.503 quarters, so no bar
        // line is reached and a quantised selection is still waiting when the block ends.
        ProcessContext context = playingContext(0.5, 120.0, 44100.0);
        ASSERT_EQ(host.process(io, io, 64, &changes, &context), kResultOk);
        // This read is itself the controller's next call, the moment at which a pending host
        // choice would load.
        EXPECT_EQ(host.value(kProgramId), programValue(c.loaded)) << patternChoiceText(c.notes, Quantising::bar);
    }
}

TEST_F(Vst3Pattern, StateCarriesTheChoiceAndOlderStatesLoadWithOff)
{
    writeChoice(Notes::both, Quantising::beat);
    Vst3TestHost source;
    const std::vector<unsigned char> saved = source.saveState();
    // The choice takes 8 more bytes than a state saved with notes off, which keeps the shorter
    // length even though its quantise is set to bar.
    ASSERT_EQ(saved.size(), 2908u + 8u);
    writeChoice(Notes::off, Quantising::bar);
    Vst3TestHost target;
    const std::vector<unsigned char> older = target.saveState();
    ASSERT_EQ(older.size(), 2900u + 8u);
    ASSERT_EQ(target.loadState(saved, 5), kResultOk);
    EXPECT_EQ(target.saveState(), saved);
    std::vector<unsigned char> damaged = saved;
    // The first byte after the 2900 that a state without the choice counts. The value 9 must make
    // the load fail, and the save that follows shows that a refused load leaves the earlier state
    // whole.
    damaged[2900] = 9;
    EXPECT_NE(target.loadState(damaged), kResultOk);
    EXPECT_EQ(target.saveState(), saved);
    ASSERT_EQ(target.loadState(older), kResultOk);
    // Equal bytes mean the shorter state also switched the choice off again, instead of leaving
    // the one loaded before.
    EXPECT_EQ(target.saveState(), older);
}

} // namespace
} // namespace tessarel::testing
