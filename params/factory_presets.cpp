// The factory programs. Mix is 1.0 in every one; Swing and Adjust are the
// stored single-precision values written as the shortest decimals that
// round to them.
#include "params/factory_presets.h"

#include "params/program_flags.h"

namespace tessarel {

namespace {

// The position in the list is the stored number. It has to match kRateNames in the parameter
// table, where entry 6 is "1/16" as k1_16 is here. Every odd number is a triplet rate, and the
// flag byte relies on this, keeping half the number in bits 0-2 and the triplet mark in bit 3.
enum Rate : int32_t { kBypass, k1_2T, k1_4, k1_4T, k1_8, k1_8T, k1_16, k1_16T, k1_32, k1_32T, k1_64, k1_64T, k1_128 };
// Numbered like kShapeNames in the parameter table, so the two lists must change together.
enum Shape : int32_t { kGate, kRamp, kTrapez };
// The state of Link, bit 6 of the flag byte. It also decides how the step masks below are to be
// read: linked, the steps are numbered 1 to 32, while unlinked, the low 16 bits are L1 to L16 and
// the high 16 bits R1 to R16.
constexpr bool kStereo = false, kLink = true;
// The state of TiedMode, bit 7 of the flag byte; false and true pick the same entries as in
// kTiedModeNames.
constexpr bool kFill = false, kStretch = true;

// Packs the four settings into the byte a program record stores. For example k1_16 is 6, which
// gives 3 in bits 0-2 with bit 3 clear, and k1_16T is 7, which gives the same 3 with bit 3 set.
// The last two arguments are both plain bool, so the compiler accepts them in the wrong order; the
// two enums cannot be swapped that way.
constexpr uint8_t flags(Rate rate, Shape shape, bool linked, bool stretchTies)
{
    // The braces fill the fields by position, so this order must follow the declaration of the
    // structure. Rate and Shape are unscoped enums and convert to integers by themselves here; an
    // enum class would need casts.
    return encodeFlags({rate, shape, linked, stretchTies});
}

} // namespace

// In both masks bit 0 is step 1, so the hex digits read from right to left: 0x0F0F0F0F in
// Vanilla-1 sets steps 1 to 4 and clears 5 to 8. LR-2 is unlinked, and its 0x00FFFF00 sets L9 to
// L16 and R1 to R8. Keep exactly kNumPrograms rows: one too many does not compile, but a missing
// one silently leaves a last row with a null name and zeros. Names must fit the record's 24
// characters. The triplet rates start at row 51, just past the first kShortBankPrograms rows.
const FactoryPreset kFactoryPresets[kNumPrograms] = {
    {"Tripped Up", 0.5f, 0.1975f, 0xFFFFFFFFu, 0x0B6FFFFFu, flags(k1_32, kGate, kLink, kFill)},
    {"Note Eyes", 0.5f, 0.5f, 0xDB6ADB5Au, 0x00000000u, flags(k1_16, kGate, kLink, kFill)},
    {"Loafing", 0.824167f, 0.5f, 0xF6DB56DBu, 0x04910451u, flags(k1_16, kGate, kLink, kFill)},
    {"Rapid Stutter", 0.5f, 0.25f, 0x57F7F7F7u, 0x55010101u, flags(k1_64, kGate, kLink, kFill)},
    {"Negative Swing", 0.2f, 0.125f, 0xA8FF4AFFu, 0x080D084Bu, flags(k1_16, kGate, kStereo, kFill)},
    {"Even Beats-1", 0.5f, 0.0f, 0xBE3A3D38u, 0x38303830u, flags(k1_16, kRamp, kStereo, kFill)},
    {"Even Beats-2", 0.5f, 0.0675f, 0x3F3F5F3Fu, 0x22301030u, flags(k1_16, kGate, kLink, kFill)},
    {"Slight Swing", 0.6125f, 0.895f, 0x6AFF22FFu, 0x00AA00AAu, flags(k1_16, kGate, kLink, kFill)},
    {"Just Ties-1", 0.5f, 0.815f, 0xFFFFFFFFu, 0x00AB6EDBu, flags(k1_16, kGate, kLink, kFill)},
    {"Trip Over", 0.5f, 0.5f, 0x248F4FCFu, 0x000F0F0Fu, flags(k1_32, kGate, kLink, kFill)},
    {"Clockwork", 0.5f, 0.27f, 0x55010155u, 0x00010100u, flags(k1_64, kTrapez, kStereo, kFill)},
    {"Lazy", 0.5f, 0.0f, 0x19252519u, 0x08000008u, flags(k1_8, kRamp, kStereo, kFill)},
    {"Four 4", 0.5f, 0.5f, 0x55777777u, 0x00653653u, flags(k1_16, kGate, kLink, kFill)},
    {"Mind The Gap", 0.685f, 0.7375f, 0x0FFFFFFFu, 0x00356353u, flags(k1_16, kGate, kLink, kFill)},
    {"Big Swing", 0.855f, 0.333333f, 0xBD3D3DBDu, 0x04201008u, flags(k1_16, kGate, kStereo, kFill)},
    {"Build", 0.5f, 0.5f, 0xFFFF5511u, 0xFF005511u, flags(k1_8, kGate, kLink, kFill)},
    {"Rapido", 0.5f, 0.666666f, 0x7FFFFFFFu, 0x12480DEFu, flags(k1_32, kGate, kLink, kFill)},
    {"Push", 0.5f, 0.84f, 0x5BFFFFFBu, 0x5084888Bu, flags(k1_16, kGate, kLink, kFill)},
    {"Stereo Sparse", 0.5f, 0.5f, 0x29311299u, 0x00000000u, flags(k1_16, kGate, kStereo, kFill)},
    {"Stereo Alternate", 0.5f, 0.25f, 0xF0F00F0Fu, 0x50A00105u, flags(k1_16, kGate, kStereo, kFill)},
    {"Basic-1", 0.5f, 0.5f, 0x16DB56DBu, 0x10820202u, flags(k1_16, kGate, kLink, kFill)},
    {"Basic-2", 0.5f, 0.5f, 0x1504115Fu, 0x00000014u, flags(k1_16, kRamp, kLink, kFill)},
    {"Oddball", 0.9f, 0.0f, 0x889D2ABDu, 0x00110011u, flags(k1_16, kRamp, kLink, kFill)},
    {"Just Ties-2", 0.5f, 0.333333f, 0xFFFFFFFFu, 0x148936DBu, flags(k1_16, kGate, kLink, kFill)},
    {"Stereoize", 0.5f, 0.5f, 0xEF4FAF4Fu, 0x07072703u, flags(k1_16, kTrapez, kStereo, kFill)},
    {"Slow", 0.5f, 0.5f, 0x777F7F77u, 0x77777777u, flags(k1_4, kGate, kStereo, kFill)},
    {"Four IV", 0.5f, 0.8f, 0xAECC66C7u, 0x00080404u, flags(k1_16, kGate, kStereo, kFill)},
    {"Smooth", 0.5f, 0.5f, 0x8AAB5555u, 0x00000000u, flags(k1_8, kRamp, kStereo, kFill)},
    {"Very Fast", 0.5f, 0.75f, 0x55111111u, 0x11111111u, flags(k1_128, kGate, kLink, kFill)},
    {"Vanilla-1", 0.5f, 0.5f, 0x0F0F0F0Fu, 0x00000000u, flags(k1_16, kGate, kLink, kFill)},
    {"Vanilla-2", 0.5f, 0.5f, 0x33333333u, 0x00000000u, flags(k1_16, kGate, kLink, kFill)},
    {"All Gates, All Ties", 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, flags(k1_16, kGate, kStereo, kFill)},
    {"Swirly Pan", 0.5f, 0.5f, 0xFFEFF7FFu, 0xFFEFF7FFu, flags(k1_16, kRamp, kStereo, kStretch)},
    {"Short Stretched Gates", 0.5f, 0.2f, 0x575FAFEFu, 0x071B0D87u, flags(k1_16, kGate, kStereo, kStretch)},
    {"Emphatic", 0.5f, 0.75f, 0x6DEFBF7Fu, 0x6DEFBF7Fu, flags(k1_32, kGate, kLink, kStretch)},
    {"sdrawkcaB", 0.5f, 1.0f, 0x5FFFFFFFu, 0x0F6DB6FFu, flags(k1_16, kRamp, kLink, kStretch)},
    {"Jittery", 0.5f, 0.5f, 0x555FFDFFu, 0x004FDCFFu, flags(k1_32, kGate, kStereo, kStretch)},
    {"Speedy Gonzales", 0.5f, 0.5f, 0x51D1115Fu, 0x0011001Fu, flags(k1_64, kGate, kLink, kStretch)},
    {"4-Bar Fade-In", 0.5f, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, flags(k1_4, kRamp, kStereo, kStretch)},
    {"1/32 Pattern-1", 0.5f, 0.5f, 0x55FFAAFFu, 0x00DF00FBu, flags(k1_32, kGate, kStereo, kStretch)},
    {"1/32 Pattern-2", 0.5f, 0.25f, 0x75755757u, 0x30300303u, flags(k1_32, kGate, kStereo, kStretch)},
    {"Swingy Thingy", 0.7777f, 0.8f, 0xD77F11FFu, 0x06670077u, flags(k1_16, kGate, kLink, kStretch)},
    {"Speed Limit", 0.5f, 0.5f, 0xFFFFFFFFu, 0xFF0000FFu, flags(k1_64, kRamp, kStereo, kStretch)},
    {"Ptrn", 0.5f, 0.725f, 0x1A17478Eu, 0x12000684u, flags(k1_16, kGate, kStereo, kStretch)},
    {"Laid Back", 0.66f, 0.15f, 0x6BD93531u, 0x03103030u, flags(k1_8, kTrapez, kStereo, kStretch)},
    {"LR-1", 0.5f, 0.5725f, 0x40BFBF40u, 0x00030300u, flags(k1_16, kGate, kStereo, kStretch)},
    {"LR-2", 0.5f, 0.6f, 0x00FFFF00u, 0x00000000u, flags(k1_32, kGate, kStereo, kStretch)},
    {"Two-Bar Stretch", 0.5f, 0.7475f, 0xFFFFFFF5u, 0xF0C03360u, flags(k1_16, kGate, kLink, kStretch)},
    {"Percussion Pattern", 0.5f, 0.0f, 0xF1247777u, 0x60000303u, flags(k1_16, kRamp, kLink, kStretch)},
    {"Shuffling Steps", 0.7525f, 0.5f, 0xB5DFA5DFu, 0x00C30198u, flags(k1_16, kGate, kStereo, kStretch)},
    {"Triplet-1", 0.5f, 0.0f, 0xFFFFFFFFu, 0xFF6666FFu, flags(k1_8T, kRamp, kStereo, kStretch)},
    {"Triplet-2", 0.5f, 0.5f, 0x5FFFDFFFu, 0x524FDFFFu, flags(k1_16T, kGate, kLink, kFill)},
    {"Three", 0.5f, 0.1f, 0x575D75D7u, 0x424514D7u, flags(k1_8T, kGate, kLink, kFill)},
    {"TRIPlet", 0.5f, 0.5f, 0x1FFFFFFFu, 0x1B00B63Fu, flags(k1_16T, kGate, kLink, kFill)},
    {"Triple Stereo", 0.5f, 0.5f, 0x5D7FEB7Fu, 0x01770177u, flags(k1_16T, kGate, kStereo, kFill)},
    {"Left 3 Right", 0.5f, 0.8875f, 0x48BFBF48u, 0x00A72740u, flags(k1_8T, kGate, kStereo, kStretch)},
    {"Chop", 0.5f, 0.5f, 0xF9999999u, 0x88881111u, flags(k1_8T, kGate, kStereo, kStretch)},
    {"Pulsating", 0.5f, 0.5f, 0x555FDDDFu, 0x4009089Bu, flags(k1_16T, kRamp, kLink, kStretch)},
    {"Triplet-3", 0.5f, 0.285f, 0xD249FFFFu, 0x9249FEFFu, flags(k1_16T, kGate, kLink, kFill)},
    {"Smoothie", 0.5f, 0.59f, 0xEE28FFFFu, 0x0000FFFFu, flags(k1_16T, kTrapez, kLink, kStretch)},
};

} // namespace tessarel
