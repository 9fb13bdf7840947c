#pragma once
// The working copy of the current program: the values the engine plays,
// encoded as in the program record. Written on any thread (host automation,
// the editor, learned controllers); every field is one atomic value.
#include <atomic>
#include <cstdint>

namespace tessarel {

struct WorkingCopy {
    std::atomic<float> mix{0.0f};
    std::atomic<float> swing{0.0f};
    std::atomic<float> adjust{0.0f};
    std::atomic<uint32_t> gates{0};
    std::atomic<uint32_t> ties{0};
    std::atomic<uint8_t> flags{0};
};

} // namespace tessarel
