#pragma once
// A key press or release as the toolkit hands it to its views, and the
// values of its fields. The values are the ones VST 2.4 hosts send, so the
// VST 2.4 editor base passes a host's key on field by field; other sources
// (the platform windows, other formats) translate into them.
#include <cstdint>

struct CKeyEvent {
    // The key's character (printable ASCII), or 0 when `virt` names the key.
    int32_t character = 0;
    // One of vkey::k*, or 0 for a character key.
    unsigned char virt = 0;
    // vkey::kModifier* bits.
    unsigned char modifier = 0;
};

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
constexpr unsigned char kEnter = 19; // the keypad's
constexpr unsigned char kDelete = 22;
constexpr unsigned char kModifierShift = 1 << 0;
constexpr unsigned char kModifierAlternate = 1 << 1;
constexpr unsigned char kModifierCommand = 1 << 2;
constexpr unsigned char kModifierControl = 1 << 3;
} // namespace vkey
