#pragma once
// Where the running program lies, to find the plug-in that belongs to it.
#include <string>

namespace tessarel::render {

// The folder of the running program: from `selfLink` (the system's link to
// the executable, /proc/self/exe) where it can be read, else from
// `invokedAs` (argv[0]): its folder when it names one, else the first folder
// of `searchPath` (PATH, may be null) holding an executable of that name.
// "" when none of these tells.
std::string programFolder(const std::string& selfLink, const std::string& invokedAs, const char* searchPath);

} // namespace tessarel::render
