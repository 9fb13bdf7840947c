#pragma once
// Parameters in plain values, as CLAP parameters and VST3's plain side
// carry them: the fractions run 0..1, Rate 0..12 and Shape 0..2 in choice
// steps, the switches, gates and ties 0..1 in steps. A plain value maps to
// exactly the normalised value a VST 2.4 host would send for the same
// setting. The plain value of a normalised one: plainValueOf in
// params/parameter_table.h.
#include <cstdint>
#include <optional>

namespace tessarel {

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

} // namespace tessarel
