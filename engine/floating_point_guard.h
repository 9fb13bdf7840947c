#pragma once
// The floating-point mode of one processing call: flush-to-zero and
// denormals-are-zero, every exception masked and rounding to nearest, then
// the caller's mode again, exactly as it was (control bits and flags).
//
// A gate held closed lets the smoothed gain decay into the denormal range,
// where it can get stuck at the smallest denormal and every operation on it
// becomes many times slower. Some hosts run their audio thread with
// exceptions unmasked, and the loop divides by zero on purpose where the
// quotient is never used (Adjust exactly 0 or 1). The x87 unit is used by no
// code of ours on x86-64, but a C library's functions (exp in MinGW's) may:
// the engine calls them through library_math.h, which holds its mode.
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64) || defined(__x86_64__)
#include <xmmintrin.h>
#define TESSAREL_HAS_MXCSR 1
#else
#define TESSAREL_HAS_MXCSR 0
#endif
#if defined(__aarch64__)
#define TESSAREL_HAS_FPCR 1
#else
#define TESSAREL_HAS_FPCR 0
#endif
#if !TESSAREL_HAS_MXCSR && !TESSAREL_HAS_FPCR
#include <cfenv>
#endif

namespace tessarel::engine {

#if TESSAREL_HAS_MXCSR
namespace mxcsr {
constexpr unsigned kExceptionFlags = 0x003Fu;
constexpr unsigned kExceptionMasks = 0x1F80u;
constexpr unsigned kDenormalsAreZero = 0x0040u;
constexpr unsigned kFlushToZero = 0x8000u;
constexpr unsigned kRounding = 0x6000u; // 00: to nearest
// The bits the processing needs, all of them set but the rounding.
constexpr unsigned kProcessing = kExceptionMasks | kDenormalsAreZero | kFlushToZero;
} // namespace mxcsr

namespace x87 {
constexpr uint16_t kExceptionMasks = 0x003Fu;
constexpr uint16_t kExceptionFlags = 0x003Fu;
constexpr uint16_t kRounding = 0x0C00u; // 00: to nearest

inline uint16_t controlWord()
{
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}

inline uint16_t statusWord()
{
    uint16_t sw;
    __asm__ volatile("fnstsw %0" : "=m"(sw) : : "memory");
    return sw;
}
} // namespace x87
#endif

#if TESSAREL_HAS_FPCR
// aarch64's control and status registers. FZ flushes denormal inputs and
// results to zero, as DAZ and FTZ together do on x86 (see docs/engine.md
// for the one difference: which results count as tiny).
namespace fpcr {
constexpr uint64_t kTrapEnables = 0x9F00u;     // IOE, DZE, OFE, UFE, IXE (bits 8-12), IDE (bit 15)
constexpr uint64_t kRounding = 0x00C00000u;    // RMode, 00: to nearest
constexpr uint64_t kFlushToZero = 0x01000000u; // FZ
// The bits the processing needs: FZ set, every trap off, to nearest.
constexpr uint64_t kProcessing = kFlushToZero;
constexpr uint64_t kChecked = kTrapEnables | kRounding | kFlushToZero;

inline uint64_t read()
{
    uint64_t value;
    __asm__ volatile("mrs %0, fpcr" : "=r"(value) : : "memory");
    return value;
}
inline void write(uint64_t value) { __asm__ volatile("msr fpcr, %0" : : "r"(value) : "memory"); }
} // namespace fpcr

namespace fpsr {
inline uint64_t read()
{
    uint64_t value;
    __asm__ volatile("mrs %0, fpsr" : "=r"(value) : : "memory");
    return value;
}
inline void write(uint64_t value) { __asm__ volatile("msr fpsr, %0" : : "r"(value) : "memory"); }
} // namespace fpsr
#endif

// The mode of the unit the processing's own arithmetic runs on (SSE on
// x86-64, the one unit on aarch64): a processing call holds it.
class ScopedArithmeticMode {
public:
#if TESSAREL_HAS_MXCSR
    // Most hosts have every exception masked, and many have both denormal
    // modes on already: the register is then left alone (writing MXCSR
    // stalls the pipeline).
    ScopedArithmeticMode() noexcept : savedCsr_(_mm_getcsr())
    {
        changeCsr_ = (savedCsr_ & (mxcsr::kProcessing | mxcsr::kRounding)) != mxcsr::kProcessing;
        if (changeCsr_)
            _mm_setcsr((savedCsr_ & ~mxcsr::kRounding) | mxcsr::kProcessing);
    }
    ~ScopedArithmeticMode()
    {
        if (changeCsr_)
            _mm_setcsr(savedCsr_);
    }

private:
    unsigned savedCsr_;
    bool changeCsr_;
#elif TESSAREL_HAS_FPCR
    // As with MXCSR: a caller already in the processing mode keeps its
    // registers untouched; any other gets its control register and its
    // flags back exactly.
    ScopedArithmeticMode() noexcept : savedFpcr_(fpcr::read())
    {
        changeFpcr_ = (savedFpcr_ & fpcr::kChecked) != fpcr::kProcessing;
        if (changeFpcr_) {
            savedFpsr_ = fpsr::read();
            fpcr::write((savedFpcr_ & ~fpcr::kChecked) | fpcr::kProcessing);
        }
    }
    ~ScopedArithmeticMode()
    {
        if (changeFpcr_) {
            fpcr::write(savedFpcr_);
            fpsr::write(savedFpsr_);
        }
    }

private:
    uint64_t savedFpcr_;
    uint64_t savedFpsr_ = 0;
    bool changeFpcr_;
#else
    // Elsewhere: every exception masked and the flags cleared for the call,
    // then the caller's environment again; the denormal modes stay the
    // caller's.
    ScopedArithmeticMode() noexcept { std::feholdexcept(&saved_); }
    ~ScopedArithmeticMode() { std::fesetenv(&saved_); }

private:
    std::fenv_t saved_;
#endif

public:
    ScopedArithmeticMode(const ScopedArithmeticMode&) = delete;
    ScopedArithmeticMode& operator=(const ScopedArithmeticMode&) = delete;
};

// The x87 unit's mode, held around code that may use it: no code of ours
// does (GCC computes in SSE on x86-64), but a C library's functions may
// (MinGW's exp and fmod). Reading the x87 words costs more than the rest of
// a short block's set-up, so it is held only where such a function is
// called, not for every block. Elsewhere it does nothing.
class ScopedX87Mode {
public:
#if TESSAREL_HAS_MXCSR
    // The unit mostly finds every exception masked, rounding to nearest and
    // no flag raised: then it is only read here, and a flag raised meanwhile
    // is cleared at the end. Otherwise fnstenv saves control, status and tag
    // words and masks every exception, and fldenv at the end restores all of
    // them (a few dozen cycles), so no flag raised here can trap in the
    // caller's next x87 instruction.
    ScopedX87Mode() noexcept
    {
        const uint16_t cw = x87::controlWord();
        const uint16_t sw = x87::statusWord();
        saveX87_ = (cw & (x87::kExceptionMasks | x87::kRounding)) != x87::kExceptionMasks ||
                   (sw & x87::kExceptionFlags) != 0;
        if (saveX87_) {
            __asm__ volatile("fnstenv %0" : "=m"(savedX87_) : : "memory");
            const uint16_t masked = static_cast<uint16_t>((cw | x87::kExceptionMasks) & ~x87::kRounding);
            __asm__ volatile("fldcw %0" : : "m"(masked) : "memory");
        }
    }
    ~ScopedX87Mode()
    {
        if (saveX87_)
            __asm__ volatile("fldenv %0" : : "m"(savedX87_) : "memory");
        else if ((x87::statusWord() & x87::kExceptionFlags) != 0)
            __asm__ volatile("fnclex" : : : "memory");
    }

private:
    struct X87Environment {
        uint32_t words[7]; // the 28-byte protected-mode layout
    };
    bool saveX87_;
    X87Environment savedX87_;
#else
    ScopedX87Mode() noexcept {}
#endif

public:
    ScopedX87Mode(const ScopedX87Mode&) = delete;
    ScopedX87Mode& operator=(const ScopedX87Mode&) = delete;
};

// Both, for a caller that runs code it does not know in the processing mode
// (a wrapper's event handling and transport).
class ScopedFloatingPointMode {
public:
    ScopedFloatingPointMode() noexcept = default;
    ScopedFloatingPointMode(const ScopedFloatingPointMode&) = delete;
    ScopedFloatingPointMode& operator=(const ScopedFloatingPointMode&) = delete;

private:
    // Set in this order and given back in the reverse one.
    ScopedArithmeticMode arithmetic_;
    ScopedX87Mode x87_;
};

// Shows that the caller holds the processing mode (ScopedCallMode) for the whole of a
// call (a wrapper that handles its events in the processing mode too): the
// call then does not read the mode again.
class HeldFloatingPointMode {
public:
    explicit HeldFloatingPointMode(const ScopedFloatingPointMode&) noexcept {}
    explicit HeldFloatingPointMode(const ScopedArithmeticMode&) noexcept {}
};

// What a wrapper (or the core) holds around its own code in a processing
// call: the arithmetic unit's mode, and on Windows the x87 unit's too. That
// code calls into the core and the parameter table, whose C library calls
// are not checked one by one as the engine's are; MinGW's C library computes
// some functions (exp, fmod) in the x87 unit, glibc's double-precision ones
// on x86-64 compute in SSE (its x87 code serves long double, used nowhere
// here), so on Linux the x87 unit is left alone.
#if defined(_WIN32)
using ScopedCallMode = ScopedFloatingPointMode;
#else
using ScopedCallMode = ScopedArithmeticMode;
#endif

} // namespace tessarel::engine
