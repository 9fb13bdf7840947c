#pragma once
// The step the engine played last, as one 32-bit word the audio thread
// stores at the end of each block and any other thread reads, lock-free.
// A block counter in the word tells a reader whether processing goes on:
// the word changes with every block, so a reader that sees it unchanged
// for a while knows no block has been processed in that time.
#include <atomic>
#include <cstdint>

namespace tessarel::engine {

struct PlayingStep {
    uint32_t word = 0; // 0: no block processed yet

    static constexpr uint32_t kStepMask = 0x1Fu;   // 0..31 linked, the left channel's 0..15 in stereo
    static constexpr uint32_t kLinkedBit = 0x20u;
    static constexpr uint32_t kBypassBit = 0x40u; // Rate BYPASS: no step plays
    static constexpr uint32_t kPlayedBit = 0x80u; // at least one block processed
    static constexpr int kCounterShift = 8;

    static PlayingStep make(int step, bool linked, bool bypass, uint32_t blocks)
    {
        return {(static_cast<uint32_t>(step) & kStepMask) | (linked ? kLinkedBit : 0u) |
                (bypass ? kBypassBit : 0u) | kPlayedBit | (blocks << kCounterShift)};
    }
    bool played() const { return (word & kPlayedBit) != 0; }
    bool linked() const { return (word & kLinkedBit) != 0; }
    bool bypass() const { return (word & kBypassBit) != 0; }
    // The step of the left channel (all 32 when linked); the right one's is
    // 16 further in stereo operation.
    int step() const { return static_cast<int>(word & kStepMask); }
    uint32_t blocks() const { return word >> kCounterShift; }
    // The same steps and settings, whatever the block count.
    bool sameStep(PlayingStep other) const { return ((word ^ other.word) & 0xFFu) == 0; }
    bool operator==(const PlayingStep&) const = default;
};

class PlayingStepSignal {
public:
    void publish(PlayingStep step) { word.store(step.word, std::memory_order_relaxed); }
    PlayingStep read() const { return {word.load(std::memory_order_relaxed)}; }

private:
    std::atomic<uint32_t> word{0};
    static_assert(std::atomic<uint32_t>::is_always_lock_free);
};

} // namespace tessarel::engine
