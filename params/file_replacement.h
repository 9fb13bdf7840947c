#pragma once
// Saving a small per-user file so that a crash, a full disk or a concurrent
// reader never sees it half-written: the new contents go into a temporary
// file beside the one they replace (or beside where a link there leads),
// which is flushed to the disk and then renamed over it. The old file's
// permission bits are kept; a new file is private to the user.
#include <cstddef>
#include <filesystem>

namespace tessarel {

// False when anything failed (no regular file possible there, no space, no
// permission); the old file is then untouched and no temporary file stays.
bool replaceFileContents(const std::filesystem::path& file, const void* bytes, std::size_t size);

} // namespace tessarel
