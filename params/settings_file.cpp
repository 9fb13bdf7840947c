/*
 * Trims setting strings and reads a small file whole.
 */
#include "params/settings_file.h"

#include <cstdio>

#include "params/user_folder.h"

namespace tessarel {

std::string trimmedSetting(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    // Blank or empty input stops here, as substr would throw on npos.
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

bool readSettingsText(const std::filesystem::path& file, std::string& text)
{
    std::FILE* in = platform::openForReading(file);
    if (in == nullptr)
        return false;
    // One byte over the limit, so a file of 4097 bytes or more is noticed and refused, not cut.
    text.assign(kMaxSettingsFileSize + 1, '\0');
    const std::size_t length = std::fread(text.data(), 1, text.size(), in);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed || length > kMaxSettingsFileSize)
        return false;
    text.resize(length);
    return true;
}

} // namespace tessarel
