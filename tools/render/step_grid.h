#pragma once
// Where Tessarel's steps fall in musical time, worked out from the
// parameters as the plug-in reports them (Rate, Swing, Link and the gate
// switches), so the plot can draw the step grid. Other plug-ins have no
// such parameters and get no step grid.
#include <cstdint>
#include <string>

#include "tools/render/plugin_host.h"

namespace tessarel::render {

struct StepGrid {
    bool known = false;          // false: no step grid to draw
    double stepsPerQuarter = 4.0;
    double swingSplit = 1.01;    // length of the even step of each pair, in step units
    bool linked = true;          // one 32-step pattern; else 16 per channel
    uint32_t gates = 0xFFFFFFFF; // bit s: step s is on
    std::string rate;            // display texts for the caption
    std::string swing;
    std::string link;
    std::string shape;

    int patternLength() const { return linked ? 32 : 16; }
    // Length of step `s` in step units.
    double stepLength(int s) const { return (s % 2 == 0) ? swingSplit : 2.0 - swingSplit; }
};

// Steps per quarter note for a rate text such as "1/16" or "1/8T"; 0 when
// the text names no rate ("BYPASS" included).
double stepsPerQuarterOf(const std::string& rate);

// Even-step length for a normalised Swing value.
double swingSplitOf(float swing);

StepGrid readStepGrid(PluginInstance& plugin);

} // namespace tessarel::render
