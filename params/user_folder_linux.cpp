// Linux: the XDG per-user configuration folder.
#include "params/user_folder.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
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
    // Without O_NONBLOCK the open of a FIFO waits for a writer forever.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr)
        ::close(fd);
    return stream;
}

bool resolveSaveTarget(const std::filesystem::path& file, std::filesystem::path& target, unsigned& permissions)
{
    constexpr int kMaxLinks = 40; // as the kernel allows
    std::filesystem::path place = file;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info {};
        if (::lstat(place.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return false;
            target = place; // a new file (or a link to one not made yet)
            permissions = 0600;
            return true;
        }
        if (S_ISREG(info.st_mode)) {
            target = place;
            permissions = info.st_mode & 07777;
            return true;
        }
        if (!S_ISLNK(info.st_mode))
            return false; // a FIFO, a device, a folder: never written
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(place, error);
        if (error)
            return false;
        place = next.is_absolute() ? next : place.parent_path() / next;
    }
    return false; // a loop of links
}

std::FILE* createTempFile(const std::filesystem::path& target, unsigned permissions,
                          std::filesystem::path& tempFile)
{
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string name = (target.parent_path() / hidden).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return nullptr;
    // mkstemp makes the file private (0600); a replaced file keeps its own bits.
    if (::fchmod(fd, static_cast<mode_t>(permissions)) != 0) {
        ::close(fd);
        ::unlink(name.c_str());
        return nullptr;
    }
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
