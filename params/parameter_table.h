#pragma once
// One description of every parameter: its kind, name, label, choices, and
// how a normalised value (0..1, as hosts and chunks carry it) decodes and
// displays. The parameter map, the factory table, the engine set-up, the
// editor's status line and the LV2 and CLAP metadata all read this table.
#include <cstdint>

#include "params/parameter_ids.h"

namespace tessarel {

enum class ParameterKind : uint8_t {
    fraction,      // Mix, Swing, Adjust: continuous 0..1
    rateSelector,  // Rate: 13 choices, index * 0.083333336f
    shapeSelector, // Shape: 3 choices, index * 0.5f
    modeSwitch,    // Link, TiedMode: two named states
    gateBit,       // Gate 1..32
    tieBit,        // Tie 1..32
};

struct ParameterInfo {
    ParameterKind kind;
    const char* name;     // the fixed name ("Mix"); the host's gate and tie names follow Link
    const char* symbol;   // a stable identifier: "mix", "rate", ... "gate_1", "tie_32"
    const char* label;    // "%" for the fractions, else ""
    int32_t choiceCount;  // 0 for fractions, else the number of discrete values
    const char* const* choiceNames; // the display texts of the choices (null for fractions)
};

// Parameter texts hold at most 8 characters and a terminator.
constexpr int kParameterTextSize = 9;

// Row for a parameter index (0..70); the row of index 0 for anything else.
const ParameterInfo& parameterInfo(int32_t index);

// Discrete parameters: the choice a value selects, in single precision,
// clamped to the choices (NaN selects 0), and the normalised value of a
// choice (clamped). Fractions answer 0 and the value 0.
int32_t choiceIndexOf(int32_t index, float value);
float valueOfChoice(int32_t index, int32_t choice);

// The plain value of a normalised one, as LV2 ports and CLAP and VST3
// parameters carry it: a fraction itself, a selector's choice index, a
// switch, gate or tie 1 when on (above one half), else 0.
double plainValueOf(int32_t index, float value);

// The normalised value a plain one stands for: a fraction clamped to 0..1,
// a choice parameter's nearest choice (halves up; switches, gates and ties
// on strictly above one half); out of range is clamped and NaN counts as the
// lowest value. The arithmetic is in the precision the plain value comes in
// (LV2 ports: float; CLAP and VST3: double).
float normalisedValueOf(int32_t index, float plain);
float normalisedValueOf(int32_t index, double plain);

// The step (0..31) a gate or tie parameter stands for.
constexpr int32_t stepOf(int32_t index)
{
    return index < kParamFirstTie ? index - kParamFirstGate : index - kParamFirstTie;
}

// The name the host shows: gate and tie names follow Link ("Gate 7" when
// linked, "Gate L7"/"Tied R3" in stereo operation).
void parameterNameText(int32_t index, bool linked, char* text);
// The display text of `value` ("50.0", "1/16", "TRAPEZ", "LINK", "ON").
void parameterDisplayText(int32_t index, float value, char* text);

// Swing as read out, in percent: -99 at 0, 0 at 0.5, +99 at 1, in single
// precision; values near the centre read exactly 0 (never "-0.0").
float swingPercent(float value);
// The swing split the engine uses: where in a step pair the second step
// begins, in double precision.
double swingSplitOf(float value);

} // namespace tessarel
