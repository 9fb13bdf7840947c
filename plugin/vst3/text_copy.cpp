/*
 * Copies texts between plain chars and the host's UTF-16 within fixed capacities, so no read or
 * write goes past the given size.
 */
#include "plugin/vst3/text_copy.h"

namespace tessarel::vst3 {

void copyText(char* dst, std::size_t capacity, const char* src)
{
    if (capacity == 0)
        return;
    // The test on n + 1 keeps room for the terminator: capacity 4 takes 3 characters. A null
    // source gives an empty text.
    std::size_t n = 0;
    for (; src != nullptr && src[n] != '\0' && n + 1 < capacity; ++n)
        dst[n] = src[n];
    // Clears the whole rest, so no stale bytes reach the host.
    for (std::size_t i = n; i < capacity; ++i)
        dst[i] = '\0';
}

void copyText(char16* dst, std::size_t capacity, const char* src)
{
    if (capacity == 0)
        return;
    std::size_t n = 0;
    // Without the unsigned step a signed char 0xE9 would become 0xFFE9 instead of 0x00E9.
    for (; src != nullptr && src[n] != '\0' && n + 1 < capacity; ++n)
        dst[n] = static_cast<char16>(static_cast<unsigned char>(src[n]));
    for (std::size_t i = n; i < capacity; ++i)
        dst[i] = u'\0';
}

bool asciiOf(const char16* src, char* dst, std::size_t capacity)
{
    if (src == nullptr || dst == nullptr || capacity == 0)
        return false;
    for (std::size_t i = 0; i < capacity; ++i) {
        const char16 c = src[i];
        if (c >= 0x80)
            return false;
        dst[i] = static_cast<char>(c);
        if (c == u'\0')
            return true;
    }
    // No terminator came within the capacity, so dst is not terminated and must not be used.
    return false;
}

} // namespace tessarel::vst3
