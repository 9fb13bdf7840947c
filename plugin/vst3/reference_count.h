#pragma once
// The count behind addRef and release of the objects the host may hold
// and that delete themselves when the last reference goes:
//     uint32_t addRef() override { return refs_.add(); }
//     uint32_t release() override { return refs_.release([this] { delete this; }); }
#include <atomic>
#include <cstdint>

namespace tessarel::vst3 {

class ReferenceCount {
public:
    // The count after one more reference; the maker holds the first.
    uint32_t add() { return count_.fetch_add(1) + 1; }
    // The count after one reference fewer; at 0, deleteOwner() is called
    // (and this count goes with its owner).
    template <typename Delete>
    uint32_t release(Delete deleteOwner)
    {
        const uint32_t left = count_.fetch_sub(1) - 1;
        if (left == 0)
            deleteOwner();
        return left;
    }

private:
    std::atomic<uint32_t> count_{1};
};

} // namespace tessarel::vst3
