#pragma once
// The tags of the window's controls and what they stand for. A tag from 0
// to 70 is the index of the parameter its control is bound to; the Mix knob
// carries 100 for parameter 0; tags from 1000 up name controls bound to no
// single parameter.
#include <cstdint>

#include "params/parameter_ids.h"

namespace tessarel::editor {

enum ControlTag : int32_t {
    kTagNone = 0, // no control entered yet (hover observer)
    kTagRate = 1,
    kTagSwing = 2,
    kTagShape = 3,
    kTagAdjust = 4,
    kTagLink = 5,
    kTagTiedMode = 6,
    kTagMix = 100,
    kTagStatus = 1000,
    kTagGatesLow = 1001,  // gates 1..16
    kTagGatesHigh = 1002, // gates 17..32
    kTagTiesLow = 1003,   // ties 1..16
    kTagTiesHigh = 1004,  // ties 17..32
    kTagPreview = 1005,
    kTagRandomise = 1006,
    kTagAllGatesOn = 1007,
    kTagAllGatesOff = 1008,
    kTagAllTies = 1009,
    kTagLearn = 1010,
    kTagSplash = 1011,
};

constexpr int32_t kStepRows = 4;
constexpr int32_t kCellsPerRow = 16;
constexpr int32_t kSteps = 32;

// The parameter a knob, switch or button tag is bound to; -1 for tags of
// controls that name no single parameter (the step rows included: a row
// stands for 16 parameters).
constexpr int32_t parameterForTag(int32_t tag)
{
    if (tag == kTagMix)
        return kParamMix;
    if (tag >= kTagRate && tag <= kTagTiedMode)
        return tag;
    return -1;
}

constexpr bool isStepRowTag(int32_t tag)
{
    return tag >= kTagGatesLow && tag <= kTagTiesHigh;
}

// Row 0 and 1 hold gates 1..16 and 17..32, rows 2 and 3 the ties of the
// same steps: cell c of row r is parameter 7 + 16 r + c.
constexpr int32_t stepParameter(int32_t row, int32_t cell)
{
    return kParamFirstGate + kCellsPerRow * row + cell;
}

constexpr bool isGateRow(int32_t row)
{
    return row < 2;
}

// The tie of a step has the index of its gate plus 32.
constexpr int32_t kTieOffset = kParamFirstTie - kParamFirstGate;

static_assert(stepParameter(0, 0) == 7 && stepParameter(1, 15) == 38);
static_assert(stepParameter(2, 0) == 39 && stepParameter(3, 15) == 70);
static_assert(kTieOffset == 32);

} // namespace tessarel::editor
