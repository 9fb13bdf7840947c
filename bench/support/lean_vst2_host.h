#pragma once
// The leanest VST 2.4 host: the module loaded as hosts load it, and a
// callback that answers the time request from one structure and nothing
// else. The wrapper benchmarks time the other formats against it.
#include <cstdint>

#include "plugin/vst/aeffect.h"

namespace tessarel::bench {

class LeanVst2Host {
public:
    // Loads `modulePath`, switches the effect on at `sampleRate` for blocks
    // of at most `maxBlock` frames, with factory program `program`.
    LeanVst2Host(const char* modulePath, double sampleRate, int32_t maxBlock, int32_t program);
    ~LeanVst2Host();
    LeanVst2Host(const LeanVst2Host&) = delete;
    LeanVst2Host& operator=(const LeanVst2Host&) = delete;

    bool loaded() const { return effect != nullptr; }
    void setParameter(int32_t index, float value) { effect->setParameter(effect, index, value); }
    // One block with the transport rolling at `tempo`, at `quarters`.
    void process(float** inputs, float** outputs, int32_t frames, double quarters)
    {
        time.ppqPos = quarters;
        effect->processReplacing(effect, inputs, outputs, frames);
    }

    VstTimeInfo time{};

private:
    static intptr_t VSTCALLBACK callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                         float opt);
    void* module = nullptr;
    AEffect* effect = nullptr;
};

} // namespace tessarel::bench
