// Windows: the user's roaming application-data folder; wide-character names
// throughout, so that any user name works.
#include "params/user_folder.h"

#include <io.h>
#include <windows.h>
#include <shlobj.h>

namespace tessarel::platform {

bool userFolder(std::filesystem::path& folder)
{
    wchar_t appData[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
        return false;
    folder = std::filesystem::path(appData) / L"Tessarel";
    const int result = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || result == ERROR_FILE_EXISTS;
}

std::FILE* openForReading(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return nullptr; // no file, or a device name or folder in its place
    return _wfopen(file.c_str(), L"rb");
}

bool resolveSaveTarget(const std::filesystem::path& file, std::filesystem::path& target, unsigned& permissions)
{
    // Only a regular file (or none yet) is ever replaced.
    permissions = 0;
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() != std::filesystem::file_type::not_found && status.type() != std::filesystem::file_type::regular)
        return false;
    target = file;
    return true;
}

std::FILE* createTempFile(const std::filesystem::path& target, unsigned, std::filesystem::path& tempFile)
{
    const std::filesystem::path folder = target.parent_path();
    // GetTempFileNameW creates the file under a name unique in the folder.
    wchar_t name[MAX_PATH];
    if (GetTempFileNameW(folder.c_str(), L"Tsr", 0, name) == 0)
        return nullptr;
    std::FILE* file = _wfopen(name, L"wb");
    if (file == nullptr) {
        DeleteFileW(name);
        return nullptr;
    }
    tempFile = name;
    return file;
}

bool closeDurably(std::FILE* file)
{
    bool ok = std::fflush(file) == 0 && _commit(_fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void removeFile(const std::filesystem::path& file)
{
    DeleteFileW(file.c_str());
}

} // namespace tessarel::platform
