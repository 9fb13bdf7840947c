/*
 * Loads a VST 2.4 module, creates its effect and sets sample rate, block size, power and program
 * in that order. The destructor switches the effect off and closes it before unloading its code.
 * The callback finds its host through the effect's resvd1 field, or through `creating` while the
 * entry function still runs.
 */
#include "bench/support/lean_vst2_host.h"

#include <dlfcn.h>

namespace tessarel::bench {

namespace {
// The host whose effect is being created (its callback may come before
// the effect's host field is set).
LeanVst2Host* creating = nullptr;
} // namespace

intptr_t VSTCALLBACK LeanVst2Host::callback(AEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float)
{
    auto* host = effect != nullptr && effect->resvd1 != 0 ? reinterpret_cast<LeanVst2Host*>(effect->resvd1) : creating;
    switch (opcode) {
    case audioMasterVersion: return 2400;
    // Hands out the address of the host's own structure, so the effect reads the ppqPos that
    // process() has just written.
    case audioMasterGetTime: return host != nullptr ? reinterpret_cast<intptr_t>(&host->time) : 0;
    case audioMasterGetSampleRate: return host != nullptr ? static_cast<intptr_t>(host->time.sampleRate) : 0;
    default: return 0;
    }
}

LeanVst2Host::LeanVst2Host(const char* modulePath, double sampleRate, int32_t maxBlock, int32_t program)
{
    time.sampleRate = sampleRate;
    time.tempo = 128.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    time.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
    module = dlopen(modulePath, RTLD_NOW | RTLD_LOCAL);
    auto entry = module != nullptr ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "VSTPluginMain"))
                                   : nullptr;
    // One variable serves all hosts, so effects must be created one at a time.
    creating = this;
    effect = entry != nullptr ? entry(callback) : nullptr;
    creating = nullptr;
    // The object stays usable only for loaded() and destruction: setParameter and process
    // dereference `effect` unchecked.
    if (effect == nullptr)
        return;
    effect->resvd1 = reinterpret_cast<intptr_t>(this);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    effect->dispatcher(effect, effSetBlockSize, 0, maxBlock, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
}

LeanVst2Host::~LeanVst2Host()
{
    if (effect != nullptr) {
        effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        // The effect frees itself here, and the code doing so lives in the module, so dlclose must
        // come later.
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    if (module != nullptr)
        dlclose(module);
}

} // namespace tessarel::bench
