#pragma once
// Parameter changes the user made in the editor (main thread), on their way
// to the host as output events of the next process() or params flush().
// Single producer (the main thread), single consumer (whichever thread the
// host calls process or flush on; the host never runs both at once). Fixed
// size, lock-free, no allocation.
#include <array>
#include <atomic>
#include <cstdint>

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

    // Producer. False when full: the record is dropped.
    bool push(const AutomationRecord& record)
    {
        const uint32_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= kCapacity)
            return false;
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
    std::array<AutomationRecord, kCapacity> records_{};
    std::atomic<uint32_t> head_{0};
    std::atomic<uint32_t> tail_{0};
};

} // namespace tessarel::clap
