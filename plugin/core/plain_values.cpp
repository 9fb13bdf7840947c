#include "plugin/core/plain_values.h"

#include <cmath>

#include "params/parameter_table.h"

namespace tessarel {

namespace {

bool isSelector(ParameterKind kind)
{
    return kind == ParameterKind::rateSelector || kind == ParameterKind::shapeSelector;
}

} // namespace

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
    const ParamRange range = paramRange(index);
    const double v = plain < range.min ? range.min : (plain > range.max ? range.max : plain);
    const ParameterKind kind = parameterInfo(index).kind;
    if (isSelector(kind))
        return valueOfChoice(index, static_cast<int32_t>(std::floor(v + 0.5)));
    return static_cast<float>(v);
}

} // namespace tessarel
