#pragma once
// How a control port's value and the effect's normalised parameter value
// correspond. Fractions carry the normalised value itself; Rate and Shape
// carry the choice index, Link, TiedMode, gates and ties 0 or 1.
#include <cstdint>

namespace tessarel::lv2 {

// The normalised value (0..1) the effect is given for a port value. NaN and
// out-of-range values are clamped (NaN counts as the lowest value);
// selectors round to the nearest choice, switches are on above 0.5.
float effectValueOfPort(int32_t index, float portValue);

// The port value that stands for a normalised effect value.
float portValueOfEffect(int32_t index, float effectValue);

} // namespace tessarel::lv2
