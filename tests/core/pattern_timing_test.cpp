// The timing rules of MIDI pattern actions: quantise points, the frame at
// which the clock reaches one, and the scheduler's pieces for a block.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plugin/core/effect_core.h"
#include "plugin/core/pattern_scheduler.h"
#include "plugin/core/pattern_timing.h"

namespace {

using tessarel::BlockPositions;
using tessarel::NoteMode;
using tessarel::PatternScheduler;
using tessarel::Quantise;
using tessarel::TimeSignature;
using tessarel::engine::HostTime;

TEST(PatternTiming, QuantisePoints)
{
    struct Case {
        double position;
        Quantise quantise;
        TimeSignature signature;
        double point;
    };
    // A bar lasts numerator x 4 / denominator quarters, counted from 0: 3 for both 3/4 and 6/8,
    // 3.5 for 7/8. So 3.25 in 3/4 goes past the bar at 3 to 6, and 5.0 in 7/8 goes to 7.
    const Case cases[] = {
        {3.25, Quantise::off, {4, 4}, 3.25},
        {3.25, Quantise::beat, {4, 4}, 4.0},
        {4.0, Quantise::beat, {4, 4}, 4.0}, // on the point: the point itself
        {-0.5, Quantise::beat, {4, 4}, 0.0},
        {3.25, Quantise::bar, {4, 4}, 4.0},
        {4.0, Quantise::bar, {4, 4}, 4.0},
        {4.01, Quantise::bar, {4, 4}, 8.0},
        {3.25, Quantise::bar, {3, 4}, 6.0},
        {3.25, Quantise::bar, {6, 8}, 6.0},
        {5.0, Quantise::bar, {7, 8}, 7.0},
        {1.0, Quantise::bar, {0, 4}, 4.0},  // unusable signature: 4/4
        {1.0, Quantise::bar, {4, -2}, 4.0},
        {1.0, Quantise::bar, {5000, 4}, 4.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tessarel::quantisePoint(c.position, c.quantise, c.signature), c.point)
            << c.position << " " << c.signature.numerator << "/" << c.signature.denominator;
}

TEST(PatternTiming, FirstFrameReachingAPointFollowsThePositionFormula)
{
    struct Case {
        double anchor;
        double tempo;
        double sampleRate;
        double point;
        int32_t from;
        int32_t end;
    };
    // In the third case 0.1 quarter at 97 bpm is about 2727.8 frames, so frame 2728 is the first
    // to reach 8.0. The fourth has a large position, where a double has fewer digits left for the
    // fraction.
    const Case cases[] = {
        {0.0, 120.0, 44100.0, 1.0, 0, 40000},     // 22050 frames per quarter
        {0.3, 133.7, 48000.0, 1.0, 0, 40000},
        {7.9, 97.0, 44100.0, 8.0, 100, 5000},
        {1e6 + 0.5, 175.0, 96000.0, 1e6 + 1.0, 0, 40000},
        {0.0, 120.0, 44100.0, 1.0, 0, 20000},     // not reached in the block
        {2.0, 120.0, 44100.0, 2.0, 10, 20},       // on the point at its first frame
        {2.0, 0.0, 44100.0, 3.0, 0, 40000},       // tempo 0: never
    };
    for (const Case& c : cases) {
        BlockPositions clock{c.anchor, 0, c.tempo, c.sampleRate, 0.0};
        // Stays -1 when no frame in [from, end) reaches the point, which is also what the function
        // must return then.
        int32_t expected = -1;
        // Tries each frame with the position formula itself. A frame found by division alone can
        // be one off through rounding, and this scan would show it.
        for (int32_t i = c.from; i < c.end; ++i)
            if (tessarel::positionAt(c.anchor, i, c.tempo, c.sampleRate) >= c.point) {
                expected = i;
                break;
            }
        EXPECT_EQ(tessarel::firstFrameReaching(clock, c.point, c.from, c.end), expected) << c.anchor << " " << c.tempo;
    }
}

// The scheduler's calls, as a list.
struct Piece {
    int32_t start;
    int32_t frames;
    HostTime time;
    int32_t program; // selected before this piece, -1 none
};

// Stands in for the engine side of the scheduler. A selection is held until the next piece,
// stamped on it and then cleared, so a program shows up only on the first piece it applies to.
class Recorder final : public tessarel::PatternBlockSink {
public:
    void runPiece(int32_t start, int32_t frames, const HostTime& time) override
    {
        pieces.push_back({start, frames, time, selected});
        selected = -1;
    }
    // If two selections come with no piece between them, the later one wins.
    void selectProgram(int32_t, int32_t program) override { selected = program; }
    std::vector<Piece> pieces;
    int32_t selected = -1;
};

// Notes 36 to 95 select programs 0 to 59, so note 40 gives 40 - 36 = 4.
const uint8_t kNoteOn40[] = {0x90, 40, 100};   // program 4
// A velocity of 1 is the lowest that still counts as a note-on, and the status byte is for another
// channel than above.
const uint8_t kNoteOn100[] = {0x93, 100, 1};   // outside the program notes

TEST(PatternScheduler, ABlockWithoutActionsIsOnePieceWithTheHostsTime)
{
    PatternScheduler scheduler;
    Recorder sink;
    const HostTime time{true, 120.0, 3.5};
    // Bar quantising alone must not split a block: with nothing queued there is no point to wait
    // for.
    scheduler.runBlock(time, 44100.0, 512, Quantise::bar, {}, sink);
    ASSERT_EQ(sink.pieces.size(), 1u);
    EXPECT_EQ(sink.pieces[0].frames, 512);
    EXPECT_EQ(sink.pieces[0].time.ppqPos, 3.5);
}

TEST(PatternScheduler, SelectionSplitsTheBlockAtTheNotesFrameWithThePositionThere)
{
    PatternScheduler scheduler;
    Recorder sink;
    // The frame counts from the start of the next block to run, here giving the pieces [0, 100)
    // and [100, 512).
    scheduler.queue(100, kNoteOn40, 3, NoteMode::program);
    scheduler.runBlock({true, 120.0, 3.5}, 44100.0, 512, Quantise::off, {}, sink);
    ASSERT_EQ(sink.pieces.size(), 2u);
    EXPECT_EQ(sink.pieces[0].frames, 100);
    EXPECT_EQ(sink.pieces[1].start, 100);
    EXPECT_EQ(sink.pieces[1].program, 4);
    // 100 frames at 120 bpm are about 0.0045 quarters, so the second piece starts near 3.5045.
    EXPECT_EQ(sink.pieces[1].time.ppqPos, tessarel::positionAt(3.5, 100, 120.0, 44100.0));
}

TEST(PatternScheduler, RestartOnAStoppedTransportSetsTheClockToExactlyZeroAndItRunsOn)
{
    // Stopped at 0.0 is the hard case: the restart position then equals the one the host already
    // reports.
    for (double stoppedAt : {0.0, 5.25}) {
        PatternScheduler scheduler;
        Recorder sink;
        const HostTime stopped{true, 120.0, stoppedAt};
        // One block before the restart lets the clock run 256 frames on from the stopped position.
        scheduler.runBlock(stopped, 44100.0, 256, Quantise::off, {}, sink);
        scheduler.queue(10, kNoteOn100, 3, NoteMode::restart);
        scheduler.runBlock(stopped, 44100.0, 256, Quantise::off, {}, sink);
        scheduler.runBlock(stopped, 44100.0, 256, Quantise::off, {}, sink);
        // block 1; block 2: [0,10) at the host's position, an empty piece at
        // another position, then 0 from frame 10; block 3 stays at 0.
        ASSERT_EQ(sink.pieces.size(), 5u);
        EXPECT_EQ(sink.pieces[1].time.ppqPos, stoppedAt);
        // This piece has no frames and makes no sound. It only puts a different position between
        // two that may be equal, so that the 0 after it is a change.
        EXPECT_EQ(sink.pieces[2].frames, 0);
        EXPECT_NE(sink.pieces[2].time.ppqPos, 0.0);
        EXPECT_EQ(sink.pieces[3].start, 10);
        EXPECT_EQ(sink.pieces[3].time.ppqPos, 0.0);
        // The host still reports the same stopped position, so the restarted clock is not set
        // again and block 3 keeps 0.
        EXPECT_EQ(sink.pieces[4].time.ppqPos, 0.0);
        // The offset is where the running clock stood at the restart, not the host's figure: 266
        // frames after stoppedAt, about 0.0121 quarters on.
        EXPECT_EQ(scheduler.restartOffset(), tessarel::positionAt(stoppedAt, 256 + 10, 120.0, 44100.0));
    }
}

TEST(PatternScheduler, QuantisedActionWaitsAcrossBlocksForTheBar)
{
    PatternScheduler scheduler;
    Recorder sink;
    double position = 3.0; // a bar of 4/4 at 4.0: 22050 frames ahead
    scheduler.queue(0, kNoteOn40, 3, NoteMode::program);
    int32_t selectedAt = -1;
    // 50 blocks are 51200 frames, more than twice the wait, so a selection that never comes ends
    // the loop with -1 instead of hanging.
    for (int block = 0; block < 50 && selectedAt < 0; ++block) {
        // Cleared for each block, because piece starts count from the block's own first frame.
        sink.pieces.clear();
        scheduler.runBlock({true, 120.0, position}, 44100.0, 1024, Quantise::bar, {}, sink);
        for (const Piece& p : sink.pieces)
            if (p.program == 4)
                selectedAt = block * 1024 + p.start;
        position = tessarel::positionAt(position, 1024, 120.0, 44100.0);
    }
    // 22050 is 21 x 1024 + 546, so the selection falls inside the 22nd block. The position is
    // added up block by block, and the one frame of tolerance covers the rounding.
    EXPECT_NEAR(selectedAt, 22050, 1);
    EXPECT_FALSE(scheduler.waiting());
}

TEST(PatternScheduler, BadMessagesAreIgnored)
{
    // In order: velocity 0, which MIDI treats as a note-off; a data byte where the status belongs;
    // program 60, one past the last; a data byte with its top bit set; a controller; and a note
    // above 95.
    const uint8_t noteOff[] = {0x90, 40, 0};
    const uint8_t runningStatus[] = {40, 100, 0};
    const uint8_t programOutOfRange[] = {0xC0, 60, 0};
    const uint8_t dataByteTooHigh[] = {0xC0, 0x85, 0};
    const uint8_t controller[] = {0xB0, 40, 100};
    const uint8_t note127[] = {0x90, 127, 100};
    for (const uint8_t* bytes : {noteOff, runningStatus, programOutOfRange, dataByteTooHigh, controller, note127}) {
        PatternScheduler scheduler;
        Recorder sink;
        scheduler.queue(5, bytes, 3, NoteMode::program);
        scheduler.queue(5, bytes, 1, NoteMode::both); // too short
        scheduler.queue(5, nullptr, 3, NoteMode::both);
        scheduler.runBlock({true, 120.0, 0.5}, 44100.0, 64, Quantise::off, {}, sink);
        // One piece means that none of the three calls left an action to split the block at.
        EXPECT_EQ(sink.pieces.size(), 1u) << int(bytes[0]) << " " << int(bytes[1]);
    }
}

TEST(PatternScheduler, ThousandsOfNotesInABlockKeepTheLastSelection)
{
    PatternScheduler scheduler;
    Recorder sink;
    for (int i = 0; i < 5000; ++i) {
        const uint8_t note[] = {0x90, static_cast<uint8_t>(36 + i % 60), 100};
        // Ten notes on each of the frames 0 to 499, far more than the queue is meant to hold.
        scheduler.queue(i / 10, note, 3, NoteMode::program);
    }
    scheduler.runBlock({true, 120.0, 0.5}, 44100.0, 512, Quantise::off, {}, sink);
    // Each queued action can cut the block once, so n actions give at most n + 1 pieces.
    ASSERT_LE(sink.pieces.size(), static_cast<std::size_t>(PatternScheduler::kQueueCapacity) + 1);
    int32_t last = -1;
    int32_t covered = 0;
    for (const Piece& p : sink.pieces) {
        if (p.program >= 0)
            last = p.program;
        covered += p.frames;
    }
    // 4999 % 60 is 19: when the queue overflows, the newest selection has to survive.
    EXPECT_EQ(last, 4999 % 60);
    // However many cuts there are, the piece lengths must add up to the whole block.
    EXPECT_EQ(covered, 512);
}

} // namespace

namespace {

// Ignores edits and automation and keeps only the frames at which MIDI selected a program.
struct QuietHost : tessarel::EffectHost {
    void parameterAutomated(int32_t, float) override {}
    void beginEdit(int32_t) override {}
    void endEdit(int32_t) override {}
    void programSelectedByMidi(int32_t frame) override { selectedAt.push_back(frame); }
    std::vector<int32_t> selectedAt;
};

TEST(PatternCore, RestartWithAStoppedTransportPutsTheEngineClockAtExactlyZero)
{
    for (double stoppedAt : {0.0, 5.25}) {
        QuietHost host;
        tessarel::EffectCore core(host);
        core.setPatternChoice({NoteMode::restart, Quantise::off});
        core.resume(44100.0);
        std::vector<float> left(256, 0.25f), right(256, 0.25f);
        float* io[2] = {left.data(), right.data()};
        const HostTime stopped{true, 120.0, stoppedAt};
        for (int i = 0; i < 4; ++i)
            core.process(stopped, 44100.0, io, io, 256);
        // The host's position never moved, yet the engine's clock did. Without this check the zero
        // below could be a clock that had never run.
        EXPECT_NE(core.gateEngine().view().clock.stepPosition, 0.0);
        core.midiEvent(0, kNoteOn100, 3);
        // A block of 0 frames still carries out the waiting restart but does not advance the
        // clock, so exactly 0.0 can be read.
        core.process(stopped, 44100.0, io, io, 0);
        EXPECT_EQ(core.gateEngine().view().clock.stepPosition, 0.0) << stoppedAt;
    }
}

TEST(PatternCore, TheHostHearsOfASelectionAtItsFrame)
{
    QuietHost host;
    tessarel::EffectCore core(host);
    core.setPatternChoice({NoteMode::program, Quantise::off});
    std::vector<float> left(256, 0.25f), right(256, 0.25f);
    float* io[2] = {left.data(), right.data()};
    core.midiEvent(77, kNoteOn40, 3);
    core.process({true, 120.0, 0.0}, 44100.0, io, io, 256);
    EXPECT_EQ(core.getProgram(), 4);
    // Comparing the whole vector checks that the host was told once only, and with the frame
    // inside the block.
    EXPECT_EQ(host.selectedAt, std::vector<int32_t>{77});
}

} // namespace
