// The effect core: the program store, MIDI learn and the gate engine behind
// one interface, and the texts the host shows.
#include "plugin/core/effect_core.h"

#include <cstring>

#include "engine/floating_point_guard.h"
#include "params/parameter_table.h"

namespace tessarel {

// Selecting program 0 may already report changes through StoreLink, so the EffectHost must be able
// to take parameterNamesChanged() while this constructor runs. No observer is set yet, so the
// editor's mirror hears nothing of them.
EffectCore::EffectCore(EffectHost& effectHost) : host(effectHost)
{
    learn.transferUserFile(UserFileTransfer::read);
    setPatternChoice(readUserPatternChoice());
    store.setProgram(0);
}

EffectCore::~EffectCore() = default;

void EffectCore::StoreLink::parameterChanged(int32_t index, float value)
{
    if (index == kParamLink)
        core.host.parameterNamesChanged();
    // One load into a local keeps the null test and the call on the same pointer, even if another
    // thread replaces the observer in between. The acquire pairs with the release in
    // setParameterObserver(), so the observer's setup is visible here.
    if (ParameterObserver* o = core.observer.load(std::memory_order_acquire))
        o->parameterChanged(index, value);
}

// Setting null does not wait for a parameterChanged() call already running on another thread, so
// the old observer must outlive such a call.
void EffectCore::setParameterObserver(ParameterObserver* newObserver) noexcept
{
    observer.store(newObserver, std::memory_order_release);
}

void EffectCore::resume(double sampleRate) noexcept
{
    engine.resume(sampleRate);
    // The scheduler belongs to the audio thread, so resume just leaves a request; the next
    // queuePatternEvent() or processBlock(), whichever comes first, carries out the reset.
    patternResetWanted.store(true, std::memory_order_release);
}

namespace {

// The scheduler's pieces through the engine, at their place in the buffers.
template <typename Sample>
class EnginePieces final : public PatternBlockSink {
public:
    EnginePieces(engine::GateEngine& e, ProgramStore& s, EffectHost& h, const engine::HeldFloatingPointMode* held,
                 double rate, const Sample* const* in, Sample* const* out)
        : engine(e), store(s), host(h), mode(held), sampleRate(rate), inputs(in), outputs(out)
    {
    }
    void runPiece(int32_t start, int32_t frames, const engine::HostTime& time) override
    {
        // Tested before `start` is added, because an offset from a null channel pointer is not a
        // valid address.
        if (inputs == nullptr || outputs == nullptr || inputs[0] == nullptr || inputs[1] == nullptr ||
            outputs[0] == nullptr || outputs[1] == nullptr) {
            run(time, inputs, outputs, frames); // an empty block, as without notes
            return;
        }
        // The scheduler counts frames from the start of the block, while the engine expects
        // pointers to the piece itself: a piece at start 64 reads from inputs[0] + 64 and writes
        // to outputs[0] + 64.
        const Sample* in[2] = {inputs[0] + start, inputs[1] + start};
        Sample* out[2] = {outputs[0] + start, outputs[1] + start};
        run(time, in, out, frames);
    }
    void run(const engine::HostTime& time, const Sample* const* in, Sample* const* out, int32_t frames)
    {
        if (mode != nullptr)
            engine.process<Sample>(*mode, time, sampleRate, in, out, frames);
        else
            engine.process<Sample>(time, sampleRate, in, out, frames);
    }
    // The store changes first, so a host that reads parameters from within the callback already
    // gets the new program's values.
    void selectProgram(int32_t frame, int32_t program) override
    {
        store.setProgram(program);
        host.programSelectedByMidi(frame);
    }

private:
    engine::GateEngine& engine;
    ProgramStore& store;
    EffectHost& host;
    const engine::HeldFloatingPointMode* mode;
    double sampleRate;
    const Sample* const* inputs;
    Sample* const* outputs;
};

} // namespace

// Takes a pending reset, then either gives the engine the whole block at once (notes off) or lets
// the scheduler divide it, with the pieces coming back through EnginePieces. The note mode is
// loaded once here, so a change made by another thread during the block waits for the next one.
template <typename Sample>
void EffectCore::processBlock(const engine::HeldFloatingPointMode* mode, const engine::HostTime& time,
                              double sampleRate, const Sample* const* inputs, Sample* const* outputs,
                              int32_t frames) noexcept
{
    const NoteMode notes = noteModeFromByte(noteMode.load(std::memory_order_acquire));
    // The relaxed load spares the costlier exchange in the usual case of no request. The exchange
    // clears the flag as it reads it, so several resumes before one block cause one reset. If
    // queuePatternEvent() took the request earlier, nothing is reset here between the queued
    // events and their block.
    if (patternResetWanted.load(std::memory_order_relaxed) &&
        patternResetWanted.exchange(false, std::memory_order_acq_rel))
        scheduler.reset();
    EnginePieces<Sample> pieces(engine, store, host, mode, sampleRate, inputs, outputs);
    if (notes == NoteMode::off) { // exactly as without the choice; a restart's offset ends
        // Resets on the first block after the notes went off and not on those that follow. A block
        // with notes on clears the flag again, and a new instance starts at rest.
        if (!schedulerAtRest) {
            scheduler.reset();
            schedulerAtRest = true;
        }
        pieces.run(time, inputs, outputs, frames);
        return;
    }
    schedulerAtRest = false;
    const Quantise quantise = quantiseFromByte(quantiseMode.load(std::memory_order_acquire));
    if (mode != nullptr) {
        scheduler.runBlock(time, sampleRate, frames, quantise, signature, pieces);
        return;
    }
    // The pattern's arithmetic and its program selections in the processing
    // mode too, as the engine's pieces are: one mode for the whole block.
    const engine::ScopedCallMode floatingPointMode;
    // Declared after the mode it refers to, and so destroyed before it; keep this order.
    const engine::HeldFloatingPointMode held(floatingPointMode);
    // `pieces` was built with a null mode and would call the engine overload that takes none, so
    // this path needs a sink that passes on `held`.
    EnginePieces<Sample> heldPieces(engine, store, host, &held, sampleRate, inputs, outputs);
    scheduler.runBlock(time, sampleRate, frames, quantise, signature, heldPieces);
}

void EffectCore::process(const engine::HostTime& time, double sampleRate, const float* const* inputs,
                         float* const* outputs, int32_t frames) noexcept
{
    processBlock<float>(nullptr, time, sampleRate, inputs, outputs, frames);
}

void EffectCore::process(const engine::HostTime& time, double sampleRate, const double* const* inputs,
                         double* const* outputs, int32_t frames) noexcept
{
    processBlock<double>(nullptr, time, sampleRate, inputs, outputs, frames);
}

void EffectCore::process(const engine::HeldFloatingPointMode& mode, const engine::HostTime& time, double sampleRate,
                         const float* const* inputs, float* const* outputs, int32_t frames) noexcept
{
    processBlock<float>(&mode, time, sampleRate, inputs, outputs, frames);
}

void EffectCore::process(const engine::HeldFloatingPointMode& mode, const engine::HostTime& time, double sampleRate,
                         const double* const* inputs, double* const* outputs, int32_t frames) noexcept
{
    processBlock<double>(&mode, time, sampleRate, inputs, outputs, frames);
}

void EffectCore::midiMessage(const uint8_t* bytes, int32_t size) noexcept
{
    // A change that comes back goes through setParameterAutomated(), so that the host hears of the
    // controller's move as well as the store.
    if (const std::optional<ParameterChange> change = learn.controlChange(bytes, size))
        setParameterAutomated(change->index, change->value);
}

void EffectCore::midiEvent(int32_t frame, const uint8_t* bytes, int32_t size) noexcept
{
    // A learned parameter changes at once, whatever the frame; `frame` reaches just the scheduler,
    // which holds the event for the coming process call.
    midiMessage(bytes, size);
    queuePatternEvent(frame, bytes, size);
}

void EffectCore::queuePatternEvent(int32_t frame, const uint8_t* bytes, int32_t size) noexcept
{
    if (patternResetWanted.load(std::memory_order_relaxed) &&
        patternResetWanted.exchange(false, std::memory_order_acq_rel)) // before the block's first event
        scheduler.reset();
    scheduler.queue(frame, bytes, size, noteModeFromByte(noteMode.load(std::memory_order_acquire)));
}

PatternChoice EffectCore::patternChoice() const noexcept
{
    return {noteModeFromByte(noteMode.load(std::memory_order_acquire)),
            quantiseFromByte(quantiseMode.load(std::memory_order_acquire))};
}

// Each half passes through the same conversion the readers use, so an out-of-range enum value is
// settled before it is stored. The halves are separate atomics: a reader on another thread may
// briefly pair the new note mode with the old quantise.
void EffectCore::setPatternChoice(PatternChoice choice) noexcept
{
    noteMode.store(static_cast<uint8_t>(noteModeFromByte(static_cast<uint8_t>(choice.notes))),
                   std::memory_order_release);
    quantiseMode.store(static_cast<uint8_t>(quantiseFromByte(static_cast<uint8_t>(choice.quantise))),
                       std::memory_order_release);
}

// --- Parameters

void EffectCore::setParameter(int32_t index, float value) noexcept { store.setParameter(index, value); }
float EffectCore::getParameter(int32_t index) const noexcept { return store.getParameter(index); }

// The store is updated before the host is told. The host gets the value as passed, not as stored:
// 1.2 is kept as 1.0 but reported as 1.2.
void EffectCore::setParameterAutomated(int32_t index, float value) noexcept
{
    setParameter(index, value);
    host.parameterAutomated(index, value);
}

// The text depends on Link as well as on the index, which is why StoreLink reports changed names
// whenever Link is set.
void EffectCore::getParameterName(int32_t index, char* text) const noexcept
{
    parameterNameText(index, store.linked(), text);
}

// A parameter without a label leaves the buffer untouched, just as a bad index does, so callers
// should put an empty string there first. The index is checked before the table is read.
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
// Not the sole way to a program change: the constructor and EnginePieces::selectProgram() call the
// store directly, so a step added here would miss both.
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
// The constructor's first read goes straight to `learn` and does not pass through here.
bool EffectCore::transferUserFile(UserFileTransfer direction) noexcept { return learn.transferUserFile(direction); }

} // namespace tessarel
