#pragma once
// The thin platform layer under the per-user controller file: where the
// user's folder for this product lies, and the few file operations whose
// names or guarantees differ between systems. Nothing else knows the platform.
#include <cstdio>
#include <filesystem>

namespace tessarel::platform {

// The folder "Tessarel" inside the user's per-user settings folder (roaming
// application data on Windows, $XDG_CONFIG_HOME or ~/.config on Linux),
// created with its parents when missing. False when there is no such folder
// or it cannot be created.
bool userFolder(std::filesystem::path& folder);

// Opens an existing regular file for reading in binary mode, without ever
// blocking (a FIFO or device in its place counts as no file); null when it
// cannot.
std::FILE* openForReading(const std::filesystem::path& file);

// Where a save of `file` goes: the file itself, or where a symbolic link
// there leads (a user's linked-in dotfile is written through, not replaced),
// and the permission bits the saved file gets (the old file's, 0600 for a
// new one). False when the place holds something other than a regular file
// (a FIFO, a device, a folder) or the link cannot be followed.
bool resolveSaveTarget(const std::filesystem::path& file, std::filesystem::path& target, unsigned& permissions);

// Creates a new hidden file with a unique name beside `target` (in its
// folder) and the given permission bits, open for writing in binary mode, and
// names it in `tempFile`; null when it cannot.
std::FILE* createTempFile(const std::filesystem::path& target, unsigned permissions,
                          std::filesystem::path& tempFile);

// Flushes the file to the disk and closes it; false when any of it failed.
bool closeDurably(std::FILE* file);

// Puts `from` in the place of `to` in one step, replacing an existing `to`.
bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

void removeFile(const std::filesystem::path& file);

} // namespace tessarel::platform
