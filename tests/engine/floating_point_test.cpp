// Processing under the floating-point modes hosts run their audio threads
// with: exceptions unmasked, other rounding, the denormal modes on or off.
// Each call works in its own mode and gives the caller's back exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/floating_point_guard.h"
#include "engine/gate_engine.h"
#include "tests/support/unmasked_exceptions.h"

using namespace tessarel::engine;

namespace {

enum class Path { fast, plain };

// A test signal with the channel pointers the engine takes. ch points into this object's own
// vectors, so pass it by reference: a copy would still point at the original's samples. The
// vectors are declared before ch because members are initialized in that order.
template <typename T>
struct Stereo {
    std::vector<T> left, right;
    T* ch[2];
    explicit Stereo(int n) : left(n), right(n), ch{left.data(), right.data()}
    {
        for (int i = 0; i < n; ++i) {
            left[i] = static_cast<T>(std::sin(0.01 * i));
            right[i] = static_cast<T>(std::cos(0.013 * i));
        }
    }
    bool finite() const
    {
        for (std::size_t i = 0; i < left.size(); ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                return false;
        return true;
    }
};

template <typename T>
void processWith(Path path, GateEngine& engine, const HostTime& time, Stereo<T>& audio)
{
    // Input and output are the same buffers, so a second call on the same audio processes what the
    // first one left.
    const int n = static_cast<int>(audio.left.size());
    if (path == Path::fast)
        engine.process<T>(time, 44100.0, audio.ch, audio.ch, n);
    else
        engine.processPlain<T>(time, 44100.0, audio.ch, audio.ch, n);
}

// Gives a value to each of the nine settings these tests use, so that two new engines with the
// same arguments start alike. The swing split of 1.255 lies off the neutral 1.01.
void busyProgram(GateEngine& engine, int shape, float adjust, bool stretch, bool linked)
{
    engine.setMix(1.0f);
    engine.setRate(8);
    engine.setSwingSplit(1.255);
    engine.setShape(shape);
    engine.setAdjust(adjust);
    engine.setLinked(linked);
    engine.setStretchTies(stretch);
    engine.setGates(0xB5AD6B5Bu);
    engine.setTies(0x76F3E01Cu);
}

} // namespace

TEST(FloatingPoint, UnmaskedExceptionsNeverTrapAtTheEndsOfAdjust)
{
#if TESSAREL_TEST_CAN_UNMASK
    // Adjust exactly 0 or 1 makes the shapes' unused quotients divide by zero.
    for (const Path path : {Path::fast, Path::plain})
        for (int shape = 0; shape < 3; ++shape)
            for (const float adjust : {0.0f, 1.0f})
                for (const bool stretch : {false, true})
                    for (const bool linked : {false, true}) {
                        GateEngine engine;
                        busyProgram(engine, shape, adjust, stretch, linked);
                        engine.resume(44100.0);
                        Stereo<float> single(512);
                        Stereo<double> dual(512);
                        bool finite = true;
                        {
                            // Lives only inside these braces, so building the engine and the sines
                            // comes before it and the expectation after it. An operation that
                            // traps raises SIGFPE on POSIX systems instead of failing an
                            // expectation; getting through the loop is itself part of the result.
                            tessarel::testing::UnmaskedExceptions strictHost;
                            HostTime time{true, 140.0, 0.0};
                            for (int block = 0; block < 4; ++block) { // ramping, then steady
                                processWith(path, engine, time, single);
                                processWith(path, engine, time, dual);
                                finite = finite && single.finite() && dual.finite();
                                // Both calls of a block are given the same position. Two times 512
                                // frames at 140 BPM and 44100 Hz last about 0.054 quarter, so 0.05
                                // moves the host by nearly what was rendered.
                                time.ppqPos += 0.05;
                            }
                        }
                        EXPECT_TRUE(finite) << "shape " << shape << " adjust " << adjust << " stretch " << stretch
                                            << " linked " << linked;
                    }
#else
    GTEST_SKIP() << "no x86 floating-point unit";
#endif
}

TEST(FloatingPoint, TheCallersModeComesBackExactly)
{
#if TESSAREL_HAS_MXCSR
    // Masks, rounding, the denormal modes and the caller's own exception
    // flags. A caller already in the processing mode keeps its register
    // untouched (flags raised by the call remain, as with any function).
    constexpr unsigned kDefault = 0x1F80u;
    // A set mask bit keeps its exception masked, so unmasking clears bits, while rounding,
    // denormal modes and flags are added with an or.
    const unsigned modes[] = {
        kDefault,
        kDefault | mxcsr::kFlushToZero,
        kDefault | mxcsr::kDenormalsAreZero,
        kDefault | mxcsr::kFlushToZero | mxcsr::kDenormalsAreZero,
        kDefault & ~(0x0080u | 0x0200u | 0x0400u),       // invalid, zero divide, overflow unmasked
        kDefault | 0x6000u,                              // toward zero
        kDefault | 0x4000u,                              // up
        kDefault | 0x2000u | mxcsr::kFlushToZero,        // down
        kDefault | 0x0021u,                              // the caller's flags: precision, invalid
        (kDefault & ~0x1000u) | mxcsr::kDenormalsAreZero // precision unmasked
    };
    const unsigned before = _mm_getcsr();
    for (const Path path : {Path::fast, Path::plain})
        for (const unsigned mode : modes) {
            GateEngine engine;
            busyProgram(engine, 1, 0.0f, true, false);
            engine.resume(44100.0);
            Stereo<float> single(64);
            Stereo<double> dual(64);
            const HostTime time{true, 120.0, 1.0};
            _mm_setcsr(mode);
            processWith(path, engine, time, single);
            const unsigned afterSingle = _mm_getcsr();
            _mm_setcsr(mode);
            processWith(path, engine, time, dual);
            const unsigned afterDouble = _mm_getcsr();
            // Back to the test's own mode before the expectations, which would otherwise run with
            // altered rounding or unmasked exceptions.
            _mm_setcsr(before);
            // A mode that equals kProcessing apart from its flags is compared without them; any
            // other is compared in full. The entry with 0x0021 is 0x1FA1: unless 0x1F80 is the
            // processing mode, exactly those two flags have to be there afterwards.
            const bool untouched = (mode & ~mxcsr::kExceptionFlags) == mxcsr::kProcessing;
            const unsigned compared = untouched ? ~mxcsr::kExceptionFlags : ~0u;
            EXPECT_EQ(afterSingle & compared, mode & compared) << std::hex << mode;
            EXPECT_EQ(afterDouble & compared, mode & compared) << std::hex << mode;
        }
#else
    GTEST_SKIP() << "no MXCSR on this processor";
#endif
}

TEST(FloatingPoint, TheCallersX87ModeComesBackWithNoFlagRaised)
{
#if TESSAREL_HAS_MXCSR && TESSAREL_TEST_CAN_UNMASK
    namespace fpu = tessarel::testing::fpu;
    struct Mode {
        uint16_t controlWord;
        bool callerFlag; // the caller left a (masked) precision flag raised
    };
    const uint16_t before = fpu::x87ControlWord();
    const Mode modes[] = {{before, false},
                          {before, true},
                          {static_cast<uint16_t>(before & ~fpu::kX87StrictUnmask), false}, // strict
                          {static_cast<uint16_t>(before | 0x0C00u), false}};               // toward zero
    for (const Mode mode : modes) {
        GateEngine engine;
        busyProgram(engine, 2, 1.0f, false, true);
        engine.resume(48000.0);
        Stereo<double> audio(64);
        fpu::setX87ControlWord(mode.controlWord);
        // Two loads of pi, a multiply that pops one value and a store that pops the other leave
        // the x87 stack as it was; only the raised flag remains.
        if (mode.callerFlag)
            __asm__ volatile("fldpi\n\tfldpi\n\tfmulp\n\tfstp %%st(0)" : : : "memory"); // pi * pi: inexact
        const uint16_t statusBefore = fpu::x87StatusWord();
        // A new rate (exp) and a huge position (fmod): the C library's
        // functions, which may use the x87 unit.
        engine.process<double>(HostTime{true, 120.0, 1.0e300}, 96000.0, audio.ch, audio.ch, 64);
        const uint16_t after = fpu::x87ControlWord();
        const uint16_t statusAfter = fpu::x87StatusWord();
        fpu::setX87ControlWord(before);
        EXPECT_EQ(after, mode.controlWord) << std::hex << mode.controlWord;
        // The low six bits are the exception flags. Other parts of the status word, such as the
        // condition codes, may change in any call and are not compared.
        EXPECT_EQ(statusAfter & 0x3F, statusBefore & 0x3F) << std::hex << mode.controlWord << " " << mode.callerFlag;
        // Makes sure the product really raised the precision flag; otherwise the comparison above
        // would prove nothing about a flag of the caller's.
        if (mode.callerFlag) {
            EXPECT_NE(statusBefore & 0x20, 0);
        }
    }
#else
    GTEST_SKIP() << "no x87 unit";
#endif
}

TEST(FloatingPoint, OutputIsTheSameUnderEveryCallerRounding)
{
#if TESSAREL_HAS_MXCSR
    const unsigned before = _mm_getcsr();
    auto render = [&](unsigned mode) {
        GateEngine engine;
        busyProgram(engine, 1, 0.37f, true, false);
        engine.resume(44100.0);
        Stereo<double> audio(4096);
        _mm_setcsr(mode);
        engine.process<double>(HostTime{true, 128.0, 3.3}, 44100.0, audio.ch, audio.ch, 4096);
        _mm_setcsr(before);
        return audio.left;
    };
    const std::vector<double> nearest = render(0x1F80u);
    for (const unsigned rounding : {0x2000u, 0x4000u, 0x6000u})
        EXPECT_EQ(render(0x1F80u | rounding), nearest) << std::hex << rounding;
#else
    GTEST_SKIP() << "no MXCSR on this processor";
#endif
}

#if TESSAREL_HAS_FPCR
TEST(FloatingPoint, TheCallersControlRegisterAndFlagsComeBackExactly)
{
    // aarch64: FZ, default NaN, rounding; a caller already in the
    // processing mode keeps its registers untouched.
    constexpr uint64_t kDefaultNaN = 0x02000000u;
    const uint64_t modes[] = {0,
                              fpcr::kFlushToZero,
                              kDefaultNaN,
                              fpcr::kFlushToZero | kDefaultNaN,
                              0x00400000u,                       // up
                              0x00C00000u | fpcr::kFlushToZero}; // toward zero
    constexpr uint64_t kCallerFlags = 0x11u;                     // inexact, invalid
    const uint64_t beforeControl = fpcr::read();
    const uint64_t beforeStatus = fpsr::read();
    for (const Path path : {Path::fast, Path::plain})
        for (const uint64_t mode : modes) {
            GateEngine engine;
            busyProgram(engine, 1, 0.0f, true, false);
            engine.resume(44100.0);
            Stereo<float> single(64);
            Stereo<double> dual(64);
            const HostTime time{true, 120.0, 1.0};
            fpcr::write(mode);
            fpsr::write(kCallerFlags);
            processWith(path, engine, time, single);
            const uint64_t controlSingle = fpcr::read();
            const uint64_t statusSingle = fpsr::read();
            fpsr::write(kCallerFlags);
            processWith(path, engine, time, dual);
            const uint64_t controlDouble = fpcr::read();
            const uint64_t statusDouble = fpsr::read();
            fpcr::write(beforeControl);
            fpsr::write(beforeStatus);
            EXPECT_EQ(controlSingle, mode) << std::hex << mode;
            EXPECT_EQ(controlDouble, mode) << std::hex << mode;
            if ((mode & fpcr::kChecked) != fpcr::kProcessing) {
                EXPECT_EQ(statusSingle, kCallerFlags) << std::hex << mode;
                EXPECT_EQ(statusDouble, kCallerFlags) << std::hex << mode;
            }
        }
}
#endif

// Under the processing mode, denormal operands count as zero and results
// below the smallest normal number become zero, on x86-64 and aarch64
// alike. The one difference: x86 judges a result tiny after rounding it,
// aarch64 before, so a product (or a conversion to single precision) whose
// exact value lies within half a unit in the last place below the smallest
// normal number is that number on x86 and zero on aarch64. The renders of
// every factory program are bit-identical on both all the same (the arm64
// CI suite compares them).
template <typename T>
struct FlushCase {
    const char* what;
    T a, b;
    T product;
};

template <typename T>
T productUnderTheGuard(T a, T b)
{
    volatile T x = a, y = b; // computed at run time, under the guard
    ScopedFloatingPointMode mode;
    const T p = x * y;
    return p;
}

template <typename T>
void expectFlushes(const std::vector<FlushCase<T>>& cases)
{
    for (const FlushCase<T>& c : cases) {
        const T got = productUnderTheGuard(c.a, c.b);
        EXPECT_EQ(got, c.product) << c.what;
        EXPECT_FALSE(std::signbit(got) != std::signbit(c.product)) << c.what;
    }
}

#if TESSAREL_HAS_MXCSR || TESSAREL_HAS_FPCR
TEST(FloatingPoint, DenormalsAreZeroAndOnlyTheRoundingIntoTheSmallestNormalDiffers)
{
#if TESSAREL_HAS_MXCSR
    constexpr bool kTinyBeforeRounding = false;
#else
    constexpr bool kTinyBeforeRounding = true;
#endif
    using F = std::numeric_limits<float>;
    using D = std::numeric_limits<double>;
    // (1 + 2^-14)/2 × (2 - 2^-13)·min = (1 - 2^-28)·min rounds up to min, and
    // (1 + 2^-28)/2 × (2 - 2^-27)·min = (1 - 2^-56)·min in double precision.
    const float fHalfUp = 0.5f + 0x1p-15f, fBelowTwoMin = (2.0f - 0x1p-13f) * F::min();
    const double dHalfUp = 0.5 + 0x1p-29, dBelowTwoMin = (2.0 - 0x1p-27) * D::min();
    expectFlushes<float>({
        {"denormal operand", F::denorm_min(), 1.0f, 0.0f},
        {"negative denormal operand", -F::denorm_min(), 1.0f, -0.0f},
        {"denormal result", F::min(), 0.5f, 0.0f},
        {"smallest normal result", F::min(), 1.0f, F::min()},
        {"result that rounds to the smallest normal", fHalfUp, fBelowTwoMin, kTinyBeforeRounding ? 0.0f : F::min()},
    });
    expectFlushes<double>({
        {"denormal operand", D::denorm_min(), 1.0, 0.0},
        {"denormal result", D::min(), 0.5, 0.0},
        {"smallest normal result", D::min(), 1.0, D::min()},
        {"result that rounds to the smallest normal", dHalfUp, dBelowTwoMin, kTinyBeforeRounding ? 0.0 : D::min()},
    });
    // Conversion to single precision, as the 32-bit output does.
    volatile double justBelow = F::min() * (1.0 - 0x1p-30);
    volatile double farBelow = F::min() * 0.75;
    float roundsUp, flushed;
    {
        ScopedFloatingPointMode mode;
        roundsUp = static_cast<float>(justBelow);
        flushed = static_cast<float>(farBelow);
    }
    EXPECT_EQ(roundsUp, kTinyBeforeRounding ? 0.0f : F::min());
    EXPECT_EQ(flushed, 0.0f);
}
#endif
