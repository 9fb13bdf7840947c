#include "editor/status_text.h"

#include <cstdio>

#include "editor/control_tags.h"
#include "tessarel/version.h"

namespace tessarel::editor {

namespace {

const char* const kRateTexts[13] = {
    "RATE:BYPASS", "RATE:1/2T", "RATE:1/4",  "RATE:1/4T",  "RATE:1/8",  "RATE:1/8T",  "RATE:1/16",
    "RATE:1/16T",  "RATE:1/32", "RATE:1/32T", "RATE:1/64", "RATE:1/64T", "RATE:1/128",
};

const char* const kShapeTexts[3] = {"SHAPE:GATE", "SHAPE:RAMP", "SHAPE:TRAPEZOID"};

constexpr const char* kProductText = "TESSAREL " TESSAREL_VERSION_SHORT_STRING;

// The selector index of a 0..1 value with `last` + 1 choices, in single
// precision; values outside 0..1 (or NaN) land on the nearest end.
int selectorIndex(float value, int last)
{
    const float x = value * static_cast<float>(last) + 0.5f;
    if (!(x >= 0.0f))
        return 0;
    if (x >= static_cast<float>(last))
        return last;
    return static_cast<int>(x);
}

} // namespace

float swingPercent(float value)
{
    const float d = 2.0f * value - 1.0f;
    const float square = d * d;
    float p = d > 0.0f ? 99.0f * square : -99.0f * square;
    if (p < 0.1f && p > -0.1f)
        p = 0.0f; // never "-0.0"
    return p;
}

void composeStatusText(char* out, std::size_t capacity, int32_t tag, float value, const StatusInputs& inputs)
{
    const int step = inputs.pointerStep;
    const char* onOff = inputs.stepOn ? "ON" : "OFF";
    switch (tag) {
    case kTagMix:
        std::snprintf(out, capacity, "MIX:%.1f%%", value * 100.0f);
        break;
    case kTagRate:
        std::snprintf(out, capacity, "%s", kRateTexts[selectorIndex(value, 12)]);
        break;
    case kTagSwing:
        std::snprintf(out, capacity, "SWING:%+.1f%%", swingPercent(value));
        break;
    case kTagShape:
        std::snprintf(out, capacity, "%s", kShapeTexts[selectorIndex(value, 2)]);
        break;
    case kTagAdjust:
        std::snprintf(out, capacity, "SHAPE:%.1f%%", value * 100.0f);
        break;
    case kTagLink:
        std::snprintf(out, capacity, "%s", value > 0.5f ? "32 LINKED GATES" : "16 STEREO GATES");
        break;
    case kTagTiedMode:
        std::snprintf(out, capacity, "%s", value > 0.5f ? "TIED:STRETCH" : "TIED:FILL");
        break;
    case kTagGatesLow:
        std::snprintf(out, capacity, "GATE %d:%s", step + 1, onOff);
        break;
    case kTagGatesHigh:
        std::snprintf(out, capacity, "GATE %d:%s", step + 17, onOff);
        break;
    case kTagTiesLow:
        std::snprintf(out, capacity, "TIED %d:%s", step + 1, onOff);
        break;
    case kTagTiesHigh:
        std::snprintf(out, capacity, "TIED %d:%s", step + 17, onOff);
        break;
    case kTagRandomise:
        std::snprintf(out, capacity, "RANDOMISE ALL");
        break;
    case kTagAllGatesOn:
        std::snprintf(out, capacity, "ALL GATES ON");
        break;
    case kTagAllGatesOff:
        std::snprintf(out, capacity, "ALL GATES OFF");
        break;
    case kTagAllTies:
        // Names what a press will do: clear when every tie is on.
        std::snprintf(out, capacity, "%s", inputs.tieSum == 32.0f ? "ALL TIES OFF" : "ALL TIES ON");
        break;
    case kTagLearn:
        std::snprintf(out, capacity, "%s", value > 0.5f ? "MIDI LEARN:ON" : "MIDI LEARN:OFF");
        break;
    default: // nothing entered yet, the status line, the preview, the splash
        std::snprintf(out, capacity, "%s", kProductText);
        break;
    }
}

} // namespace tessarel::editor
