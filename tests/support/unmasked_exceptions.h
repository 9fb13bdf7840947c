#pragma once
// The floating-point mode of a strict host's audio thread: division by zero,
// invalid operation and overflow unmasked in both x86 units, so that any such
// operation traps (SIGFPE; a structured exception on Windows) and the test
// program dies. The caller's mode comes back when the scope ends.
//
// Inside the scope, compare no value that may be a NaN with <, >, <= or >=
// (those signal on NaN); std::isfinite and == are quiet.
#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#define TESSAREL_TEST_CAN_UNMASK 1

namespace tessarel::testing {

namespace fpu {
constexpr unsigned kCsrFlags = 0x003Fu;
constexpr unsigned kCsrStrictUnmask = 0x0080u | 0x0200u | 0x0400u; // invalid, zero divide, overflow
constexpr uint16_t kX87StrictUnmask = 0x0001u | 0x0004u | 0x0008u;

inline uint16_t x87ControlWord()
{
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
inline void setX87ControlWord(uint16_t cw)
{
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(cw) : "memory");
}
inline uint16_t x87StatusWord()
{
    uint16_t sw;
    __asm__ volatile("fnstsw %0" : "=m"(sw));
    return sw;
}
} // namespace fpu

class UnmaskedExceptions {
public:
    UnmaskedExceptions() : savedCsr_(_mm_getcsr()), savedCw_(fpu::x87ControlWord())
    {
        fpu::setX87ControlWord(static_cast<uint16_t>(savedCw_ & ~fpu::kX87StrictUnmask));
        _mm_setcsr(savedCsr_ & ~(fpu::kCsrFlags | fpu::kCsrStrictUnmask));
    }
    ~UnmaskedExceptions()
    {
        fpu::setX87ControlWord(savedCw_);
        _mm_setcsr(savedCsr_);
    }
    UnmaskedExceptions(const UnmaskedExceptions&) = delete;
    UnmaskedExceptions& operator=(const UnmaskedExceptions&) = delete;

private:
    unsigned savedCsr_;
    uint16_t savedCw_;
};

} // namespace tessarel::testing
#else
#define TESSAREL_TEST_CAN_UNMASK 0
#endif
