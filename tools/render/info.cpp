/*
 * Asks a loaded plug-in about itself and prints the answers as aligned text on the caller's
 * stream. printInfo draws on two sources, fields read straight from the AEffect structure and
 * answers fetched through PluginInstance, while small helpers turn flag bits, the category number
 * and pin labels into words. The two listings walk programs and parameters by index. Nothing is
 * kept between calls.
 */
#include "tools/render/info.h"

#include <cstdio>
#include <string>

namespace tessarel::render {

namespace {

// Known bits come out in table order and whatever is left over as one hexadecimal number:
// HasEditor with an unlisted 0x400 gives "HasEditor, other bits 0x400", and no bits at all give
// "none".
std::string flagNames(int32_t flags)
{
    struct Flag {
        int32_t bit;
        const char* name;
    };
    static const Flag known[] = {
        {effFlagsHasEditor, "HasEditor"},
        {effFlagsCanReplacing, "CanReplacing"},
        {effFlagsProgramChunks, "ProgramChunks"},
        {effFlagsIsSynth, "IsSynth"},
        {effFlagsNoSoundInStop, "NoSoundInStop"},
        {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
    };
    std::string names;
    int32_t rest = flags;
    for (const Flag& f : known) {
        if (flags & f.bit) {
            names += (names.empty() ? "" : ", ") + std::string(f.name);
            // Each named bit is cleared here, so what remains after the loop is just what the
            // table does not know.
            rest &= ~f.bit;
        }
    }
    if (rest != 0) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(rest));
        names += (names.empty() ? "other bits " : ", other bits ") + std::string(text);
    }
    return names.empty() ? "none" : names;
}

// The number is an index into the table, so the order of the names matters and the bound 12 must
// follow its length; numbers outside it read as "Unknown".
const char* categoryName(int32_t category)
{
    static const char* const names[] = {"Unknown",     "Effect",    "Synth",      "Analysis",
                                        "Mastering",   "Spacializer", "RoomFx",   "SurroundFx",
                                        "Restoration", "OfflineProcess", "Shell", "Generator"};
    return category >= 0 && category < 12 ? names[category] : "Unknown";
}

std::string pinText(PluginInstance& plugin, bool output, int32_t count)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        // Zeroed afresh for each pin, so a label from the previous pin cannot show up again if the
        // call leaves it unset.
        VstPinProperties pins{};
        if (!plugin.pinProperties(output, i, pins) || pins.label[0] == '\0')
            continue;
        text += (text.empty() ? " (" : ", ") + std::string(pins.label);
    }
    // The opening bracket arrives with the first label, so without labels the channel count stands
    // alone.
    return text.empty() ? "" : text + ")";
}

} // namespace

void printInfo(PluginInstance& plugin, const std::string& path, std::ostream& out)
{
    const AEffect* fx = plugin.effect();
    char line[256];
    auto row = [&](const char* key, const std::string& value) {
        std::snprintf(line, sizeof line, "%-15s %s\n", key, value.c_str());
        out << line;
    };
    row("Plug-in:", path);
    row("Name:", plugin.effectName());
    row("Vendor:", plugin.vendorString());
    row("Product:", plugin.productString());
    row("Vendor version:", std::to_string(plugin.vendorVersion()));
    row("VST version:", std::to_string(plugin.vstVersion()));
    std::snprintf(line, sizeof line, "'%s' (%d, 0x%08X)", fourCharText(fx->uniqueID).c_str(), fx->uniqueID,
                  static_cast<unsigned>(fx->uniqueID));
    // row writes into the same buffer, but its std::string parameter has copied the text before
    // that happens.
    row("Unique ID:", line);
    row("Version:", std::to_string(fx->version));
    const int32_t category = plugin.category();
    row("Category:", std::string(categoryName(category)) + " (" + std::to_string(category) + ")");
    row("Inputs:", std::to_string(fx->numInputs) + pinText(plugin, false, fx->numInputs));
    row("Outputs:", std::to_string(fx->numOutputs) + pinText(plugin, true, fx->numOutputs));
    row("Programs:", std::to_string(fx->numPrograms));
    row("Parameters:", std::to_string(fx->numParams));
    std::snprintf(line, sizeof line, "0x%04X (%s)", static_cast<unsigned>(fx->flags), flagNames(fx->flags).c_str());
    row("Flags:", line);
    row("Latency:", std::to_string(fx->initialDelay) + " samples");
    row("Tail:", std::to_string(plugin.tailSize()) + " samples");
}

void printPrograms(PluginInstance& plugin, std::ostream& out)
{
    if (plugin.numPrograms() <= 0) {
        out << "(the plug-in has no programs)\n";
        return;
    }
    // Read once before the loop; the row whose index equals it gets the star.
    const int32_t current = plugin.program();
    for (int32_t i = 0; i < plugin.numPrograms(); ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "%c%3d  %s\n", i == current ? '*' : ' ', i,
                      plugin.programNameIndexed(i).c_str());
        out << line;
    }
}

void printParameters(PluginInstance& plugin, std::ostream& out)
{
    char line[256];
    // The widths 5, 10, 9 and 9 match the row format below, so change both together.
    std::snprintf(line, sizeof line, "%5s  %-10s %-9s %-9s %s\n", "index", "name", "value", "display", "label");
    out << line;
    for (int32_t i = 0; i < plugin.numParams(); ++i) {
        std::snprintf(line, sizeof line, "%5d  %-10s %-9.6f %-9s %s\n", i, plugin.parameterName(i).c_str(),
                      static_cast<double>(plugin.parameter(i)), plugin.parameterDisplay(i).c_str(),
                      plugin.parameterLabel(i).c_str());
        out << line;
    }
}

} // namespace tessarel::render
