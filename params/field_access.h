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

} // namespace tessarel
