/*
 * Hands both directions to the parameter table's conversions, so ports, defaults and presets share
 * one mapping.
 */
#include "plugin/lv2/control_values.h"

#include "params/parameter_table.h"

namespace tessarel::lv2 {

float effectValueOfPort(int32_t index, float portValue)
{
    return normalisedValueOf(index, portValue);
}

float portValueOfEffect(int32_t index, float effectValue)
{
    return static_cast<float>(plainValueOf(index, effectValue));
}

} // namespace tessarel::lv2
