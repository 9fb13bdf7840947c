// Reading and replacing the per-user controller file.
#include "params/user_file.h"

#include <cstdio>
#include <filesystem>

#include "params/file_replacement.h"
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
    return replaceFileContents(folder / kFileName, image.bytes, sizeof image.bytes);
}

} // namespace tessarel
