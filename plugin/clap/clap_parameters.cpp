#include "plugin/clap/clap_parameters.h"

#include <cmath>
#include <cstring>

#include "params/parameter_table.h"

namespace tessarel::clap {

namespace {

void copyText(char* dst, std::size_t capacity, const char* src)
{
    const std::size_t n = strnlen(src, capacity - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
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
    // A switch, gate or tie goes to the core as the host sent it (clamped),
    // as a VST 2.4 host's value would; the core reads it on above one half.
    if (parameterInfo(index).choiceCount == 2)
        return static_cast<float>(plain < 0.0 ? 0.0 : (plain > 1.0 ? 1.0 : plain));
    return normalisedValueOf(index, plain);
}

void fillParamInfo(int32_t index, const char* currentName, float defaultNormalised, clap::ParamInfo& info)
{
    const ParameterInfo& p = parameterInfo(index);
    const ParamRange range = paramRange(index);
    info = clap::ParamInfo{};
    info.id = static_cast<clap::Id>(index);
    info.flags = clap::kParamIsAutomatable;
    if (range.stepped)
        info.flags |= clap::kParamIsStepped;
    if (p.kind != ParameterKind::fraction && p.choiceNames != nullptr)
        info.flags |= clap::kParamIsEnum;
    info.cookie = nullptr;
    copyText(info.name, sizeof info.name, currentName);
    const char* module = "";
    if (p.kind == ParameterKind::gateBit)
        module = "Gates";
    else if (p.kind == ParameterKind::tieBit)
        module = "Ties";
    copyText(info.module, sizeof info.module, module);
    info.minValue = range.min;
    info.maxValue = range.max;
    info.defaultValue = plainValueOf(index, defaultNormalised);
}

} // namespace tessarel::clap
