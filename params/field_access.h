#pragma once
// Program records live in one plain block (it is handed to hosts as the bank
// chunk), but a parameter change may write the current record on the audio
// thread while the user-interface thread reads it. These helpers access one
// field as a whole atomic value.
#include <atomic>

namespace tessarel {

template <class T>
T loadField(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T>
void storeField(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// Replaces the bits of `mask` in a flag byte with `bits`, in one atomic step.
template <class Atomic>
auto replaceBits(Atomic&& byte, unsigned mask, unsigned bits)
{
    auto old = byte.load(std::memory_order_relaxed);
    decltype(old) next;
    do {
        next = static_cast<decltype(old)>((old & ~mask) | (bits & mask));
    } while (!byte.compare_exchange_weak(old, next, std::memory_order_relaxed));
    return next;
}

} // namespace tessarel
