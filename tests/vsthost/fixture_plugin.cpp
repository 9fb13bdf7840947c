// Plug-in libraries for the host layer's loader and routing:
//  MAIN_ONLY      an older plug-in that exports only `main`; it calls the
//                 host while its entry point runs, in effOpen and in
//                 effClose, and writes its parameter name unterminated;
//  NO_DISPATCHER  a record with the magic number but no dispatcher;
//  NO_ENTRY       a library that exports no entry point at all.
#include <cstring>

#include "plugin/vst/aeffect.h"

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(FIXTURE_NO_ENTRY)
FIXTURE_EXPORT int notAPlugin()
{
    return 0;
}
#elif defined(FIXTURE_NO_DISPATCHER)
FIXTURE_EXPORT AEffect* VSTPluginMain(audioMasterCallback)
{
    static AEffect record{}; // static: a host cannot close what has no dispatcher
    record.magic = kEffectMagic;
    return &record;
}
#elif defined(FIXTURE_MAIN_ONLY)
namespace {

struct Fixture {
    AEffect effect; // first: the AEffect* is the Fixture*
    audioMasterCallback host;
};

intptr_t VSTCALLBACK dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    auto* fixture = reinterpret_cast<Fixture*>(effect);
    switch (opcode) {
    case effOpen:
        fixture->host(effect, audioMasterCurrentId, 0, 0, nullptr, 0.0f);
        return 0;
    case effClose:
        fixture->host(effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
        delete fixture;
        return 0;
    case effGetParamName:
        std::memcpy(ptr, "Gain", 4); // no terminator
        return 1;
    case effGetProgramNameIndexed:
        return index == 0 && value == -1 ? 7 : 0;
    default:
        return 0;
    }
}

void VSTCALLBACK setParameter(AEffect*, int32_t, float) {}
float VSTCALLBACK getParameter(AEffect*, int32_t)
{
    return 0.0f;
}

} // namespace

// `main` is no name a C++ function of this signature may have; the
// assembler name gives the symbol older hosts look for.
FIXTURE_EXPORT AEffect* olderEntryPoint(audioMasterCallback host) __asm__("main");
AEffect* olderEntryPoint(audioMasterCallback host)
{
    if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    auto* fixture = new Fixture{};
    fixture->host = host;
    fixture->effect.magic = kEffectMagic;
    fixture->effect.dispatcher = dispatch;
    fixture->effect.setParameter = setParameter;
    fixture->effect.getParameter = getParameter;
    fixture->effect.numParams = 1;
    fixture->effect.uniqueID = fourCharCode("Fixt");
    return &fixture->effect;
}
#endif
