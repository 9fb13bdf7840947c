#pragma once
// The per-user settings file "Tessarel-editor.txt": "key=value" lines that the
// editor's scale and the MIDI pattern choice share. Each reader picks out its
// own keys and each writer keeps the lines of the others.
#include <cstddef>
#include <filesystem>
#include <string>

namespace tessarel {

inline constexpr const char* kSettingsFileName = "Tessarel-editor.txt";
// A longer file is taken as damaged and not read.
inline constexpr std::size_t kMaxSettingsFileSize = 4096;

// s without leading and trailing blanks, tabs and carriage returns.
std::string trimmedSetting(const std::string& s);

// The file's whole text, or false when there is none that can be read whole.
bool readSettingsText(const std::filesystem::path& file, std::string& text);

// Calls visit with each line of text, without its '\n'.
template <class Visit>
void forEachSettingsLine(const std::string& text, Visit visit)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        visit(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace tessarel
