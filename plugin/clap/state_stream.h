#pragma once
// Tessarel's CLAP state is the state image (plugin/core/state_image.h),
// moved through the host's streams.
#include <cstddef>

#include "plugin/clap/clap_extensions.h"
#include "plugin/core/state_image.h"

namespace tessarel::clap {

// Stream transfer in whatever pieces the host's stream takes or gives.
// write: false on a stream error or a stream that takes nothing.
bool writeAll(const clap::OutputStream& stream, const void* data, std::size_t size);
// read: exactly `size` bytes; false when the stream ends early or fails.
bool readAll(const clap::InputStream& stream, void* data, std::size_t size);

} // namespace tessarel::clap
