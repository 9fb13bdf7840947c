/*
 * Keeps one descriptive row for every parameter and converts between normalised values, choice
 * indices, plain values and display text. The conversions take the kind and choice count from that
 * row, while the size of a choice's step comes from the storage table. Plain values are turned
 * into a choice first and then into a normalised value, so discrete parameters land on exact
 * steps. Text is formatted in a local buffer and cut to the parameter text size on the way out.
 */
#include "params/parameter_table.h"

#include "params/parameter_storage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tessarel {

namespace {

// Ordered by choice index, odd entries being the triplets, to match the stored coding: choice 5,
// "1/8T", is kept as 2 in the low bits plus the triplet bit.
const char* const kRateNames[] = {"BYPASS", "1/2T", "1/4",   "1/4T", "1/8",   "1/8T", "1/16",
                                  "1/16T",  "1/32", "1/32T", "1/64", "1/64T", "1/128"};
const char* const kShapeNames[] = {"GATE", "RAMP", "TRAPEZ"};
const char* const kLinkNames[] = {"STEREO", "LINK"};
const char* const kTiedModeNames[] = {"FILL", "STRETCH"};
const char* const kStepNames[] = {"OFF", "ON"};

struct Table {
    ParameterInfo rows[kNumParams];
    // Gates fill the first 32 entries and ties the rest. The longest symbol, "gate_32", takes all
    // 8 bytes with its terminator. The rows point into this array, so a copied Table would still
    // refer to the original's symbols.
    char symbols[2 * 32][8];

    Table()
    {
        rows[kParamMix] = {ParameterKind::fraction, "Mix", "mix", "%", 0, nullptr};
        rows[kParamRate] = {ParameterKind::rateSelector, "Rate", "rate", "", 13, kRateNames};
        rows[kParamSwing] = {ParameterKind::fraction, "Swing", "swing", "%", 0, nullptr};
        rows[kParamShape] = {ParameterKind::shapeSelector, "Shape", "shape", "", 3, kShapeNames};
        rows[kParamAdjust] = {ParameterKind::fraction, "Adjust", "adjust", "%", 0, nullptr};
        rows[kParamLink] = {ParameterKind::modeSwitch, "Link", "link", "", 2, kLinkNames};
        rows[kParamTiedMode] = {ParameterKind::modeSwitch, "TiedMode", "tied_mode", "", 2, kTiedModeNames};
        for (int32_t i = kParamFirstGate; i < kNumParams; ++i) {
            const bool gate = i < kParamFirstTie;
            char* symbol = symbols[i - kParamFirstGate];
            std::snprintf(symbol, sizeof symbols[0], "%s_%d", gate ? "gate" : "tie", stepOf(i) + 1);
            rows[i] = {gate ? ParameterKind::gateBit : ParameterKind::tieBit, gate ? "Gate" : "Tied", symbol, "", 2,
                       kStepNames};
        }
    }
};

const Table& table()
{
    // Built on the first call and never moved, so the symbol pointers in its rows stay valid.
    static const Table instance;
    return instance;
}

// The destination needs kParameterTextSize bytes; longer text is cut after 8 characters.
void copyText(char* dst, const char* src)
{
    const std::size_t n = strnlen(src, kParameterTextSize - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace

const ParameterInfo& parameterInfo(int32_t index)
{
    return table().rows[isParameterIndex(index) ? index : 0];
}

int32_t choiceIndexOf(int32_t index, float value)
{
    const int32_t count = parameterInfo(index).choiceCount;
    if (count == 0)
        return 0;
    // The rounding below would turn 0.5 into choice 1; a switch must stay off there.
    if (count == 2) // switches: on above one half
        return value > 0.5f ? 1 : 0;
    const int32_t last = count - 1;
    // Rounds to the nearest choice: Shape at 0.5 gives 0.5 * 2 + 0.5 = 1.5, hence choice 1.
    const float x = value * static_cast<float>(last) + 0.5f;
    // Written negated so that NaN also ends here, before the integer cast, which is undefined for
    // it.
    if (!(x >= 0.0f))
        return 0;
    if (x >= static_cast<float>(last))
        return last;
    return static_cast<int32_t>(x);
}

float valueOfChoice(int32_t index, int32_t choice)
{
    const int32_t count = parameterInfo(index).choiceCount;
    if (count == 0)
        return 0.0f;
    const int32_t c = choice < 0 ? 0 : (choice >= count ? count - 1 : choice);
    // The storage lookup has no range check of its own, so the index falls back to 0 here as it
    // does in parameterInfo.
    return static_cast<float>(c) * parameterStorage(isParameterIndex(index) ? index : 0).choiceStep;
}

double plainValueOf(int32_t index, float value)
{
    if (parameterInfo(index).kind == ParameterKind::fraction)
        return static_cast<double>(value);
    return static_cast<double>(choiceIndexOf(index, value));
}

namespace {

// One body for both precisions, so that neither overload rounds its input before comparing it.
template <class Plain>
float normalisedOfPlain(int32_t index, Plain plain)
{
    const ParameterInfo& info = parameterInfo(index);
    if (info.kind == ParameterKind::fraction) // NaN to 0, as the core clamps
        return plain > Plain(1) ? 1.0f : plain >= Plain(0) ? static_cast<float>(plain) : 0.0f;
    if (!(plain > Plain(0))) // NaN, negative, zero
        return valueOfChoice(index, 0);
    const int32_t last = info.choiceCount - 1;
    int32_t choice;
    // Limits are tested before the cast, so a huge plain value cannot overflow it. For Rate, 2.5
    // becomes floor(3.0), choice 3, and so 0.25.
    if (last == 1)
        choice = plain > Plain(0.5) ? 1 : 0;
    else if (plain >= static_cast<Plain>(last))
        choice = last;
    else
        choice = static_cast<int32_t>(std::floor(plain + Plain(0.5)));
    return valueOfChoice(index, choice);
}

} // namespace

float normalisedValueOf(int32_t index, float plain)
{
    return normalisedOfPlain(index, plain);
}

float normalisedValueOf(int32_t index, double plain)
{
    return normalisedOfPlain(index, plain);
}

void parameterNameText(int32_t index, bool linked, char* text)
{
    // An unknown index leaves the caller's text untouched.
    if (!isParameterIndex(index))
        return;
    const ParameterInfo& info = parameterInfo(index);
    if (info.kind != ParameterKind::gateBit && info.kind != ParameterKind::tieBit) {
        copyText(text, info.name);
        return;
    }
    // In stereo naming the 32 steps are two halves of 16: step 18 is R3. The longest name, "Gate
    // L16", just fits the 8 characters.
    const int32_t step = stepOf(index);
    char buffer[16];
    if (linked)
        std::snprintf(buffer, sizeof buffer, "%s %d", info.name, step + 1);
    else
        std::snprintf(buffer, sizeof buffer, "%s %c%d", info.name, step < 16 ? 'L' : 'R', step % 16 + 1);
    copyText(text, buffer);
}

float swingPercent(float value)
{
    // Squares the distance from the centre and keeps its sign: 0.75 gives d = 0.5 and 24.75
    // percent.
    const float d = 2.0f * value - 1.0f;
    const float square = d * d;
    float p = d > 0.0f ? 99.0f * square : -99.0f * square;
    // At exactly 0.5 the line above yields negative zero, which would print with a minus sign;
    // this replaces it.
    if (p < 0.1f && p > -0.1f)
        p = 0.0f;
    return p;
}

double swingSplitOf(float value)
{
    const double d = static_cast<double>(2.0f * value) - 1.0;
    const double s = d > 0.0 ? d * d : -(d * d);
    return s * 0.98 + 1.01;
}

void parameterDisplayText(int32_t index, float value, char* text)
{
    if (!isParameterIndex(index))
        return;
    const ParameterInfo& info = parameterInfo(index);
    char buffer[32];
    switch (info.kind) {
    case ParameterKind::fraction:
        if (index == kParamSwing)
            std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(swingPercent(value)));
        else
            std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value * 100.0f));
        break;
    case ParameterKind::modeSwitch:
    case ParameterKind::gateBit:
    case ParameterKind::tieBit:
        // The read-out of a stored 0 or 1: on from one half up.
        std::snprintf(buffer, sizeof buffer, "%s", info.choiceNames[value >= 0.5f ? 1 : 0]);
        break;
    // Rate and Shape: choiceIndexOf clamps, so the index stays inside the name array even for NaN.
    default:
        std::snprintf(buffer, sizeof buffer, "%s", info.choiceNames[choiceIndexOf(index, value)]);
        break;
    }
    copyText(text, buffer);
}

} // namespace tessarel
