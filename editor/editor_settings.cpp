#include "editor/editor_settings.h"

#include <filesystem>

#include "params/file_replacement.h"
#include "params/settings_file.h"
#include "params/user_folder.h"

namespace tessarel {

namespace {

// "auto" gives none; a bad value gives false.
bool parseScale(const std::string& value, std::optional<gui::UiScale>& out)
{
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
    bool damaged = false;
    forEachSettingsLine(text, [&](const std::string& line) {
        const auto equals = line.find('=');
        if (damaged || equals == std::string::npos || trimmedSetting(line.substr(0, equals)) != "scale")
            return;
        if (!parseScale(trimmedSetting(line.substr(equals + 1)), settings.scale))
            damaged = true;
    });
    if (damaged)
        return {}; // damaged: no choice
    return settings;
}

std::string formatEditorSettings(const EditorSettings& settings)
{
    static const char* const names[gui::UiScale::kSteps] = {"1", "1.5", "2"};
    const std::string scale = settings.scale ? names[settings.scale->step()] : "auto";
    return "scale=" + scale + "\n";
}

namespace {

// The lines of other settings (the MIDI pattern choice), which a write of
// the scale keeps.
std::string otherLines(const std::string& text)
{
    std::string kept;
    forEachSettingsLine(text, [&](const std::string& line) {
        const auto equals = line.find('=');
        if (equals != std::string::npos && trimmedSetting(line.substr(0, equals)) != "scale")
            kept += line + "\n";
    });
    return kept;
}

} // namespace

EditorSettings readEditorSettings()
{
    std::filesystem::path folder;
    std::string text;
    if (!platform::userFolder(folder) || !readSettingsText(folder / kSettingsFileName, text))
        return {};
    return parseEditorSettings(text);
}

bool writeEditorSettings(const EditorSettings& settings)
{
    std::filesystem::path folder;
    if (!platform::userFolder(folder))
        return false;
    std::string old;
    const std::string text =
        (readSettingsText(folder / kSettingsFileName, old) ? otherLines(old) : std::string()) + formatEditorSettings(settings);
    return replaceFileContents(folder / kSettingsFileName, text.data(), text.size());
}

} // namespace tessarel
