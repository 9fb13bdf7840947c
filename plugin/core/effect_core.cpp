// Construction of the effect and its processing: one block of audio through
// the gate engine.
#include "plugin/core/effect_core.h"

namespace tessarel {

EffectCore::EffectCore(EffectHost& effectHost) : host(effectHost)
{
    const GateProgram init = defaultProgram();
    for (GateProgram& p : bank.programs)
        p = init;

    // Cleared before the user file is read; afterwards, this would wipe the assignments just
    // loaded. Relaxed order is enough while no other thread can see the object.
    for (auto& entry : midiLearnMap.entries)
        entry.store(kUnassigned, std::memory_order_relaxed);
    // The result is ignored, so a read that returns false does not stop the construction.
    transferUserFile(UserFileTransfer::read);

    loadFactoryPresets(bank);
    currentProgram.store(0, std::memory_order_relaxed);
    // Comes last because it takes its values from the current record, which needs both the loaded
    // bank and the program index.
    applyCurrentProgram();
}

EffectCore::~EffectCore() = default;

void EffectCore::setParameterObserver(ParameterObserver* newObserver)
{
    // Release order lets a thread that acquires this pointer also see what was written to the
    // observer beforehand.
    observer.store(newObserver, std::memory_order_release);
}

void EffectCore::resume(double sampleRate)
{
    engine.resume(sampleRate);
}

void EffectCore::process(const engine::HostTime& time, double sampleRate, const float* const* inputs,
                         float* const* outputs, int32_t frames)
{
    engine.process<float>(time, sampleRate, inputs, outputs, frames);
}

void EffectCore::process(const engine::HostTime& time, double sampleRate, const double* const* inputs,
                         double* const* outputs, int32_t frames)
{
    engine.process<double>(time, sampleRate, inputs, outputs, frames);
}

} // namespace tessarel
