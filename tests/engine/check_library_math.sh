#!/usr/bin/env bash
# The engine's blocks leave the x87 unit alone, so it may be used only
# inside the C library's functions, and those are called through
# engine/library_math.h, which holds the x87 mode around each. Any other
# function of <cmath> that the compiler does not build in (fmod, exp, pow,
# floor, ... as opposed to fabs, isfinite, signbit) fails this check.
# Usage: check_library_math.sh SOURCE_ROOT
set -euo pipefail
cd "${1:?source root}"

functions='fmod|remainder|remquo|exp|exp2|expm1|log|log2|log10|log1p|logb|ilogb|pow|sqrt|cbrt|hypot'
functions+='|sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|asinh|acosh|atanh|erf|erfc|tgamma|lgamma'
functions+='|floor|ceil|trunc|round|lround|llround|rint|lrint|llrint|nearbyint|frexp|ldexp|modf|scalbn'
functions+='|fdim|fmax|fmin|fma|nextafter'
found=$(grep -nE "(^|[^A-Za-z0-9_.>])(std::)?($functions)f?l?[[:space:]]*\(" engine/*.h engine/*.cpp |
  grep -v '^engine/library_math.h:' | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
if [ -n "$found" ]; then
  echo "$found"
  echo "library math: call these through engine/library_math.h" >&2
  exit 1
fi
echo "library math: the engine calls the C library's functions only through engine/library_math.h"
