/*
 * Holds the reference table that tests compare a plug-in's presets with. Each row carries some
 * settings twice, as raw values and as the texts a host must display, so a wrong value and a wrong
 * text can be told apart. It is constant data with no code behind it, and a program's number is
 * simply its row's position. A changed factory program has to be entered here by hand as well.
 */
#pragma once
// The 60 factory programs as a host sees them, written down independently of
// the plug-in's own table: every format's tests check their presets and
// renders against this one list.
#include <cstdint>

namespace tessarel::testing {

// Rows fill the fields by position, so their order is part of the table. Swapping two neighbours
// of one type, such as gates and ties, still compiles and silently exchanges their values in all
// 60 rows.
struct ExpectedPreset {
    // Points at a string literal, so nothing has to free it. Compare the characters, not the
    // pointers.
    const char* name;
    // Nine rows depart from 0.5; the values run from 0.2 to 0.9.
    float swing;
    // Runs from 0.0 to 1.0, both ends included. Fractions are rounded decimals: 0.333333f is a
    // slightly smaller float than 1.0f / 3.0f, so an exact comparison with a computed third fails.
    float adjust;
    // One bit for each of 32 gates: 0x0F0F0F0F has 16 of them on.
    uint32_t gates;
    // In all 60 rows a bit set here is also set in gates: Build has 0xFF005511 within 0xFFFF5511.
    uint32_t ties;
    // Packs the four settings whose texts follow, so both must change together. The low three bits
    // run from 1 for 1/4 to 6 for 1/128, and 0x08 makes the rate a triplet. 0x10 is RAMP, 0x20 is
    // TRAPEZ and neither is GATE; 0x40 is LINK instead of STEREO, 0x80 STRETCH instead of FILL. So
    // 0xDB = 0x80 + 0x40 + 0x10 + 0x08 + 3 reads STRETCH, LINK, RAMP, 1/16T.
    uint8_t flags;
    // What the host's display shows for Rate, Shape, Link and TiedMode.
    const char* rate;
    const char* shape;
    const char* link;
    const char* tiedMode;
};

// Being inline, this is one shared array however many sources of a program include it. The fixed
// size rejects a 61st row at compile time, but a deleted row still compiles and leaves a last
// entry of null strings and zeros.
inline const ExpectedPreset kPresets[60] = {
    {"Tripped Up", 0.5f, 0.1975f, 0xFFFFFFFFu, 0x0B6FFFFFu, 0x44, "1/32", "GATE", "LINK", "FILL"},
    {"Note Eyes", 0.5f, 0.5f, 0xDB6ADB5Au, 0x00000000u, 0x43, "1/16", "GATE", "LINK", "FILL"},
    {"Loafing", 0.824167f, 0.5f, 0xF6DB56DBu, 0x04910451u, 0x43, "1/16", "GATE", "LINK", "FILL"},
    {"Rapid Stutter", 0.5f, 0.25f, 0x57F7F7F7u, 0x55010101u, 0x45, "1/64", "GATE", "LINK", "FILL"},
    {"Negative Swing", 0.2f, 0.125f, 0xA8FF4AFFu, 0x080D084Bu, 0x03, "1/16", "GATE", "STEREO", "FILL"},
    {"Even Beats-1", 0.5f, 0.0f, 0xBE3A3D38u, 0x38303830u, 0x13, "1/16", "RAMP", "STEREO", "FILL"},
    {"Even Beats-2", 0.5f, 0.0675f, 0x3F3F5F3Fu, 0x22301030u, 0x43, "1/16", "GATE", "LINK", "FILL"},
    {"Slight Swing", 0.6125f, 0.895f, 0x6AFF22FFu, 0x00AA00AAu, 0x43, "1/16", "GATE", "LINK", "FILL"},
    {"Just Ties-1", 0.5f, 0.815f, 0xFFFFFFFFu, 0x00AB6EDBu, 0x43, "1/16", "GATE", "LINK", "FILL"},
    {"Trip Over", 0.5f, 0.5f, 0x248F4FCFu, 0x000F0F0Fu, 0x44, "1/32", "GATE", "LINK", "FILL"},
    {"Clockwork", 0.5f, 0.27f, 0x55010155u, 0x00010100u, 0x25, "1/64", "TRAPEZ", "STEREO", "FILL"},
    {"Lazy", 0.5f, 0.0f, 0x19252519u, 0x08000008u, 0x12, "1/8", "RAMP", "STEREO", "FILL"},
    {"Four 4", 0.5f, 0.5f, 0x55777777u, 0x00653653u, 0x43, "1/16", "GATE", "LINK", "FILL"},
    {"Mind The Gap", 0.685f, 0.7375f, 0x0FFFFFFFu, 0x00356353u, 0x43, "1/16", "GATE", "LINK", "FILL"},
    {"Big Swing", 0.855f, 0.333333f, 0xBD3D3DBDu, 0x04201008u, 0x03, "1/16", "GATE", "STEREO", "FILL"},
    {"Build", 0.5f, 0.5f, 0xFFFF5511u, 0xFF005511u, 0x42, "1/8", "GATE", "LINK", "FILL"},
    {"Rapido", 0.5f, 0.666666f, 0x7FFFFFFFu, 0x12480DEFu, 0x44, "1/32", "GATE", "LINK", "FILL"},
    {"Push", 0.5f, 0.84f, 0x5BFFFFFBu, 0x5084888Bu, 0x43, "1/16", "GATE", "LINK", "FILL"},
    {"Stereo Sparse", 0.5f, 0.5f, 0x29311299u, 0x00000000u, 0x03, "1/16", "GATE", "STEREO", "FILL"},
    {"Stereo Alternate", 0.5f, 0.25f, 0xF0F00F0Fu, 0x50A00105u, 0x03, "1/16", "GATE", "STEREO", "FILL"},
    {"Basic-1", 0.5f, 0.5f, 0x16DB56DBu, 0x10820202u, 0x43, "1/16", "GATE", "LINK", "FILL"},
    {"Basic-2", 0.5f, 0.5f, 0x1504115Fu, 0x00000014u, 0x53, "1/16", "RAMP", "LINK", "FILL"},
    {"Oddball", 0.9f, 0.0f, 0x889D2ABDu, 0x00110011u, 0x53, "1/16", "RAMP", "LINK", "FILL"},
    {"Just Ties-2", 0.5f, 0.333333f, 0xFFFFFFFFu, 0x148936DBu, 0x43, "1/16", "GATE", "LINK", "FILL"},
    {"Stereoize", 0.5f, 0.5f, 0xEF4FAF4Fu, 0x07072703u, 0x23, "1/16", "TRAPEZ", "STEREO", "FILL"},
    {"Slow", 0.5f, 0.5f, 0x777F7F77u, 0x77777777u, 0x01, "1/4", "GATE", "STEREO", "FILL"},
    {"Four IV", 0.5f, 0.8f, 0xAECC66C7u, 0x00080404u, 0x03, "1/16", "GATE", "STEREO", "FILL"},
    {"Smooth", 0.5f, 0.5f, 0x8AAB5555u, 0x00000000u, 0x12, "1/8", "RAMP", "STEREO", "FILL"},
    {"Very Fast", 0.5f, 0.75f, 0x55111111u, 0x11111111u, 0x46, "1/128", "GATE", "LINK", "FILL"},
    {"Vanilla-1", 0.5f, 0.5f, 0x0F0F0F0Fu, 0x00000000u, 0x43, "1/16", "GATE", "LINK", "FILL"},
    {"Vanilla-2", 0.5f, 0.5f, 0x33333333u, 0x00000000u, 0x43, "1/16", "GATE", "LINK", "FILL"},
    {"All Gates, All Ties", 0.5f, 0.5f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x03, "1/16", "GATE", "STEREO", "FILL"},
    {"Swirly Pan", 0.5f, 0.5f, 0xFFEFF7FFu, 0xFFEFF7FFu, 0x93, "1/16", "RAMP", "STEREO", "STRETCH"},
    {"Short Stretched Gates", 0.5f, 0.2f, 0x575FAFEFu, 0x071B0D87u, 0x83, "1/16", "GATE", "STEREO", "STRETCH"},
    {"Emphatic", 0.5f, 0.75f, 0x6DEFBF7Fu, 0x6DEFBF7Fu, 0xC4, "1/32", "GATE", "LINK", "STRETCH"},
    {"sdrawkcaB", 0.5f, 1.0f, 0x5FFFFFFFu, 0x0F6DB6FFu, 0xD3, "1/16", "RAMP", "LINK", "STRETCH"},
    {"Jittery", 0.5f, 0.5f, 0x555FFDFFu, 0x004FDCFFu, 0x84, "1/32", "GATE", "STEREO", "STRETCH"},
    {"Speedy Gonzales", 0.5f, 0.5f, 0x51D1115Fu, 0x0011001Fu, 0xC5, "1/64", "GATE", "LINK", "STRETCH"},
    {"4-Bar Fade-In", 0.5f, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x91, "1/4", "RAMP", "STEREO", "STRETCH"},
    {"1/32 Pattern-1", 0.5f, 0.5f, 0x55FFAAFFu, 0x00DF00FBu, 0x84, "1/32", "GATE", "STEREO", "STRETCH"},
    {"1/32 Pattern-2", 0.5f, 0.25f, 0x75755757u, 0x30300303u, 0x84, "1/32", "GATE", "STEREO", "STRETCH"},
    {"Swingy Thingy", 0.7777f, 0.8f, 0xD77F11FFu, 0x06670077u, 0xC3, "1/16", "GATE", "LINK", "STRETCH"},
    {"Speed Limit", 0.5f, 0.5f, 0xFFFFFFFFu, 0xFF0000FFu, 0x95, "1/64", "RAMP", "STEREO", "STRETCH"},
    {"Ptrn", 0.5f, 0.725f, 0x1A17478Eu, 0x12000684u, 0x83, "1/16", "GATE", "STEREO", "STRETCH"},
    {"Laid Back", 0.66f, 0.15f, 0x6BD93531u, 0x03103030u, 0xA2, "1/8", "TRAPEZ", "STEREO", "STRETCH"},
    {"LR-1", 0.5f, 0.5725f, 0x40BFBF40u, 0x00030300u, 0x83, "1/16", "GATE", "STEREO", "STRETCH"},
    {"LR-2", 0.5f, 0.6f, 0x00FFFF00u, 0x00000000u, 0x84, "1/32", "GATE", "STEREO", "STRETCH"},
    {"Two-Bar Stretch", 0.5f, 0.7475f, 0xFFFFFFF5u, 0xF0C03360u, 0xC3, "1/16", "GATE", "LINK", "STRETCH"},
    {"Percussion Pattern", 0.5f, 0.0f, 0xF1247777u, 0x60000303u, 0xD3, "1/16", "RAMP", "LINK", "STRETCH"},
    {"Shuffling Steps", 0.7525f, 0.5f, 0xB5DFA5DFu, 0x00C30198u, 0x83, "1/16", "GATE", "STEREO", "STRETCH"},
    {"Triplet-1", 0.5f, 0.0f, 0xFFFFFFFFu, 0xFF6666FFu, 0x9A, "1/8T", "RAMP", "STEREO", "STRETCH"},
    {"Triplet-2", 0.5f, 0.5f, 0x5FFFDFFFu, 0x524FDFFFu, 0x4B, "1/16T", "GATE", "LINK", "FILL"},
    {"Three", 0.5f, 0.1f, 0x575D75D7u, 0x424514D7u, 0x4A, "1/8T", "GATE", "LINK", "FILL"},
    {"TRIPlet", 0.5f, 0.5f, 0x1FFFFFFFu, 0x1B00B63Fu, 0x4B, "1/16T", "GATE", "LINK", "FILL"},
    {"Triple Stereo", 0.5f, 0.5f, 0x5D7FEB7Fu, 0x01770177u, 0x0B, "1/16T", "GATE", "STEREO", "FILL"},
    {"Left 3 Right", 0.5f, 0.8875f, 0x48BFBF48u, 0x00A72740u, 0x8A, "1/8T", "GATE", "STEREO", "STRETCH"},
    {"Chop", 0.5f, 0.5f, 0xF9999999u, 0x88881111u, 0x8A, "1/8T", "GATE", "STEREO", "STRETCH"},
    {"Pulsating", 0.5f, 0.5f, 0x555FDDDFu, 0x4009089Bu, 0xDB, "1/16T", "RAMP", "LINK", "STRETCH"},
    {"Triplet-3", 0.5f, 0.285f, 0xD249FFFFu, 0x9249FEFFu, 0x4B, "1/16T", "GATE", "LINK", "FILL"},
    {"Smoothie", 0.5f, 0.59f, 0xEE28FFFFu, 0x0000FFFFu, 0xEB, "1/16T", "TRAPEZ", "LINK", "STRETCH"},
};

} // namespace tessarel::testing
