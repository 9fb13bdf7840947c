/*
 * Turns a control's tag and value into one line of text through a single switch. Knobs and
 * switches are read from the value, step rows from the cell and state in the inputs, and the
 * all-ties button from the tie sum. The texts go through snprintf, which cuts them at the capacity
 * and still terminates them.
 */
#include "editor/status_text.h"

#include <cstdio>

#include "editor/control_tags.h"
#include "params/parameter_table.h"
#include "tessarel/version.h"

namespace tessarel::editor {

namespace {

// The status line's own words for the shapes (the host's are shorter).
const char* const kShapeTexts[3] = {"SHAPE:GATE", "SHAPE:RAMP", "SHAPE:TRAPEZOID"};

// Adjacent literals are joined at compile time, so the version macro must be a string literal.
constexpr const char* kProductText = "TESSAREL " TESSAREL_VERSION_SHORT_STRING;

} // namespace

void composeStatusText(char* out, std::size_t capacity, int32_t tag, float value, const StatusInputs& inputs)
{
    const int step = inputs.pointerStep;
    const char* onOff = inputs.stepOn ? "ON" : "OFF";
    switch (tag) {
    case kTagMix:
        // The value runs from 0 to 1: 0.25 shows as MIX:25.0%.
        std::snprintf(out, capacity, "MIX:%.1f%%", value * 100.0f);
        break;
    case kTagRate:
        std::snprintf(out, capacity, "RATE:%s",
                      parameterInfo(kParamRate).choiceNames[choiceIndexOf(kParamRate, value)]);
        break;
    case kTagSwing:
        std::snprintf(out, capacity, "SWING:%+.1f%%", swingPercent(value));
        break;
    case kTagShape:
        std::snprintf(out, capacity, "%s", kShapeTexts[choiceIndexOf(kParamShape, value)]);
        break;
    case kTagAdjust:
        std::snprintf(out, capacity, "SHAPE:%.1f%%", value * 100.0f);
        break;
    case kTagLink:
        // Both texts are 15 characters long, exactly what the status display can show.
        std::snprintf(out, capacity, "%s", value > 0.5f ? "32 LINKED GATES" : "16 STEREO GATES");
        break;
    case kTagTiedMode:
        std::snprintf(out, capacity, "%s", value > 0.5f ? "TIED:STRETCH" : "TIED:FILL");
        break;
    case kTagGatesLow:
        std::snprintf(out, capacity, "GATE %d:%s", step + 1, onOff);
        break;
    case kTagGatesHigh:
        // The second row starts at step 17, so cell 3 is gate 20.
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
    // The exact comparison works because 32 ties of 1.0 add up to 32.0 without rounding; with one
    // tie at 0 the sum is 31.
    case kTagAllTies:
        // Names what a press will do: clear when every tie is on.
        std::snprintf(out, capacity, "%s", inputs.tieSum == 32.0f ? "ALL TIES OFF" : "ALL TIES ON");
        break;
    case kTagLearn:
        // Learn is no parameter: the editor passes its own on/off state as 1 or 0.
        std::snprintf(out, capacity, "%s", value > 0.5f ? "MIDI LEARN:ON" : "MIDI LEARN:OFF");
        break;
    default: // nothing entered yet, the status line, the preview, the splash
        std::snprintf(out, capacity, "%s", kProductText);
        break;
    }
}

} // namespace tessarel::editor
