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

// Virtual keys and modifier bits of VstKeyCode, as hosts send them.
namespace vkey {
constexpr unsigned char kBack = 1;
constexpr unsigned char kTab = 2;
constexpr unsigned char kReturn = 4;
constexpr unsigned char kEscape = 6;
constexpr unsigned char kSpace = 7;
constexpr unsigned char kEnd = 9;
constexpr unsigned char kHome = 10;
constexpr unsigned char kLeft = 11;
constexpr unsigned char kUp = 12;
constexpr unsigned char kRight = 13;
constexpr unsigned char kDown = 14;
constexpr unsigned char kPageUp = 15;
constexpr unsigned char kPageDown = 16;
constexpr unsigned char kDelete = 22;
constexpr unsigned char kModifierShift = 1 << 0;
constexpr unsigned char kModifierAlternate = 1 << 1;
constexpr unsigned char kModifierCommand = 1 << 2;
constexpr unsigned char kModifierControl = 1 << 3;
} // namespace vkey
