#include "tools/render/program_folder.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "tools/render/path_names.h"

namespace tessarel::render {

namespace {

// The real path of an existing file (links resolved), or the path itself.
std::string realPathOf(const std::string& path)
{
    char resolved[PATH_MAX + 1] = {};
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

} // namespace

std::string programFolder(const std::string& selfLink, const std::string& invokedAs, const char* searchPath)
{
    char exe[PATH_MAX + 1] = {};
    const ssize_t n = readlink(selfLink.c_str(), exe, PATH_MAX);
    if (n > 0)
        return folderOf(std::string(exe, static_cast<size_t>(n)));
    // Without /proc (a container or chroot): the name the program was started by.
    if (invokedAs.empty())
        return "";
    if (invokedAs.find('/') != std::string::npos)
        return folderOf(realPathOf(invokedAs));
    const std::string path = searchPath != nullptr ? searchPath : "";
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string folder = end > start ? path.substr(start, end - start) : "."; // an empty entry is "."
        const std::string candidate = folder + "/" + invokedAs;
        if (access(candidate.c_str(), X_OK) == 0)
            return folderOf(realPathOf(candidate));
        start = end + 1;
    }
    return "";
}

} // namespace tessarel::render
