// Linux: the XDG per-user configuration folder.
#include "params/user_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace tessarel::platform {

namespace {

bool isAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

} // namespace

bool userFolder(std::filesystem::path& folder)
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules ask.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    if (isAbsolute(config)) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        if (!isAbsolute(home))
            return false;
        base = std::filesystem::path(home) / ".config";
    }
    folder = base / "Tessarel";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error && std::filesystem::is_directory(folder, error);
}

std::FILE* openForReading(const std::filesystem::path& file)
{
    return std::fopen(file.c_str(), "rb");
}

std::FILE* createTempFile(const std::filesystem::path& folder, std::filesystem::path& tempFile)
{
    std::string name = (folder / ".Tessarel.dat.XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return nullptr;
    // mkstemp makes the file private (0600), like the old one it replaces.
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(name.c_str());
        return nullptr;
    }
    tempFile = name;
    return file;
}

bool closeDurably(std::FILE* file)
{
    bool ok = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void removeFile(const std::filesystem::path& file)
{
    ::unlink(file.c_str());
}

} // namespace tessarel::platform
