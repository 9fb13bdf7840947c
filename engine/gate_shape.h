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

// p: the step phase (0 to 1), a: the Adjust amount in effect.
inline double targetGain(int32_t code, double p, double a)
{
    switch (code) {
    case kCodeClosed:
        return 0.0;
    case kCodeGate:
        return p >= a ? 0.0 : 1.0;
    case kCodeRamp:
        if (a < 0.01)
            return 1.0 - p;
        if (a >= 0.99)
            return p;
        if (p >= a)
            return (1.0 / (1.0 - a)) * (1.0 - p);
        return (1.0 / a) * p;
    case kCodeTrapez: {
        if (a <= 0.01)
            return 1.0;
        const double m = p <= 0.5 ? p : 1.0 - p;
        const double v = m * (2.0 / a);
        return v > 1.0 ? 1.0 : v;
    }
    default: // tied in "FILL", or "BYPASS": open for the whole step
        return 1.0;
    }
}

} // namespace tessarel::engine
