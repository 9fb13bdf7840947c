#pragma once
// --info, --list-programs and --list-params: what the plug-in says about
// itself, printed as plain text.
#include <ostream>

#include "tools/render/plugin_host.h"

namespace tessarel::render {

void printInfo(PluginInstance& plugin, const std::string& path, std::ostream& out);
void printPrograms(PluginInstance& plugin, std::ostream& out);
void printParameters(PluginInstance& plugin, std::ostream& out);

} // namespace tessarel::render
