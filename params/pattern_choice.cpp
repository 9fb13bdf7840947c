/*
 * Translates the pattern choice to and from key=value lines and loads or saves them in the user's
 * settings file. Parsing and rewriting work on plain strings and share the same line splitting and
 * key matching, so a line that the parser would read is also one that the writer replaces. Saving
 * first reads the present text, swaps the two settings in it and then hands the whole result over
 * for replacement. Failures, exceptions included, come back as defaults or false.
 */
#include "params/pattern_choice.h"

#include <cstdio>
#include <filesystem>

#include "params/file_replacement.h"
#include "params/user_folder.h"

namespace tessarel {

namespace {

constexpr const char* kFileName = "Tessarel-editor.txt";
constexpr std::size_t kMaxFileSize = 4096;
constexpr const char* kNotesKey = "notes";
constexpr const char* kQuantiseKey = "quantise";

// Both word and label arrays are in the order of the enum values, because indices are cast to the
// enums and back.
const char* const kNoteWords[kNumNoteModes] = {"off", "program", "restart", "both"};
const char* const kQuantiseWords[kNumQuantiseModes] = {"off", "beat", "bar"};
const char* const kNoteLabels[kNumNoteModes] = {"Off", "Select program", "Restart pattern", "Both"};
const char* const kQuantiseLabels[kNumQuantiseModes] = {"Off", "Beat", "Bar"};

// Carriage returns count as blanks, so values in files with CRLF line ends still match.
std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The key of a "key=value" line, or empty.
std::string keyOf(const std::string& line)
{
    // A line without an equals sign gets the empty key, which matches neither setting, so a
    // rewrite keeps it.
    const auto equals = line.find('=');
    return equals == std::string::npos ? std::string() : trimmed(line.substr(0, equals));
}

// N comes from the array itself, so the search cannot run past it. The match is exact, including
// case; -1 means unknown.
template <int N>
int wordIndex(const char* const (&words)[N], const std::string& word)
{
    for (int i = 0; i < N; ++i)
        if (word == words[i])
            return i;
    return -1;
}

// Lines are passed without their newline. A last line lacking one is still visited, but a final
// newline adds no empty line: "a\n\nb\n" gives "a", "" and "b".
template <class Visit>
void forEachLine(const std::string& text, Visit visit)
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

} // namespace

// Going through the byte conversion turns an out-of-range enum value into the default before it is
// used as an index.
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
    // Oversized text is not searched at all; both settings keep their defaults.
    if (text.size() > kMaxFileSize)
        return choice;
    forEachLine(text, [&](const std::string& line) {
        const std::string key = keyOf(line);
        if (key != kNotesKey && key != kQuantiseKey)
            return;
        // The key matched, so an equals sign is sure to be there.
        const std::string value = trimmed(line.substr(line.find('=') + 1));
        if (key == kNotesKey) {
            // With repeated lines the last one decides, even if its word is unknown: "notes=both"
            // followed by "notes=x" gives off.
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
    forEachLine(text, [&](const std::string& line) {
        const std::string key = keyOf(line);
        // Drops every line with either key, duplicates included, so the pair appended below is the
        // only one left.
        if (key == kNotesKey || key == kQuantiseKey)
            return;
        out += line;
        // Also ends a last line that had no newline; otherwise "notes=" would be glued onto it.
        out += '\n';
    });
    out += std::string(kNotesKey) + "=" + noteModeWord(choice.notes) + "\n";
    out += std::string(kQuantiseKey) + "=" + quantiseWord(choice.quantise) + "\n";
    return out;
}

namespace {

// The file's text, or false when there is none that can be read whole.
bool readSettingsText(const std::filesystem::path& file, std::string& text)
{
    std::FILE* in = platform::openForReading(file);
    if (in == nullptr)
        return false;
    // One byte more than the limit is requested, so a longer file shows up as length 4097 and is
    // refused instead of being silently cut.
    text.assign(kMaxFileSize + 1, '\0');
    const std::size_t length = std::fread(text.data(), 1, text.size(), in);
    // The error state has to be read before the stream is closed.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed || length > kMaxFileSize)
        return false;
    text.resize(length);
    return true;
}

} // namespace

PatternChoice readUserPatternChoice()
{
    // Path and string operations can throw, for instance when memory runs out; callers get the
    // defaults instead.
    try {
        std::filesystem::path folder;
        std::string text;
        if (!platform::userFolder(folder) || !readSettingsText(folder / kFileName, text))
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
        // A failed read may leave text filled with padding or partial data, so it must be emptied
        // before the new lines are added.
        if (!readSettingsText(folder / kFileName, text))
            text.clear(); // none yet, or too damaged to keep
        const std::string updated = withPatternChoice(text, choice);
        return replaceFileContents(folder / kFileName, updated.data(), updated.size());
    } catch (...) {
        return false;
    }
}

} // namespace tessarel
