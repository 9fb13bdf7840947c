#include "params/file_replacement.h"

#include <cstdio>

#include "params/user_folder.h"

namespace tessarel {

bool replaceFileContents(const std::filesystem::path& file, const void* bytes, std::size_t size)
{
    std::filesystem::path target;
    unsigned permissions = 0;
    if (!platform::resolveSaveTarget(file, target, permissions))
        return false;
    // The temporary file is made in the target's own folder, so that the
    // rename stays on one file system.
    std::filesystem::path tempFile;
    std::FILE* stream = platform::createTempFile(target, permissions, tempFile);
    if (stream == nullptr)
        return false;
    const bool written = std::fwrite(bytes, 1, size, stream) == size;
    const bool closed = platform::closeDurably(stream);
    if (written && closed && platform::replaceFile(tempFile, target))
        return true;
    platform::removeFile(tempFile);
    return false;
}

} // namespace tessarel
