#include "params/pattern_choice.h"

#include <filesystem>

#include "params/file_replacement.h"
#include "params/settings_file.h"
#include "params/user_folder.h"

namespace tessarel {

namespace {

constexpr const char* kNotesKey = "notes";
constexpr const char* kQuantiseKey = "quantise";

const char* const kNoteWords[kNumNoteModes] = {"off", "program", "restart", "both"};
const char* const kQuantiseWords[kNumQuantiseModes] = {"off", "beat", "bar"};
const char* const kNoteLabels[kNumNoteModes] = {"Off", "Select program", "Restart pattern", "Both"};
const char* const kQuantiseLabels[kNumQuantiseModes] = {"Off", "Beat", "Bar"};

// The key of a "key=value" line, or empty.
std::string keyOf(const std::string& line)
{
    const auto equals = line.find('=');
    return equals == std::string::npos ? std::string() : trimmedSetting(line.substr(0, equals));
}

template <int N>
int wordIndex(const char* const (&words)[N], const std::string& word)
{
    for (int i = 0; i < N; ++i)
        if (word == words[i])
            return i;
    return -1;
}

} // namespace

const char* noteModeWord(NoteMode mode) { return kNoteWords[static_cast<int>(noteModeFromByte(static_cast<uint8_t>(mode)))]; }
const char* quantiseWord(Quantise q) { return kQuantiseWords[static_cast<int>(quantiseFromByte(static_cast<uint8_t>(q)))]; }
const char* noteModeLabel(NoteMode mode) { return kNoteLabels[static_cast<int>(noteModeFromByte(static_cast<uint8_t>(mode)))]; }
const char* quantiseLabel(Quantise q) { return kQuantiseLabels[static_cast<int>(quantiseFromByte(static_cast<uint8_t>(q)))]; }

NoteMode noteModeFromByte(uint8_t byte)
{
    return byte < kNumNoteModes ? static_cast<NoteMode>(byte) : NoteMode::off;
}

Quantise quantiseFromByte(uint8_t byte)
{
    return byte < kNumQuantiseModes ? static_cast<Quantise>(byte) : Quantise::bar;
}

PatternChoice parsePatternChoice(const std::string& text)
{
    PatternChoice choice;
    if (text.size() > kMaxSettingsFileSize)
        return choice;
    forEachSettingsLine(text, [&](const std::string& line) {
        const std::string key = keyOf(line);
        if (key != kNotesKey && key != kQuantiseKey)
            return;
        const std::string value = trimmedSetting(line.substr(line.find('=') + 1));
        if (key == kNotesKey) {
            const int i = wordIndex(kNoteWords, value);
            choice.notes = i < 0 ? NoteMode::off : static_cast<NoteMode>(i);
        } else {
            const int i = wordIndex(kQuantiseWords, value);
            choice.quantise = i < 0 ? Quantise::bar : static_cast<Quantise>(i);
        }
    });
    return choice;
}

std::string withPatternChoice(const std::string& text, const PatternChoice& choice)
{
    std::string out;
    forEachSettingsLine(text, [&](const std::string& line) {
        const std::string key = keyOf(line);
        if (key == kNotesKey || key == kQuantiseKey)
            return;
        out += line;
        out += '\n';
    });
    out += std::string(kNotesKey) + "=" + noteModeWord(choice.notes) + "\n";
    out += std::string(kQuantiseKey) + "=" + quantiseWord(choice.quantise) + "\n";
    return out;
}

PatternChoice readUserPatternChoice()
{
    try {
        std::filesystem::path folder;
        std::string text;
        if (!platform::userFolder(folder) || !readSettingsText(folder / kSettingsFileName, text))
            return {};
        return parsePatternChoice(text);
    } catch (...) {
        return {};
    }
}

bool writeUserPatternChoice(const PatternChoice& choice)
{
    try {
        std::filesystem::path folder;
        if (!platform::userFolder(folder))
            return false;
        std::string text;
        if (!readSettingsText(folder / kSettingsFileName, text))
            text.clear(); // none yet, or too damaged to keep
        const std::string updated = withPatternChoice(text, choice);
        return replaceFileContents(folder / kSettingsFileName, updated.data(), updated.size());
    } catch (...) {
        return false;
    }
}

} // namespace tessarel
