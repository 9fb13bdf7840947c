#include "plugin/core/plain_values.h"

#include <cmath>

#include "params/parameter_table.h"

namespace tessarel {

ParamRange paramRange(int32_t index)
{
    const ParameterInfo& p = parameterInfo(index);
    if (p.kind == ParameterKind::fraction)
        return {0.0, 1.0, false};
    return {0.0, static_cast<double>(p.choiceCount - 1), true};
}

std::optional<float> normalisedOf(int32_t index, double plain)
{
    if (std::isnan(plain))
        return std::nullopt;
    // A switch, gate or tie goes to the core as the host sent it (clamped),
    // as a VST 2.4 host's value would; the core reads it on above one half.
    if (parameterInfo(index).choiceCount == 2)
        return static_cast<float>(plain < 0.0 ? 0.0 : (plain > 1.0 ? 1.0 : plain));
    return normalisedValueOf(index, plain);
}

} // namespace tessarel
