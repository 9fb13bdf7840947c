#pragma once
// Who Tessarel is to a CLAP host.
#include "plugin/clap/clap_abi.h"

namespace tessarel::clap {

inline constexpr char kPluginId[] = "com.velmora-audio.tessarel";

// The one plug-in this library offers.
const clap::PluginDescriptor& pluginDescriptor();

} // namespace tessarel::clap
