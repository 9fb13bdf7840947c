#pragma once
// Parameter changes the user made in the editor (main thread), on their way
// to the host as output events of the next process() or params flush().
// Single producer (the main thread), single consumer (whichever thread the
// host calls process or flush on; the host never runs both at once). Fixed
// size, lock-free, no allocation.
#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>

#include "params/parameter_ids.h"

namespace tessarel::clap {

struct AutomationRecord {
    enum class Kind : uint8_t { begin, value, end };
    Kind kind;
    int32_t index;
    float value; // normalised, for Kind::value
};

class AutomationQueue {
public:
    static constexpr uint32_t kCapacity = 4096; // a power of two

    // Producer. False when there is no room: the record is dropped. A
    // gesture is whole or not there: the end of every gesture begun always
    // finds room (values and new begins leave it free), and a gesture whose
    // begin found none loses its end too, so the host never sees an
    // unmatched begin or end however long it does not collect.
    bool push(const AutomationRecord& record)
    {
        const bool gestureIndex = record.index >= 0 && record.index < kNumParams;
        const auto bit = static_cast<std::size_t>(record.index);
        switch (record.kind) {
        case AutomationRecord::Kind::begin:
            if (!gestureIndex || open_.test(bit))
                return false;
            // Room for itself and for the end of every open gesture, its own included.
            if (free() < 2 + open_.count())
                return false;
            open_.set(bit);
            break;
        case AutomationRecord::Kind::end:
            if (!gestureIndex || !open_.test(bit))
                return false; // its begin was dropped
            open_.reset(bit);
            break;
        case AutomationRecord::Kind::value:
            if (free() < 1 + open_.count())
                return false;
            break;
        }
        const uint32_t tail = tail_.load(std::memory_order_relaxed);
        records_[tail & (kCapacity - 1)] = record;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer: calls `sink(record)` for every queued record, oldest first.
    template <typename Sink>
    void drain(Sink&& sink)
    {
        uint32_t head = head_.load(std::memory_order_relaxed);
        const uint32_t tail = tail_.load(std::memory_order_acquire);
        while (head != tail) {
            sink(records_[head & (kCapacity - 1)]);
            ++head;
            head_.store(head, std::memory_order_release);
        }
    }

    bool empty() const
    {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }

private:
    uint32_t free() const { return kCapacity - (tail_.load(std::memory_order_relaxed) - head_.load(std::memory_order_acquire)); }

    std::array<AutomationRecord, kCapacity> records_{};
    std::bitset<kNumParams> open_; // the producer's own: gestures begun, not yet ended
    std::atomic<uint32_t> head_{0};
    std::atomic<uint32_t> tail_{0};
};

} // namespace tessarel::clap
