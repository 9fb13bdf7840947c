/*
 * Converts parameter values between the scale of the control ports and the effect's normalised
 * scale, with the parameter table supplying the choices.
 */
#include "plugin/lv2/control_values.h"

#include <cmath>

#include "params/parameter_table.h"

namespace tessarel::lv2 {

float effectValueOfPort(int32_t index, float portValue)
{
    const ParameterInfo& info = parameterInfo(index);
    if (info.kind == ParameterKind::fraction)
        return portValue; // the effect clamps, NaN included
    if (!(portValue > 0.0f)) // NaN, negative, zero
        return valueOfChoice(index, 0);
    const int32_t last = info.choiceCount - 1;
    int32_t choice;
    // A switch at exactly 0.5 stays off, where rounding would give 1. Large values go to the last
    // choice before the cast, which could not hold them.
    if (last == 1)
        choice = portValue > 0.5f ? 1 : 0;
    else if (portValue >= static_cast<float>(last))
        choice = last;
    else
        choice = static_cast<int32_t>(std::floor(portValue + 0.5f));
    return valueOfChoice(index, choice);
}

float portValueOfEffect(int32_t index, float effectValue)
{
    return static_cast<float>(plainValueOf(index, effectValue));
}

} // namespace tessarel::lv2
