/*
 * Turns command-line texts and program or bank files into calls on a plug-in instance, and reads
 * the instance back into such files. Names and display texts are compared with what the plug-in
 * reports at that moment, so a result can depend on settings made earlier. File contents come in
 * two forms, an opaque chunk handed over whole or plain parameter values set one by one, and the
 * load and save functions branch on that. A request that names nothing known throws UsageError and
 * a missing or refused chunk RenderError; settings applied before the throw stay in the plug-in.
 */
#include "tools/render/settings.h"

#include <algorithm>
#include <cctype>

#include "tools/render/fx_files.h"
#include "tools/render/pattern_file.h"
#include "tools/render/render_error.h"

namespace tessarel::render {

namespace {

// Steps of the sweep that finds which values show which display text: fine
// enough for every selector and for one-decimal percentages.
constexpr int kSweepSteps = 2000;

std::string trimmed(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t");
    // Without this return, substr would start at npos and throw std::out_of_range.
    if (first == std::string::npos)
        return "";
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The form in which names are compared: trimmed and in lower case, with inner spaces kept.
// withoutSpaces goes one step further for the looser matches.
std::string folded(const std::string& s)
{
    std::string out = trimmed(s);
    // tolower is undefined for negative values, so bytes above 127 must pass through as unsigned
    // char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string withoutSpaces(std::string s)
{
    s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
    return s;
}

// Both texts must parse, and the comparison is exact: 50 equals 50.0 but not 49.9.
bool sameNumber(const std::string& a, const std::string& b)
{
    double x = 0.0, y = 0.0;
    return parseNumber(a, x) && parseNumber(b, y) && x == y;
}

// Does `wanted` (folded) name the display `display` with label `label`?
bool matchesDisplay(const std::string& wanted, const std::string& display, const std::string& label)
{
    const std::string d = folded(display);
    // An empty display must match nothing, or an empty wanted text would select it.
    if (d.empty())
        return false;
    if (wanted == d || sameNumber(wanted, d))
        return true;
    const std::string l = folded(label);
    if (l.empty())
        return false;
    // With display "50.0" and label "%", the text "50 %" becomes "50%". That is not "50.0%", so
    // the label is cut off the end and 50 is compared with 50.0 as a number. The size test makes
    // sure something is left in front of the label.
    const std::string w = withoutSpaces(wanted);
    return w == withoutSpaces(d + l) ||
           (w.size() > l.size() && w.compare(w.size() - l.size(), l.size(), l) == 0 &&
            sameNumber(w.substr(0, w.size() - l.size()), d));
}

FxTarget targetOf(PluginInstance& plugin)
{
    return FxTarget{plugin.effect()->uniqueID, plugin.numParams(), plugin.numPrograms()};
}

// Writes into whichever program is current, so a caller filling a bank selects the program first.
// Position i in params is parameter index i.
void applyRegularProgram(PluginInstance& plugin, const FxProgram& program)
{
    for (size_t i = 0; i < program.params.size(); ++i)
        plugin.setParameter(static_cast<int32_t>(i), program.params[i]);
    plugin.setProgramName(program.name);
}

FxProgram currentProgramOf(PluginInstance& plugin)
{
    FxProgram p;
    p.name = plugin.programName();
    // Marks the values as plain parameters; the chunk branches of the save functions leave this
    // flag at its default.
    p.opaque = false;
    for (int32_t i = 0; i < plugin.numParams(); ++i)
        p.params.push_back(plugin.parameter(i));
    return p;
}

// Adds the hint about Link only when the name starts with "gate" or "tied" and the plug-in has a
// Link parameter. Link is read as it stands now, so the hint reflects any setting already applied.
std::string unknownParameterMessage(PluginInstance& plugin, const std::string& name)
{
    std::string message = "the plug-in has no parameter named '" + name + "'";
    const std::string f = folded(name);
    const bool stepName = f.rfind("gate", 0) == 0 || f.rfind("tied", 0) == 0;
    const int32_t link = findParameter(plugin, "Link");
    if (stepName && link >= 0) {
        const bool linked = plugin.parameter(link) > 0.5f;
        if (linked)
            return message + " (Link is on: the steps are Gate 1 to Gate 32 and Tied 1 to Tied 32); put "
                             "--param Link=STEREO before it for the left and right names";
        return message + " (Link is off: the steps are Gate L1 to L16 and Gate R1 to R16, Tied the same); put "
                         "--param Link=LINK before it for the names 1 to 32";
    }
    return message + "; see --list-params for the names";
}

} // namespace

// A match with inner spaces intact wins wherever it stands in the list; only without one does the
// first match that ignores spaces count, so "GateL1" finds "Gate L1". The names are read afresh on
// each call, so an index should not be kept across a change that renames parameters.
int32_t findParameter(PluginInstance& plugin, const std::string& name)
{
    const std::string wanted = folded(name);
    int32_t looseMatch = -1;
    for (int32_t i = 0; i < plugin.numParams(); ++i) {
        const std::string have = folded(plugin.parameterName(i));
        if (have == wanted)
            return i;
        if (looseMatch < 0 && withoutSpaces(have) == withoutSpaces(wanted))
            looseMatch = i;
    }
    return looseMatch;
}

// A number from 0 to 1 is taken as the normalised value even if the parameter also displays that
// number. "1" therefore means 1.0, while "50" is out of range and is looked for among the display
// texts.
float resolveValue(PluginInstance& plugin, int32_t index, const std::string& text)
{
    double number = 0.0;
    if (parseNumber(trimmed(text), number) && number >= 0.0 && number <= 1.0)
        return static_cast<float>(number);

    // Sweep the parameter and find the run of values that shows the text;
    // its middle is the value least likely to sit on a boundary.
    const std::string wanted = folded(text);
    const std::string label = plugin.parameterLabel(index);
    // The sweep really moves the parameter, so its value is kept here and put back before either
    // outcome, the return or the throw.
    const float original = plugin.parameter(index);
    std::vector<std::string> shown;
    int first = -1, last = -1;
    for (int k = 0; k <= kSweepSteps; ++k) {
        const float v = static_cast<float>(k) / kSweepSteps;
        plugin.setParameter(index, v);
        const std::string display = trimmed(plugin.parameterDisplay(index));
        // Records only changes of text, in sweep order, for the error message; a text that comes
        // back later is listed again.
        if (shown.empty() || shown.back() != display)
            shown.push_back(display);
        // Only the first unbroken run counts. Once a step fails to match, last no longer equals k
        // - 1, and later matches are ignored.
        if (matchesDisplay(wanted, display, label)) {
            if (first < 0)
                first = last = k;
            else if (last == k - 1)
                last = k;
        }
    }
    plugin.setParameter(index, original);
    // A run from step 500 to step 1000 gives 1500 / 2 / 2000 = 0.375.
    if (first >= 0)
        return static_cast<float>(first + last) / 2.0f / kSweepSteps;

    std::string choices;
    if (shown.size() <= 16) {
        for (const std::string& s : shown)
            choices += (choices.empty() ? "" : ", ") + s;
    } else {
        // The first step of the sweep always adds an entry, so front and back exist.
        choices = shown.front() + " ... " + shown.back();
    }
    throw UsageError(plugin.parameterName(index) + " has no value '" + text +
                     "'; give a number from 0 to 1 or one of its display texts (" + choices + ")");
}

// A whole number is an index and is never tried as a name, so "3" and "3.0" both mean program 3.
// Something like "3.5" goes on to the name search.
int32_t resolveProgram(PluginInstance& plugin, const std::string& text)
{
    const int32_t count = plugin.numPrograms();
    if (count <= 0)
        throw UsageError("the plug-in has no programs; leave out --program");
    double number = 0.0;
    if (parseNumber(text, number) && number == static_cast<double>(static_cast<long long>(number))) {
        if (number < 0 || number >= count)
            throw UsageError("there is no program " + text + "; choose 0 to " + std::to_string(count - 1) +
                             " (see --list-programs)");
        return static_cast<int32_t>(number);
    }
    // An exact name returns at once. Otherwise a match that ignores case counts only if it is the
    // sole one: with programs "Pulse" and "PULSE", the text "pulse" is refused as ambiguous.
    int32_t loose = -1, looseCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = plugin.programNameIndexed(i);
        if (name == text)
            return i;
        if (folded(name) == folded(text)) {
            if (loose < 0)
                loose = i;
            ++looseCount;
        }
    }
    if (looseCount == 1)
        return loose;
    throw UsageError("there is no program named '" + text + "'; give its number or exact name (see --list-programs)");
}

void loadBankFile(PluginInstance& plugin, const std::string& path)
{
    const FxBank bank = parseBankFile(readWholeFile(path, "bank"), path, targetOf(plugin));
    if (bank.opaque) {
        if (!plugin.hasChunks())
            throw RenderError(path + " holds an opaque bank chunk, but this plug-in keeps its state in "
                                     "parameters; use a bank saved for this plug-in");
        if (!plugin.setChunk(false, bank.chunk))
            throw RenderError("the plug-in refused the " + std::to_string(bank.chunk.size()) + "-byte bank in " +
                              path + "; the file is damaged or from another version of the plug-in");
    } else {
        // Parameters can only be written to the current program here, so the loop selects each
        // program in turn and the selection is restored afterwards.
        const int32_t current = plugin.program();
        for (size_t i = 0; i < bank.programs.size(); ++i) {
            plugin.setProgram(static_cast<int32_t>(i));
            applyRegularProgram(plugin, bank.programs[i]);
        }
        plugin.setProgram(current);
    }
    // Comes last, for both forms, so that the loading cannot undo it. A number outside the
    // plug-in's programs leaves the selection alone.
    if (bank.currentProgram >= 0 && bank.currentProgram < plugin.numPrograms())
        plugin.setProgram(bank.currentProgram);
}

// Replaces the current program only, which is why applySettings selects --program before it comes
// here.
void loadProgramFile(PluginInstance& plugin, const std::string& path)
{
    const FxProgram program = parseProgramFile(readWholeFile(path, "preset"), path, targetOf(plugin));
    if (program.opaque) {
        if (!plugin.hasChunks())
            throw RenderError(path + " holds an opaque program chunk, but this plug-in keeps its state in "
                                     "parameters; use a preset saved for this plug-in");
        if (!plugin.setChunk(true, program.chunk))
            throw RenderError("the plug-in refused the " + std::to_string(program.chunk.size()) +
                              "-byte program in " + path +
                              "; the file is damaged or from another version of the plug-in");
    } else {
        applyRegularProgram(plugin, program);
    }
}

void saveProgramFile(PluginInstance& plugin, const std::string& path)
{
    FxProgram program;
    if (plugin.hasChunks()) {
        program.name = plugin.programName();
        program.chunk = plugin.chunk(true);
        // An empty chunk counts as failure, and the throw comes before any file is written.
        if (program.chunk.empty())
            throw RenderError("the plug-in handed over no program chunk, so " + path + " cannot be written");
    } else {
        program = currentProgramOf(plugin);
    }
    writeWholeFile(path,
                   programFileBytes(program, plugin.effect()->uniqueID, plugin.effect()->version, plugin.numParams()),
                   "--save-preset");
}

void saveBankFile(PluginInstance& plugin, const std::string& path)
{
    FxBank bank;
    // Must be read before the loop below moves the selection.
    bank.currentProgram = plugin.program();
    if (plugin.hasChunks()) {
        bank.chunk = plugin.chunk(false);
        if (bank.chunk.empty())
            throw RenderError("the plug-in handed over no bank chunk, so " + path + " cannot be written");
    } else {
        bank.opaque = false;
        const int32_t current = plugin.program();
        for (int32_t i = 0; i < plugin.numPrograms(); ++i) {
            plugin.setProgram(i);
            bank.programs.push_back(currentProgramOf(plugin));
        }
        // Saving should leave the plug-in on the program it was on.
        plugin.setProgram(current);
    }
    writeWholeFile(path,
                   bankFileBytes(bank, plugin.effect()->uniqueID, plugin.effect()->version, plugin.numPrograms()),
                   "--save-bank");
}

void applySettings(PluginInstance& plugin, const Options& options)
{
    // Each stage writes over what the one before left: --preset lands in the program picked by
    // --program, and single parameters have the last word.
    if (!options.bank.empty())
        loadBankFile(plugin, options.bank);
    if (!options.program.empty())
        plugin.setProgram(resolveProgram(plugin, options.program));
    if (!options.preset.empty())
        loadProgramFile(plugin, options.preset);
    if (!options.pattern.empty())
        applyPattern(plugin, readPatternFile(options.pattern));
    for (const ParamSetting& setting : options.params) {
        // Resolved one at a time: names may change with earlier settings
        // (Tessarel's gate names follow Link).
        const int32_t index = findParameter(plugin, setting.name);
        if (index < 0)
            throw UsageError(unknownParameterMessage(plugin, setting.name));
        plugin.setParameter(index, resolveValue(plugin, index, setting.value));
    }
}

void saveSettings(PluginInstance& plugin, const Options& options)
{
    if (!options.savePreset.empty())
        saveProgramFile(plugin, options.savePreset);
    if (!options.saveBank.empty())
        saveBankFile(plugin, options.saveBank);
}

} // namespace tessarel::render
