// The effect core: the program store, MIDI learn and the gate engine behind
// one interface, and the texts the host shows.
#include "plugin/core/effect_core.h"

#include <cstring>

#include "params/parameter_table.h"

namespace tessarel {

EffectCore::EffectCore(EffectHost& effectHost) : host(effectHost)
{
    learn.transferUserFile(UserFileTransfer::read);
    store.setProgram(0);
}

EffectCore::~EffectCore() = default;

void EffectCore::StoreLink::parameterChanged(int32_t index, float value)
{
    if (index == kParamLink)
        core.host.parameterNamesChanged();
    if (ParameterObserver* o = core.observer.load(std::memory_order_acquire))
        o->parameterChanged(index, value);
}

void EffectCore::setParameterObserver(ParameterObserver* newObserver) noexcept
{
    observer.store(newObserver, std::memory_order_release);
}

void EffectCore::resume(double sampleRate) noexcept
{
    engine.resume(sampleRate);
}

void EffectCore::process(const engine::HostTime& time, double sampleRate, const float* const* inputs,
                         float* const* outputs, int32_t frames) noexcept
{
    engine.process<float>(time, sampleRate, inputs, outputs, frames);
}

void EffectCore::process(const engine::HostTime& time, double sampleRate, const double* const* inputs,
                         double* const* outputs, int32_t frames) noexcept
{
    engine.process<double>(time, sampleRate, inputs, outputs, frames);
}

void EffectCore::midiMessage(const uint8_t* bytes, int32_t size) noexcept
{
    if (const std::optional<ParameterChange> change = learn.controlChange(bytes, size))
        setParameterAutomated(change->index, change->value);
}

// --- Parameters

void EffectCore::setParameter(int32_t index, float value) noexcept { store.setParameter(index, value); }
float EffectCore::getParameter(int32_t index) const noexcept { return store.getParameter(index); }

void EffectCore::setParameterAutomated(int32_t index, float value) noexcept
{
    setParameter(index, value);
    host.parameterAutomated(index, value);
}

void EffectCore::getParameterName(int32_t index, char* text) const noexcept
{
    parameterNameText(index, store.linked(), text);
}

void EffectCore::getParameterLabel(int32_t index, char* label) const noexcept
{
    if (isParameterIndex(index) && parameterInfo(index).label[0] != '\0')
        std::memcpy(label, parameterInfo(index).label, std::strlen(parameterInfo(index).label) + 1);
}

void EffectCore::getParameterDisplay(int32_t index, char* text) const noexcept
{
    parameterDisplayText(index, getParameter(index), text);
}

// --- Programs and state

int32_t EffectCore::getProgram() const noexcept { return store.getProgram(); }
void EffectCore::setProgram(int32_t program) noexcept { store.setProgram(program); }
void EffectCore::setProgramName(const char* name) noexcept { store.setProgramName(name); }
void EffectCore::getProgramName(char* name) const noexcept { store.getProgramName(name); }

bool EffectCore::getProgramNameIndexed(int32_t index, char* name) const noexcept
{
    return store.getProgramNameIndexed(index, name);
}

int32_t EffectCore::getChunk(void** data, bool isPreset) noexcept { return store.getChunk(data, isPreset); }

int32_t EffectCore::setChunk(const void* data, int32_t byteSize, bool isPreset) noexcept
{
    return store.setChunk(data, byteSize, isPreset);
}

const ProgramBank& EffectCore::programBank() const noexcept { return store.programBank(); }

// --- MIDI learn

bool EffectCore::learnMode() const noexcept { return learn.learnMode(); }
void EffectCore::setLearnMode(bool on) noexcept { learn.setLearnMode(on); }
int32_t EffectCore::learnTarget() const noexcept { return learn.learnTarget(); }
void EffectCore::setLearnTarget(int32_t index) noexcept { learn.setLearnTarget(index); }
int8_t EffectCore::learnMapEntry(int controller) const noexcept { return learn.mapEntry(controller); }
bool EffectCore::transferUserFile(UserFileTransfer direction) noexcept { return learn.transferUserFile(direction); }

} // namespace tessarel
