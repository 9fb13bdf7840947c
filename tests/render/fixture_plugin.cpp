// Broken plug-ins for the loader's error paths: one whose entry point
// answers null, one that returns a record without the VST magic, and a
// library with no entry point at all; and one that crashes in its first
// process call.
#include <cstdint>
#include <cstring>

#include "plugin/vst/aeffect.h"

#if defined(FIXTURE_NO_ENTRY)
extern "C" __attribute__((visibility("default"))) int notAPlugin()
{
    return 0;
}
#else
#if defined(FIXTURE_CRASH)
namespace {
intptr_t VSTCALLBACK answerNothing(AEffect*, int32_t, int32_t, intptr_t, void*, float)
{
    return 0;
}

// A write through a bad pointer (not null, which a sanitizer would stop
// at first).
volatile std::uintptr_t badAddress = 64;

void VSTCALLBACK crash(AEffect*, float**, float**, int32_t)
{
    *reinterpret_cast<volatile int*>(badAddress) = 1;
}
} // namespace
#endif

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
#if defined(FIXTURE_BAD_MAGIC)
    static AEffect effect;
    std::memset(&effect, 0, sizeof effect);
    effect.magic = fourCharCode("NoVs");
    return &effect;
#elif defined(FIXTURE_CRASH)
    static AEffect effect;
    std::memset(&effect, 0, sizeof effect);
    effect.magic = kEffectMagic;
    effect.dispatcher = answerNothing;
    effect.processReplacing = crash;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    effect.flags = effFlagsCanReplacing;
    return &effect;
#else
    return nullptr;
#endif
}
#endif
