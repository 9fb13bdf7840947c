#pragma once
// The flag byte of a program record: bits 0-2 rate/2, bit 3 triplet,
// bits 4-5 shape, bit 6 Link, bit 7 TiedMode STRETCH.
#include <cstdint>

namespace tessarel {

struct ProgramFlags {
    int32_t rate = 0;     // rate choice 0..12 (0: BYPASS); 13..15 from a foreign byte
    int32_t shape = 0;    // 0 GATE, 1 RAMP, 2 TRAPEZ; 3 from a foreign byte
    bool linked = false;
    bool stretchTies = false;
};

constexpr uint8_t kFlagRateMask = 0x0F;
constexpr uint8_t kFlagTriplet = 0x08;
constexpr uint8_t kFlagShapeMask = 0x30;
constexpr uint8_t kFlagLink = 0x40;
constexpr uint8_t kFlagStretch = 0x80;

constexpr ProgramFlags decodeFlags(uint8_t byte)
{
    ProgramFlags f;
    f.rate = static_cast<int32_t>((byte & 7u) * 2u + ((byte >> 3) & 1u));
    f.shape = static_cast<int32_t>((byte >> 4) & 3u);
    f.linked = (byte & kFlagLink) != 0;
    f.stretchTies = (byte & kFlagStretch) != 0;
    return f;
}

constexpr uint8_t encodeRateBits(int32_t rate)
{
    return static_cast<uint8_t>(((rate & 1) != 0 ? kFlagTriplet : 0u) | static_cast<unsigned>(rate / 2));
}

constexpr uint8_t encodeShapeBits(int32_t shape)
{
    return static_cast<uint8_t>(static_cast<unsigned>(shape) << 4);
}

constexpr uint8_t encodeFlags(const ProgramFlags& f)
{
    return static_cast<uint8_t>(encodeRateBits(f.rate) | encodeShapeBits(f.shape) | (f.linked ? kFlagLink : 0u) |
                                (f.stretchTies ? kFlagStretch : 0u));
}

} // namespace tessarel
