#pragma once
// The class id hosts find a VST 2.4 plug-in's replacement under: "VST" as
// six hex digits, the four-character unique id as eight, then the first nine
// characters of the plug-in's name in lower case, NUL-padded, two digits
// each; read as a UID string (its four words in order).
#include <cstdint>

#include "plugin/vst3/vst3_abi.h"

namespace tessarel::vst3 {

constexpr TUID classIdFromVst2(uint32_t uniqueId, const char* name)
{
    uint8_t b[16] = {'V', 'S', 'T'};
    for (int i = 0; i < 4; ++i)
        b[3 + i] = static_cast<uint8_t>(uniqueId >> (8 * (3 - i)));
    bool ended = false;
    for (int i = 0; i < 9; ++i) {
        const char c = ended ? '\0' : name[i];
        ended = ended || c == '\0';
        b[7 + i] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    auto word = [&b](int at) {
        return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
               static_cast<uint32_t>(b[at + 2]) << 8 | static_cast<uint32_t>(b[at + 3]);
    };
    return makeTuid(word(0), word(4), word(8), word(12));
}

} // namespace tessarel::vst3
