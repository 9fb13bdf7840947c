/*
 * Carries a step pattern between a text file and a plug-in's switches, in both directions. A file
 * yields a gate word and a tie word whose bit 0 is the first step; applying them turns each bit
 * into a parameter value, and reading back tests the same parameters. Both directions begin by
 * looking up the parameter numbers by name, so no parameter is set on a plug-in that lacks one of
 * the switches.
 */
#include "tools/render/pattern_file.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "editor/pattern_text.h"
#include "tools/render/fx_files.h"
#include "tools/render/render_error.h"

namespace tessarel::render {

namespace {

// A pattern text is three short lines; anything much longer is no pattern.
constexpr size_t kMaxPatternFileSize = 4096;

struct StepSwitches {
    std::array<int32_t, 32> gates;
    std::array<int32_t, 32> ties;
};

// Goes through the whole parameter list; when two names stand for one step, as "Gate 17" and "Gate
// R1" do, the later parameter wins.
StepSwitches findSwitches(PluginInstance& plugin)
{
    StepSwitches found{};
    // -1 marks a step with no switch found yet, because 0 is a valid parameter number.
    found.gates.fill(-1);
    found.ties.fill(-1);
    for (int32_t i = 0; i < plugin.numParams(); ++i) {
        const std::string name = plugin.parameterName(i);
        if (const int step = stepOfParameterName(name, "Gate "); step >= 0)
            found.gates[static_cast<size_t>(step)] = i;
        else if (const int tieStep = stepOfParameterName(name, "Tied "); tieStep >= 0)
            found.ties[static_cast<size_t>(tieStep)] = i;
    }
    for (size_t s = 0; s < 32; ++s)
        if (found.gates[s] < 0 || found.ties[s] < 0)
            throw RenderError("the plug-in has no 32-step gate and tie pattern, so --pattern and --print-pattern "
                              "do not apply to it");
    return found;
}

} // namespace

// For "Tied R12" the R gives offset 16 and limit 16, the digits give 12, and the result is 12 - 1
// + 16 = 27.
int stepOfParameterName(const std::string& name, const std::string& prefix)
{
    if (name.rfind(prefix, 0) != 0)
        return -1;
    std::string_view rest = std::string_view(name).substr(prefix.size());
    int offset = 0;
    int limit = 32;
    if (!rest.empty() && (rest[0] == 'L' || rest[0] == 'R')) {
        offset = rest[0] == 'R' ? 16 : 0;
        limit = 16;
        rest.remove_prefix(1);
    }
    // Two digits at most, so "Gate 100" is refused here and the number below cannot overflow.
    if (rest.empty() || rest.size() > 2)
        return -1;
    int number = 0;
    for (const char c : rest) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > limit)
        return -1;
    return number - 1 + offset;
}

editor::StepPattern readPatternFile(const std::string& path)
{
    const Bytes bytes = readWholeFile(path, "pattern");
    // The view points into bytes, which has to stay alive until the text is parsed.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::optional<editor::StepPattern> pattern =
        bytes.size() <= kMaxPatternFileSize ? editor::readPatternText(text) : std::nullopt;
    if (!pattern)
        throw RenderError(path + " is not a pattern: it needs the line 'Tessarel pattern', then a gates and a ties "
                                 "row of 16 or 32 steps (x on, . off); see --help");
    return *pattern;
}

void applyPattern(PluginInstance& plugin, const editor::StepPattern& pattern)
{
    const StepSwitches switches = findSwitches(plugin);
    for (size_t s = 0; s < 32; ++s) {
        plugin.setParameter(switches.gates[s], (pattern.gates >> s) & 1u ? 1.0f : 0.0f);
        plugin.setParameter(switches.ties[s], (pattern.ties >> s) & 1u ? 1.0f : 0.0f);
    }
}

editor::StepPattern currentPattern(PluginInstance& plugin)
{
    const StepSwitches switches = findSwitches(plugin);
    editor::StepPattern pattern;
    for (size_t s = 0; s < 32; ++s) {
        if (plugin.parameter(switches.gates[s]) > 0.5f)
            pattern.gates |= 1u << s;
        if (plugin.parameter(switches.ties[s]) > 0.5f)
            pattern.ties |= 1u << s;
    }
    return pattern;
}

} // namespace tessarel::render
