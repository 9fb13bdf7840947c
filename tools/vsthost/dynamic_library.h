#pragma once
// The operating system's side of loading a plug-in library: one small file
// per system (dynamic_library_posix.cpp, dynamic_library_windows.cpp).
#include <string>

namespace tessarel::vsthost::os {

// Opens the library at `path`; null, with the system's reason in `why`,
// when it cannot. A bare file name means the file in the current folder,
// never a search of the system's library folders.
void* openLibrary(const std::string& path, std::string& why);

// The address of `name` when the library itself defines it; null when it
// is missing or comes only from a library it depends on.
void* ownSymbol(void* library, const char* name);

void closeLibrary(void* library);

} // namespace tessarel::vsthost::os
