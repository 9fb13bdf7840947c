#pragma once
// Flush-to-zero and denormals-are-zero for the lifetime of the guard, then the
// caller's floating-point mode again. A gate held closed lets the smoothed
// gain decay into the denormal range, where it can get stuck at the smallest
// denormal and every operation on it becomes many times slower.
#if defined(__SSE2__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define TESSAREL_HAS_MXCSR 1
#else
#define TESSAREL_HAS_MXCSR 0
#endif

namespace tessarel::engine {

class ScopedNoDenormals {
public:
#if TESSAREL_HAS_MXCSR
    static constexpr unsigned kFlushToZero = 0x8000u;
    static constexpr unsigned kDenormalsAreZero = 0x0040u;

    static constexpr unsigned kBoth = kFlushToZero | kDenormalsAreZero;

    // Many hosts run their audio threads with both modes on already; the
    // register is then left alone (writing it stalls the pipeline).
    ScopedNoDenormals() noexcept : saved_(_mm_getcsr()), changed_((saved_ & kBoth) != kBoth)
    {
        if (changed_)
            _mm_setcsr(saved_ | kBoth);
    }
    ~ScopedNoDenormals()
    {
        if (changed_)
            _mm_setcsr(saved_);
    }

private:
    unsigned saved_;
    bool changed_;
#else
    // Other processors keep the caller's mode.
    ScopedNoDenormals() noexcept {}
#endif

public:
    ScopedNoDenormals(const ScopedNoDenormals&) = delete;
    ScopedNoDenormals& operator=(const ScopedNoDenormals&) = delete;
};

} // namespace tessarel::engine
