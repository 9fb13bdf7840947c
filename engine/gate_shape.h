#pragma once
// Target gain of one step: how far the gate is open at a phase of the step,
// from the step's gate and tie bits, the shape and the Adjust amount.
#include <cstdint>

namespace tessarel::engine {

// Step codes by shape ("GATE" shift 0, "RAMP" 2, "TRAPEZ" 4): gate off 0, gate
// on 1/4/16, gate on and tied in "FILL" 2/8/32; the rate "BYPASS" ORs in 32.
constexpr int32_t kCodeClosed = 0;
constexpr int32_t kCodeGate = 1;
constexpr int32_t kCodeRamp = 4;
constexpr int32_t kCodeTrapez = 16;
constexpr int32_t kBypassCode = 32;

inline int32_t stepCode(uint32_t gates, uint32_t ties, int step, int32_t fillTies, int32_t shapeShift,
                        int32_t bypassBits)
{
    const int32_t g = static_cast<int32_t>((gates >> step) & 1u);
    const int32_t f = static_cast<int32_t>((ties >> step) & 1u) & fillTies & g;
    return ((g + f) << shapeShift) | bypassBits;
}

// What a step code draws: every code other than the four plain ones (a tied
// step in "FILL", any step under "BYPASS") holds the gate open.
enum class GateKind : uint8_t { Closed, Gate, Ramp, Trapez, Open };

constexpr GateKind kindOf(int32_t code)
{
    switch (code) {
    case kCodeClosed: return GateKind::Closed;
    case kCodeGate: return GateKind::Gate;
    case kCodeRamp: return GateKind::Ramp;
    case kCodeTrapez: return GateKind::Trapez;
    default: return GateKind::Open;
    }
}

// The quotients of the shapes, each formed when a shape needs it.
struct DividedByAdjust {
    double a;
    double overA() const { return 1.0 / a; }
    double overOneMinusA() const { return 1.0 / (1.0 - a); }
    double twoOverA() const { return 2.0 / a; }
};

// The same numbers formed once, while Adjust holds still for a block.
struct AdjustQuotients {
    double overA_ = 0.0, overOneMinusA_ = 0.0, twoOverA_ = 0.0;
    double overA() const { return overA_; }
    double overOneMinusA() const { return overOneMinusA_; }
    double twoOverA() const { return twoOverA_; }
};

inline AdjustQuotients adjustQuotients(double a)
{
    const DividedByAdjust d{a};
    return {d.overA(), d.overOneMinusA(), d.twoOverA()};
}

namespace shape_detail {
// `condition ? whenTrue : whenFalse` for one value, or lane by lane for a
// vector of values (both sides are then formed).
template <typename Condition, typename True, typename False>
[[gnu::always_inline]] inline auto select(Condition condition, True whenTrue, False whenFalse)
{
    return condition ? whenTrue() : whenFalse();
}

// `a < b ? a : b`, lane by lane for a vector.
template <typename Value>
[[gnu::always_inline]] inline Value smallerOf(Value a, Value b)
{
    return select(a < b, [&] { return a; }, [&] { return b; });
}
#if defined(__SSE2__)
// Two doubles side by side: the processor's "smaller of" instruction, which
// answers exactly that, b where either is NaN (GCC does not always find it).
using DoublePair = double __attribute__((vector_size(16)));
[[gnu::always_inline]] inline DoublePair smallerOf(DoublePair a, DoublePair b)
{
    return __builtin_ia32_minpd(a, b);
}
#endif
} // namespace shape_detail

// p: the step phase (0 to 1), a: the Adjust amount in effect; `Value` is a
// double, or a GCC vector of doubles (the channels side by side) on which
// every operation is the scalar one, lane by lane.
template <typename Value, typename Quotients>
[[gnu::always_inline]] inline Value shapeGain(GateKind kind, Value p, double a, const Quotients& q)
{
    using shape_detail::select;
    using shape_detail::smallerOf;
    const Value zero = Value{} + 0.0;
    const Value one = Value{} + 1.0;
    switch (kind) {
    case GateKind::Closed:
        return zero;
    case GateKind::Gate:
        return select(p >= a, [&] { return zero; }, [&] { return one; });
    case GateKind::Ramp:
        if (a < 0.01)
            return one - p;
        if (a >= 0.99)
            return p;
        return select(p >= a, [&] { return q.overOneMinusA() * (one - p); }, [&] { return q.overA() * p; });
    case GateKind::Trapez: {
        if (a <= 0.01)
            return one;
        // m = p up to 0.5, 1 - p above, written as the smaller of the two
        // (one instruction): up to 0.5, 1 - p is at least 0.5 and so at
        // least p; above, 1 - p is exact and below p; a NaN phase gives NaN
        // either way.
        const Value rest = one - p;
        const Value m = smallerOf(p, rest);
        // 1 above 1, else v (a NaN stays v): the smaller of the two, with 1
        // first.
        const Value v = m * q.twoOverA();
        return smallerOf(one, v);
    }
    case GateKind::Open:
    default:
        return one;
    }
}

inline double targetGain(GateKind kind, double p, double a)
{
    return shapeGain(kind, p, a, DividedByAdjust{a});
}

inline double targetGain(int32_t code, double p, double a)
{
    return targetGain(kindOf(code), p, a);
}

} // namespace tessarel::engine
