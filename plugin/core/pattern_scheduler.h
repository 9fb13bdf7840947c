#pragma once
// MIDI pattern actions for every format: notes and program changes, handed
// in with their frames, become program selections and pattern restarts at
// frames of the block (quantised to the next beat or bar when chosen), and
// the block is cut at those frames so the engine runs unchanged on each
// piece. Selecting at frame f is what a host does that ends the block at f
// and selects the program before the next; a restart is a relocation: from
// f on the engine sees the host's position minus P(f), the clock's
// position at f.
//
// Audio thread only; fixed storage, nothing allocates.
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/step_clock.h"
#include "params/pattern_choice.h"
#include "plugin/core/pattern_timing.h"

namespace tessarel {

// What the scheduler asks of the effect while it runs a block.
class PatternBlockSink {
public:
    // Frames [start, start + frames) through the engine with this host time.
    virtual void runPiece(int32_t start, int32_t frames, const engine::HostTime& time) = 0;
    // Select a program before the piece that starts at `frame`.
    virtual void selectProgram(int32_t frame, int32_t program) = 0;

protected:
    ~PatternBlockSink() = default;
};

class PatternScheduler {
public:
    // Events of one block kept before it runs; more merge into the last.
    static constexpr int kQueueCapacity = 256;
    static constexpr int32_t kFirstNote = 36;
    static constexpr int32_t kNumPrograms = 60;

    // One MIDI message (status byte first) at a frame of the coming block.
    // Only note-ons and program changes that the mode gives a meaning are
    // kept; a message that does not start with a status byte is ignored.
    void queue(int32_t frame, const uint8_t* bytes, int32_t size, NoteMode mode) noexcept;

    // Runs one block of the host's time through the sink, acting on the
    // queued events and any action still waiting, then empties the queue.
    void runBlock(const engine::HostTime& host, double sampleRate, int32_t frames, Quantise quantise,
                  TimeSignature signature, PatternBlockSink& sink) noexcept;

    // Forgets the queue, a waiting action and the offset of the last
    // restart (activation, the mode switched off or on).
    void reset() noexcept;

    // Read access for tests.
    bool waiting() const noexcept { return pending.active; }
    double restartOffset() const noexcept { return offset; }

private:
    struct Action {
        int32_t program = -1; // -1: none
        bool restart = false;
        void merge(const Action& later)
        {
            if (later.program >= 0)
                program = later.program;
            restart = restart || later.restart;
        }
        bool any() const { return program >= 0 || restart; }
    };
    struct Queued {
        int32_t frame;
        Action action;
    };
    struct Pending {
        bool active = false;
        double point = 0.0;
        Action action;
    };

    static Action actionOf(const uint8_t* bytes, int32_t size, NoteMode mode) noexcept;
    // The clock's tracking at the block start; whether the host moved.
    void beginBlock(const engine::HostTime& host, double sampleRate) noexcept;
    // The time handed to the engine for a piece that starts at `frame`.
    engine::HostTime pieceTime(int32_t frame) noexcept;
    // A restart at this frame: the offset, and the position the next piece starts from.
    void relocate(int32_t frame) noexcept;
    void runPiece(int32_t start, int32_t frames, PatternBlockSink& sink) noexcept;

    std::array<Queued, kQueueCapacity> events{};
    int32_t queued = 0;
    Pending pending;

    // The clock as the host drives it (before any restart offset).
    BlockPositions clock{0.0, 0, engine::kDefaultTempo, 44100.0, 0.0};
    double lastHostPosition = std::nan(""); // the last usable position the host reported
    bool usable = false;                    // this block's host time is usable
    bool moving = false;                    // this block's position differs from the last
    engine::HostTime host;

    // After a restart: the engine sees the host's position minus `offset`.
    bool relocated = false;
    double offset = 0.0;
    bool freshRestart = false;     // the next piece starts where the restart put the clock
    double lastFedPosition = 0.0; // what the engine saw last while relocated
};

} // namespace tessarel
