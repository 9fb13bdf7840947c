#pragma once
// Whole transfers through a host's IBStream, whatever piece sizes it takes
// or gives.
#include <cstddef>

#include "plugin/vst3/vst3_abi.h"

namespace tessarel::vst3 {

// False on a stream error or a stream that takes nothing.
bool writeAll(IBStream* stream, const void* data, std::size_t size);

// Reads until `size` bytes arrived or the stream ends (a read of nothing or
// an error); answers how many arrived.
std::size_t readUpTo(IBStream* stream, void* data, std::size_t size);

} // namespace tessarel::vst3
