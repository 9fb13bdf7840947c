// The library's one entry point, exported as VSTPluginMain and as main.
#include <new>

#include "plugin/tessarel.h"

#if defined(_WIN32)
#define TESSAREL_EXPORT
#else
#define TESSAREL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" TESSAREL_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster) noexcept
{
    if (audioMaster == nullptr || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    // The constructor reads the per-user file: whatever it throws ends here,
    // as no effect, never in the host.
    try {
        auto* effect = new (std::nothrow) tessarel::vst2::Tessarel(audioMaster);
        return effect != nullptr ? effect->getAeffect() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

#if !defined(_WIN32)
// Older hosts look for "main"; it is the same function under a second name.
extern "C" TESSAREL_EXPORT AEffect* vstMainAlias(audioMasterCallback audioMaster) noexcept __asm__("main")
    __attribute__((alias("VSTPluginMain")));
#endif
