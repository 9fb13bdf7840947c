#pragma once
// The count behind addRef and release of the objects the host may hold
// and that delete themselves when the last reference goes:
//     uint32_t addRef() override { return refs_.add(); }
//     uint32_t release() override
//     { const uint32_t left = refs_.drop(); if (left == 0) delete this; return left; }
#include <atomic>
#include <cstdint>

namespace tessarel::vst3 {

class ReferenceCount {
public:
    // The count after one more reference; the maker holds the first.
    uint32_t add() { return count_.fetch_add(1) + 1; }
    // The count after one reference fewer: at 0 the owner deletes itself.
    uint32_t drop() { return count_.fetch_sub(1) - 1; }

private:
    std::atomic<uint32_t> count_{1};
};

} // namespace tessarel::vst3
