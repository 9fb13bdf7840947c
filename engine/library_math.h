#pragma once
// The C library's functions the engine calls, each in the x87 mode of
// ScopedX87Mode: a C library may compute them on the x87 unit (MinGW's exp
// and fmod), which a processing call's own mode (ScopedArithmeticMode) leaves
// alone. The engine calls no other function of <cmath> that is not built in
// (tests/engine/check_library_math.sh holds it to that).
#include <cmath>

#include "engine/floating_point_guard.h"

namespace tessarel::engine {

inline double libraryFmod(double x, double y)
{
    const ScopedX87Mode x87;
    return std::fmod(x, y);
}

inline double libraryExp(double x)
{
    const ScopedX87Mode x87;
    return std::exp(x);
}

} // namespace tessarel::engine
