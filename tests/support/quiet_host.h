#pragma once
// The smallest VST 2.4 host callback: it answers the version request (2.4)
// and nothing else. For tests that construct the effect directly.
#include "plugin/vst/aeffect.h"

namespace tessarel::testing {

inline intptr_t VSTCALLBACK quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

} // namespace tessarel::testing
