// Reading and replacing the per-user controller file.
#include "params/user_file.h"

#include <cstdio>
#include <filesystem>

#include "params/user_folder.h"

namespace tessarel {

namespace {

constexpr const char* kFileName = "Tessarel.dat";

} // namespace

bool readUserFile(UserFileImage& image, std::size_t& length)
{
    length = 0;
    std::filesystem::path folder;
    if (!platform::userFolder(folder))
        return false;
    std::FILE* file = platform::openForReading(folder / kFileName);
    if (file == nullptr)
        return false;
    // A longer file is read no further than the format goes.
    length = std::fread(image.bytes, 1, sizeof image.bytes, file);
    std::fclose(file);
    return true;
}

bool writeUserFile(const UserFileImage& image)
{
    std::filesystem::path folder;
    if (!platform::userFolder(folder))
        return false;
    std::filesystem::path target;
    unsigned permissions = 0;
    if (!platform::resolveSaveTarget(folder / kFileName, target, permissions))
        return false;
    // The new file is made beside the one it replaces, so that the rename
    // stays on one file system.
    std::filesystem::path tempFile;
    std::FILE* file = platform::createTempFile(target.parent_path(), permissions, tempFile);
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(image.bytes, 1, sizeof image.bytes, file) == sizeof image.bytes;
    const bool closed = platform::closeDurably(file);
    if (written && closed && platform::replaceFile(tempFile, target))
        return true;
    platform::removeFile(tempFile);
    return false;
}

} // namespace tessarel
