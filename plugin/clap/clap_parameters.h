#pragma once
// How the 71 parameters look to a CLAP host, generated from the parameter
// table: ids 0..70 are the VST 2.4 indexes; the fractions run 0..1, Rate
// 0..12 and Shape 0..2 in choice steps, the switches, gates and ties 0..1 in
// steps. A CLAP ("plain") value maps to exactly the normalised value a VST
// 2.4 host would send for the same setting (plugin/core/plain_values.h).
#include <cstdint>

#include "plugin/clap/clap_extensions.h"
#include "plugin/core/plain_values.h" // paramRange, normalisedOf

namespace tessarel::clap {

// Fills a CLAP parameter description; `currentName` is the name the effect
// gives it now (gate and tie names follow Link). `defaultNormalised` is
// program 0's value.
void fillParamInfo(int32_t index, const char* currentName, float defaultNormalised, clap::ParamInfo& info);

} // namespace tessarel::clap
