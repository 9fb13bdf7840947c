#pragma once
// The module's one factory: a static object that makes components.
#include "plugin/vst3/vst3_abi.h"

namespace tessarel::vst3 {

IPluginFactory3* pluginFactory();

} // namespace tessarel::vst3
