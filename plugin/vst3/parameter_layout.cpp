/*
 * Converts between the host's normalised doubles and whole program or controller numbers, clamping
 * before each cast to an integer.
 */
#include "plugin/vst3/parameter_layout.h"

#include <cmath>

namespace tessarel::vst3 {

namespace {

// NaN reads as 0; the rest is clamped to 0..1.
double clampedUnit(double v)
{
    // Negated because every ordered comparison with NaN is false: v <= 0.0 would let NaN through
    // to the integer casts.
    return !(v > 0.0) ? 0.0 : (v > 1.0 ? 1.0 : v);
}

} // namespace

int32_t programOfValue(double normalised)
{
    return static_cast<int32_t>(std::floor(clampedUnit(normalised) * kProgramSteps + 0.5));
}

double valueOfProgram(int32_t program)
{
    return static_cast<double>(program) / kProgramSteps;
}

uint8_t controllerValueOf(double normalised)
{
    // Rounds to the nearest step: 0.5 gives 63.5 + 0.5 = 64.
    return static_cast<uint8_t>(std::floor(clampedUnit(normalised) * 127.0 + 0.5));
}

} // namespace tessarel::vst3
