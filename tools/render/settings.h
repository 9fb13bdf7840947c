#pragma once
// Applying the command line's sound settings to a plug-in instance, and
// saving them: programs by number or name, parameters by name with values
// as numbers or display texts, and .fxp/.fxb files.
#include <string>
#include <vector>

#include "tools/render/options.h"
#include "tools/render/plugin_host.h"

namespace tessarel::render {

// Index of the parameter the plug-in currently names `name` (any case,
// surrounding spaces ignored); -1 when none.
int32_t findParameter(PluginInstance& plugin, const std::string& name);

// The normalised value for `text` on parameter `index`: a number from 0 to
// 1, or one of the texts the parameter displays. Leaves the parameter as it
// was; throws UsageError when the text is neither.
float resolveValue(PluginInstance& plugin, int32_t index, const std::string& text);

// Program index for a number or a factory name; throws UsageError.
int32_t resolveProgram(PluginInstance& plugin, const std::string& text);

// --bank, --program, --preset, --pattern, then every --param in order.
void applySettings(PluginInstance& plugin, const Options& options);

// --save-bank and --save-preset.
void saveSettings(PluginInstance& plugin, const Options& options);

void loadBankFile(PluginInstance& plugin, const std::string& path);
void loadProgramFile(PluginInstance& plugin, const std::string& path);
void saveBankFile(PluginInstance& plugin, const std::string& path);
void saveProgramFile(PluginInstance& plugin, const std::string& path);

} // namespace tessarel::render
