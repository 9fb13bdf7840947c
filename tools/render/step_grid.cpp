/*
 * Reads Tessarel's parameters by name and turns their values and display texts into a StepGrid. If
 * Rate, Swing or Link is absent, or the rate text names no note, known stays false and no grid is
 * to be drawn.
 */
#include "tools/render/step_grid.h"

#include <cstdlib>

#include "tools/render/pattern_file.h"
#include "tools/render/settings.h"

namespace tessarel::render {

double stepsPerQuarterOf(const std::string& rate)
{
    if (rate.size() < 3 || rate.compare(0, 2, "1/") != 0)
        return 0.0;
    char* end = nullptr;
    const long division = std::strtol(rate.c_str() + 2, &end, 10);
    if (division <= 0 || end == rate.c_str() + 2)
        return 0.0;
    const std::string rest(end);
    if (!rest.empty() && rest != "T")
        return 0.0;
    // A 1/N note lasts 4/N quarters; a triplet two thirds of that.
    const double steps = static_cast<double>(division) / 4.0;
    // "1/16" gives 4 steps per quarter, "1/8T" gives 2 * 1.5 = 3.
    return rest == "T" ? steps * 1.5 : steps;
}

double swingSplitOf(float swing)
{
    // A signed square, flat around the middle: swing 0 gives 0.03, 0.5 gives 1.01 and 1 gives
    // 1.99. Both steps of a pair, s and 2 - s, thus keep a positive length.
    const double d = static_cast<double>(2.0f * swing) - 1.0;
    const double s = d > 0.0 ? d * d : -(d * d);
    return s * 0.98 + 1.01;
}

StepGrid readStepGrid(PluginInstance& plugin)
{
    StepGrid grid;
    const int32_t rate = findParameter(plugin, "Rate");
    const int32_t swing = findParameter(plugin, "Swing");
    const int32_t link = findParameter(plugin, "Link");
    const int32_t shape = findParameter(plugin, "Shape");
    if (rate < 0 || swing < 0 || link < 0)
        return grid;
    grid.rate = plugin.parameterDisplay(rate);
    grid.swing = plugin.parameterDisplay(swing) + plugin.parameterLabel(swing);
    grid.link = plugin.parameterDisplay(link);
    if (shape >= 0)
        grid.shape = plugin.parameterDisplay(shape);
    grid.stepsPerQuarter = stepsPerQuarterOf(grid.rate);
    grid.swingSplit = swingSplitOf(plugin.parameter(swing));
    grid.linked = plugin.parameter(link) > 0.5f;
    grid.known = grid.stepsPerQuarter > 0.0;

    // The default has every step on, so clear it before collecting the switches above 0.5.
    grid.gates = 0;
    for (int32_t i = 0; i < plugin.numParams(); ++i) {
        const int bit = stepOfParameterName(plugin.parameterName(i), "Gate ");
        if (bit >= 0 && plugin.parameter(i) > 0.5f)
            grid.gates |= 1u << bit;
    }
    return grid;
}

} // namespace tessarel::render
