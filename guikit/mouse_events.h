#pragma once
// Mouse button and modifier flags, and the answers of the mouse entry points.
// The values are fixed: controls compare whole flag sets (a Ctrl-click is
// exactly kControl + kLButton = 34).
#include <cstdint>

using CButtonState = int32_t;

enum CButton : int32_t {
    kDoubleClick = 1 << 0,
    kLButton = 1 << 1,
    kMButton = 1 << 2,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kApple = 1 << 7,
};
constexpr CButtonState kButtonMask = kLButton | kMButton | kRButton;
static_assert(kControl + kLButton == 34);

enum CMouseEventResult : int32_t {
    kMouseEventNotImplemented = 0,
    kMouseEventHandled = 1,
    kMouseEventNotHandled = 2,
    // The press is complete: no moves and no release follow for it.
    kMouseDownEventHandledButDontNeedMovedOrUpEvents = 3,
};

// Knob modes (AEffGUIEditor::setKnobMode, the host's effSetEditKnobMode).
enum CKnobMode : int32_t {
    kCircularMode = 0,
    kRelativCircularMode = 1,
    kLinearMode = 2,
};
