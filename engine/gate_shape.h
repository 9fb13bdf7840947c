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

// The quotients of the shapes that depend on Adjust alone; computed once when
// Adjust holds still for a block.
struct AdjustQuotients {
    double overA = 0.0;         // 1.0 / a
    double overOneMinusA = 0.0; // 1.0 / (1 - a)
    double twoOverA = 0.0;      // 2.0 / a
};

inline AdjustQuotients adjustQuotients(double a)
{
    return {1.0 / a, 1.0 / (1.0 - a), 2.0 / a};
}

// p: the step phase (0 to 1), a: the Adjust amount in effect. With Steady,
// q holds adjustQuotients(a); otherwise the quotient needed is formed here.
template <bool Steady>
inline double shapeGain(GateKind kind, double p, double a, const AdjustQuotients& q)
{
    switch (kind) {
    case GateKind::Closed:
        return 0.0;
    case GateKind::Gate:
        return p >= a ? 0.0 : 1.0;
    case GateKind::Ramp:
        if (a < 0.01)
            return 1.0 - p;
        if (a >= 0.99)
            return p;
        if (p >= a)
            return (Steady ? q.overOneMinusA : 1.0 / (1.0 - a)) * (1.0 - p);
        return (Steady ? q.overA : 1.0 / a) * p;
    case GateKind::Trapez: {
        if (a <= 0.01)
            return 1.0;
        const double m = p <= 0.5 ? p : 1.0 - p;
        const double v = m * (Steady ? q.twoOverA : 2.0 / a);
        return v > 1.0 ? 1.0 : v;
    }
    case GateKind::Open:
    default:
        return 1.0;
    }
}

inline double targetGain(GateKind kind, double p, double a)
{
    return shapeGain<false>(kind, p, a, AdjustQuotients{});
}

inline double targetGain(int32_t code, double p, double a)
{
    return targetGain(kindOf(code), p, a);
}

} // namespace tessarel::engine
