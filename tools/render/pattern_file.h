#pragma once
// --pattern and --print-pattern: a pattern text (editor/pattern_text.h)
// applied to the plug-in's gate and tie switches, and read back from them.
// The switches are found by the names the plug-in reports ("Gate 5",
// "Gate L5", "Tied R12"), so the tool stays a plain host.
#include <string>

#include "editor/step_pattern.h"
#include "tools/render/plugin_host.h"

namespace tessarel::render {

// Step (0..31) a parameter name stands for under `prefix` ("Gate " or
// "Tied "): "Gate 17" is 16, "Gate L1" 0, "Gate R1" 16; -1 for any other.
int stepOfParameterName(const std::string& name, const std::string& prefix);

// RenderError when the file cannot be read or holds no pattern.
editor::StepPattern readPatternFile(const std::string& path);

// RenderError when the plug-in has no 32 gate and 32 tie switches.
void applyPattern(PluginInstance& plugin, const editor::StepPattern& pattern);
editor::StepPattern currentPattern(PluginInstance& plugin);

} // namespace tessarel::render
