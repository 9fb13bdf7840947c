/*
 * Keeps the editor's window size choice in a small key=value text file in the user's folder.
 * Reading loads the whole text and picks out the scale line; a failure at any point gives default
 * settings, which mean an automatic size. Writing first reads the old text, carries over the lines
 * of other keys, adds a fresh scale line and replaces the file. The text functions do no file
 * access, so they can be used apart from it.
 */
#include "editor/editor_settings.h"

#include <cstdio>
#include <filesystem>

#include "params/file_replacement.h"
#include "params/user_folder.h"

namespace tessarel {

namespace {

constexpr const char* kFileName = "Tessarel-editor.txt";
constexpr std::size_t kMaxFileSize = 4096;

// Removing the carriage return lets files with Windows line endings parse as well. A string of
// blanks only gives an empty one.
std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// "auto" gives none; a bad value gives false.
bool parseScale(const std::string& value, std::optional<gui::UiScale>& out)
{
    // The spelling must match exactly: "1.0" is refused, although "1" is accepted.
    if (value == "auto")
        out.reset();
    else if (value == "1")
        out = gui::UiScale::fromStep(0);
    else if (value == "1.5")
        out = gui::UiScale::fromStep(1);
    else if (value == "2")
        out = gui::UiScale::fromStep(2);
    else
        return false;
    return true;
}

} // namespace

EditorSettings parseEditorSettings(const std::string& text)
{
    EditorSettings settings;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        // For a last line without a newline this goes past the end of the text, which ends the
        // loop.
        start = end + 1;
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        if (trimmed(line.substr(0, equals)) != "scale")
            continue;
        // Of several good scale lines the last one wins, but a single bad one discards them all.
        if (!parseScale(trimmed(line.substr(equals + 1)), settings.scale))
            return {}; // damaged: no choice
    }
    return settings;
}

std::string formatEditorSettings(const EditorSettings& settings)
{
    // Indexed by the scale's step, so the order must agree with parseScale: step 1 is "1.5" in
    // both.
    static const char* const names[gui::UiScale::kSteps] = {"1", "1.5", "2"};
    const std::string scale = settings.scale ? names[settings.scale->step()] : "auto";
    return "scale=" + scale + "\n";
}

namespace {

// The file's whole text, or false when there is none that can be read whole.
bool readSettingsText(const std::filesystem::path& folder, std::string& text)
{
    std::FILE* file = platform::openForReading(folder / kFileName);
    if (file == nullptr)
        return false;
    // One byte beyond the limit tells a file of exactly 4096 bytes, which is accepted, from a
    // longer one, which fills all 4097.
    text.assign(kMaxFileSize + 1, '\0');
    const std::size_t length = std::fread(text.data(), 1, text.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || length > kMaxFileSize)
        return false;
    text.resize(length);
    return true;
}

// The lines of other settings (the MIDI pattern choice), which a write of
// the scale keeps.
std::string otherLines(const std::string& text)
{
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const auto equals = line.find('=');
        // Lines without an equals sign are dropped, blank ones among them. Each kept line gets a
        // newline, even if the last had none.
        if (equals != std::string::npos && trimmed(line.substr(0, equals)) != "scale")
            kept += line + "\n";
    }
    return kept;
}

} // namespace

EditorSettings readEditorSettings()
{
    std::filesystem::path folder;
    std::string text;
    if (!platform::userFolder(folder) || !readSettingsText(folder, text))
        return {};
    return parseEditorSettings(text);
}

bool writeEditorSettings(const EditorSettings& settings)
{
    std::filesystem::path folder;
    if (!platform::userFolder(folder))
        return false;
    std::string old;
    // An old file that cannot be read whole contributes nothing, and the new one then holds just
    // the scale line.
    const std::string text =
        (readSettingsText(folder, old) ? otherLines(old) : std::string()) + formatEditorSettings(settings);
    return replaceFileContents(folder / kFileName, text.data(), text.size());
}

} // namespace tessarel
