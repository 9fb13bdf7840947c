/*
 * Turns queued MIDI messages into program selections and restarts at exact frames, and cuts the
 * block there. queue() fills a frame-ordered list before runBlock() runs; runBlock() then
 * repeatedly finds the earliest frame where an event or a waiting action is due, runs the engine
 * up to it and applies what falls there. One clock follows the host, or runs on from its last
 * position, and a restart works through the offset subtracted from it. A waiting action and that
 * offset outlive the block.
 */
#include "plugin/core/pattern_scheduler.h"

#include <algorithm>
#include <limits>

namespace tessarel {

namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kProgramChange = 0xC0;
// The largest frame number, so std::min picks a real frame over it whenever there is one.
constexpr int32_t kNone = std::numeric_limits<int32_t>::max();

bool usableRate(double sampleRate)
{
    return std::isfinite(sampleRate) && sampleRate > 0.0;
}

} // namespace

PatternScheduler::Action PatternScheduler::actionOf(const uint8_t* bytes, int32_t size, NoteMode mode) noexcept
{
    Action action;
    if (mode == NoteMode::off || bytes == nullptr || size < 2 || bytes[0] < 0x80 || bytes[1] >= 0x80)
        return action;
    const bool selects = mode == NoteMode::program || mode == NoteMode::both;
    const uint8_t kind = bytes[0] & 0xF0;
    // A note-on with velocity 0 is a note-off in MIDI and does nothing here. Note 36 gives program
    // 0 and note 95 program 59; a note outside that range can still restart.
    if (kind == kNoteOn && size >= 3 && bytes[2] < 0x80 && bytes[2] > 0) {
        const int32_t program = static_cast<int32_t>(bytes[1]) - kFirstNote;
        const bool inRange = program >= 0 && program < kNumPrograms;
        if (selects && inRange)
            action.program = program;
        action.restart = mode == NoteMode::restart || mode == NoteMode::both;
    } else if (kind == kProgramChange && selects && bytes[1] < kNumPrograms) {
        action.program = bytes[1];
    }
    return action;
}

void PatternScheduler::queue(int32_t frame, const uint8_t* bytes, int32_t size, NoteMode mode) noexcept
{
    const Action action = actionOf(bytes, size, mode);
    if (!action.any())
        return;
    // Frames below 0 or before the previous event's count as that event's.
    int32_t at = frame > 0 ? frame : 0;
    // runBlock() walks the list once, front to back, so frames may not go down: 100 then 40 is
    // stored as 100, 100.
    if (queued > 0)
        at = std::max(at, events[queued - 1].frame);
    if (queued == kQueueCapacity) { // full: the last slot takes the rest
        events[queued - 1].frame = at;
        events[queued - 1].action.merge(action);
        return;
    }
    events[queued++] = {at, action};
}

void PatternScheduler::reset() noexcept
{
    queued = 0;
    pending = {};
    relocated = false;
    freshRestart = false;
    offset = 0.0;
    clock.offset = 0.0;
}

void PatternScheduler::beginBlock(const engine::HostTime& time, double sampleRate) noexcept
{
    host = time;
    if (usableRate(sampleRate))
        clock.sampleRate = sampleRate;
    usable = time.valid && std::isfinite(time.tempo) && time.tempo >= 0.0 && std::isfinite(time.ppqPos);
    // lastHostPosition starts as NaN, which equals nothing, so the first usable position counts as
    // moving.
    moving = usable && time.ppqPos != lastHostPosition;
    if (usable) {
        clock.tempo = time.tempo;
        lastHostPosition = time.ppqPos;
    }
    // While the host stands still the old anchor stays, and anchorFrame, lowered at each block's
    // end, keeps the clock running on from it.
    if (moving) {
        clock.anchor = time.ppqPos;
        clock.anchorFrame = 0;
    }
    clock.offset = relocated ? offset : 0.0;
}

void PatternScheduler::relocate(int32_t frame) noexcept
{
    // P(f): the clock's position at f before any offset (the host's, or the
    // run-on of a stopped transport).
    const double position = positionAt(clock.anchor, frame - clock.anchorFrame, clock.tempo, clock.sampleRate);
    offset = position;
    clock.offset = offset;
    relocated = true;
    freshRestart = true;
    // A moving host's position at f is the same sum, so this is exactly 0;
    // a stopped one stands at the new origin.
    lastFedPosition = moving ? (frame == 0 ? host.ppqPos : position) - offset : 0.0;
}

engine::HostTime PatternScheduler::pieceTime(int32_t frame) noexcept
{
    // Tested before `usable`, so a restart reaches the engine even without a usable host time.
    if (freshRestart) {
        freshRestart = false;
        return {true, clock.tempo, lastFedPosition};
    }
    if (!usable)
        return host; // the engine runs on at its last tempo
    if (!relocated) {
        if (frame == 0 || !moving)
            return host; // a stopped host repeats its position
        return {true, clock.tempo, positionAt(clock.anchor, frame - clock.anchorFrame, clock.tempo, clock.sampleRate)};
    }
    if (moving) {
        const double hostAt =
            frame == 0 ? host.ppqPos
                       : positionAt(clock.anchor, frame - clock.anchorFrame, clock.tempo, clock.sampleRate);
        lastFedPosition = hostAt - offset;
    }
    return {true, clock.tempo, lastFedPosition};
}

void PatternScheduler::runPiece(int32_t start, int32_t frames, PatternBlockSink& sink) noexcept
{
    if (freshRestart) // a position the engine did not have, so that it takes the next one
        sink.runPiece(start, 0, {true, clock.tempo, lastFedPosition + 1.0});
    sink.runPiece(start, frames, pieceTime(start));
}

void PatternScheduler::runBlock(const engine::HostTime& time, double sampleRate, int32_t frames, Quantise quantise,
                                TimeSignature signature, PatternBlockSink& sink) noexcept
{
    if (frames < 0)
        frames = 0;
    beginBlock(time, sampleRate);
    // An event past the end acts on the last frame: 600 in a block of 512 acts at 511.
    const int32_t lastFrame = frames > 0 ? frames - 1 : 0;
    int32_t cursor = 0;
    bool ran = false;
    int32_t next = 0;
    for (;;) {
        const int32_t eventFrame = next < queued ? std::min(events[next].frame, lastFrame) : kNone;
        int32_t pendingFrame = kNone;
        if (pending.active) {
            const int32_t reached = firstFrameReaching(clock, pending.point, cursor, frames);
            pendingFrame = reached >= 0 ? reached : kNone;
        }
        const int32_t at = std::min(eventFrame, pendingFrame);
        if (at == kNone)
            break;
        if (at > cursor) {
            runPiece(cursor, at - cursor, sink);
            ran = true;
            cursor = at;
        }
        // Everything that acts at this frame, merged: the last selection
        // wins, restarts are one.
        Action here;
        for (; next < queued && std::min(events[next].frame, lastFrame) == at; ++next) {
            const Action& action = events[next].action;
            if (quantise == Quantise::off) {
                here.merge(action);
                continue;
            }
            // The clock already has the restart offset taken off, so bars count from the last
            // restart. At 5.25 in 4/4, beat waits for 6 and bar for 8.
            const double point = quantisePoint(clock.at(at), quantise, signature);
            if (!pending.active)
                pending = {true, point, action};
            else {
                pending.point = point; // one action waits: a later note moves it to its own point
                pending.action.merge(action);
            }
        }
        // Catches an action whose point is this very frame, such as one just queued exactly on the
        // beat. In a block of 0 frames the end becomes at + 1, since an empty range would reach
        // nothing.
        if (pending.active && firstFrameReaching(clock, pending.point, at, frames > at ? frames : at + 1) == at) {
            here.merge(pending.action);
            pending = {};
        }
        if (here.program >= 0)
            sink.selectProgram(at, here.program);
        if (here.restart)
            relocate(at);
    }
    // !ran gives the sink one piece even for a block of 0 frames.
    if (cursor < frames || !ran || freshRestart)
        runPiece(cursor, frames - cursor, sink);
    queued = 0;
    // Keeps the anchor in the next block's frame count: after 512 frames an anchor at 0 lies at
    // -512.
    clock.anchorFrame -= frames;
}

} // namespace tessarel
