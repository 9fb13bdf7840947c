#pragma once
// Texts into the fixed-size fields of the interface's records: always
// terminated, cut where they do not fit.
#include <cstddef>

#include "plugin/vst3/vst3_abi.h"

namespace tessarel::vst3 {

void copyText(char* dst, std::size_t capacity, const char* src);
// Latin-1 (our texts are ASCII) to UTF-16.
void copyText(char16* dst, std::size_t capacity, const char* src);

// A host's UTF-16 text as ASCII; false when it has other characters or does
// not fit `capacity` with its terminator.
bool asciiOf(const char16* src, char* dst, std::size_t capacity);

} // namespace tessarel::vst3
