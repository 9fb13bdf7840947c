// Broken plug-ins for the loader's error paths: one whose entry point
// answers null, one that returns a record without the VST magic, and a
// library with no entry point at all.
#include <cstring>

#include "plugin/vst/aeffect.h"

#if defined(FIXTURE_NO_ENTRY)
extern "C" __attribute__((visibility("default"))) int notAPlugin()
{
    return 0;
}
#else
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
#if defined(FIXTURE_BAD_MAGIC)
    static AEffect effect;
    std::memset(&effect, 0, sizeof effect);
    effect.magic = fourCharCode("NoVs");
    return &effect;
#else
    return nullptr;
#endif
}
#endif
