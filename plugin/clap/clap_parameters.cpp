/*
 * Turns one row of the parameter table into the description a CLAP host reads. Flags come from the
 * row's kind, range and choice names, and the default is converted from normalised to plain so
 * that it lies on the same scale as the minimum and maximum.
 */
#include "plugin/clap/clap_parameters.h"

#include <cstring>

#include "params/parameter_table.h"

namespace tessarel::clap {

namespace {

// The capacity must be at least 1, since capacity - 1 would wrap at 0. A 256-byte field takes at
// most 255 bytes of text.
void copyText(char* dst, std::size_t capacity, const char* src)
{
    const std::size_t n = strnlen(src, capacity - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace

void fillParamInfo(int32_t index, const char* currentName, float defaultNormalised, clap::ParamInfo& info)
{
    const ParameterInfo& p = parameterInfo(index);
    const ParamRange range = paramRange(index);
    info = clap::ParamInfo{};
    info.id = static_cast<clap::Id>(index);
    info.flags = clap::kParamIsAutomatable;
    if (range.stepped)
        info.flags |= clap::kParamIsStepped;
    // A fraction is not marked as an enum even if it has choice names.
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
