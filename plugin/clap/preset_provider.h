#pragma once
// The preset discovery factory: one provider that lists the 60 factory
// programs, in program order, as presets inside the plug-in (location
// kind plug-in, no path), each loaded by its program number in decimal.
#include "plugin/clap/clap_preset_discovery.h"

namespace tessarel::clap {

const clap::PresetDiscoveryFactory& presetDiscoveryFactory();

} // namespace tessarel::clap
