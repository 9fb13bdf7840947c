#pragma once
// Decoded window pictures shared by every bitmap of the process that shows
// the same resource: several editors open at once (or one window's bitmaps
// and its about view) decode a picture once. A picture lives as long as a
// bitmap holds it; the cache itself keeps nothing alive.
#include <cstdint>
#include <memory>

#include "guikit/png_codec.h"

namespace tessarel::gui {

// The decoded PNG resource `resourceNumber`, or null when it is missing or
// broken. Thread-safe (editors may be opened on several threads); never
// called on an audio thread. Test overrides (resource_loader.h) bypass the
// cache.
std::shared_ptr<const DecodedImage> loadPicture(int32_t resourceNumber);

} // namespace tessarel::gui
