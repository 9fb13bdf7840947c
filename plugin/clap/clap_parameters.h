#pragma once
// How the 71 parameters look to a CLAP host, generated from the parameter
// table: ids 0..70 are the VST 2.4 indexes; the fractions run 0..1, Rate
// 0..12 and Shape 0..2 in choice steps, the switches, gates and ties 0..1 in
// steps. A CLAP ("plain") value maps to exactly the normalised value a VST
// 2.4 host would send for the same setting.
#include <cstdint>
#include <optional>

#include "plugin/clap/clap_extensions.h"

namespace tessarel::clap {

struct ParamRange {
    double min;
    double max;
    bool stepped;
};

ParamRange paramRange(int32_t index);

// The normalised value (0..1) a plain value sets: clamped to the range,
// Rate and Shape rounded to the nearest choice (halves up, as VST 2.4's
// index rule), switches passed on so that, as in VST 2.4, only values
// above 0.5 switch on. NaN: none (the change is ignored).
std::optional<float> normalisedOf(int32_t index, double plain);

// The plain value of a normalised one: plainValueOf in params/parameter_table.h.

// Fills a CLAP parameter description; `currentName` is the name the effect
// gives it now (gate and tie names follow Link). `defaultNormalised` is
// program 0's value.
void fillParamInfo(int32_t index, const char* currentName, float defaultNormalised, clap::ParamInfo& info);

} // namespace tessarel::clap
