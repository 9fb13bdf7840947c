#pragma once
// The effect itself, free of any plug-in format: the program store
// (parameters, programs, chunks), MIDI learn with its per-user file, and the
// gate engine, composed with the host. Each format's
// wrapper (plugin/vst, plugin/lv2, plugin/clap) owns one EffectCore and
// translates its host's calls into these.
//
// Threads: parameters from any thread; programs, names, chunks, learn mode
// and the user file on the user-interface (main) thread; process() and
// midiMessage() on the audio thread.
#include <atomic>
#include <cstdint>

#include "engine/gate_engine.h"
#include "engine/step_clock.h" // HostTime
#include "params/gate_program.h"
#include "params/midi_learn.h"
#include "params/parameter_ids.h"
#include "params/pattern_choice.h"
#include "params/program_store.h"
#include "params/working_copy.h"
#include "plugin/core/effect_host.h"
#include "plugin/core/pattern_scheduler.h"
#include "plugin/core/pattern_timing.h"

namespace tessarel {

class EffectCore {
public:
    // Reads the per-user controller file, loads the factory programs and
    // selects program 0.
    explicit EffectCore(EffectHost& host);
    ~EffectCore();
    EffectCore(const EffectCore&) = delete;
    EffectCore& operator=(const EffectCore&) = delete;

    // --- Processing
    // The host switched processing on at this rate (gains, Mix, Adjust start
    // from 0; the clock position is kept).
    void resume(double sampleRate) noexcept;
    // One block; inputs and outputs may be the same memory. `sampleRate` is
    // the host's current rate. All it computes runs in the processing mode
    // of engine/floating_point_guard.h. Audio thread.
    void process(const engine::HostTime& time, double sampleRate, const float* const* inputs,
                 float* const* outputs, int32_t frames) noexcept;
    void process(const engine::HostTime& time, double sampleRate, const double* const* inputs,
                 double* const* outputs, int32_t frames) noexcept;
    // The same, in the floating-point mode the caller holds.
    void process(const engine::HeldFloatingPointMode& mode, const engine::HostTime& time, double sampleRate,
                 const float* const* inputs, float* const* outputs, int32_t frames) noexcept;
    void process(const engine::HeldFloatingPointMode& mode, const engine::HostTime& time, double sampleRate,
                 const double* const* inputs, double* const* outputs, int32_t frames) noexcept;
    // One short MIDI message (status byte first): control changes drive MIDI
    // learn and learned parameters. Audio thread.
    void midiMessage(const uint8_t* bytes, int32_t size) noexcept;
    // One MIDI message at a frame of the coming block (the next process
    // call): midiMessage, and, when the pattern choice gives notes and
    // program changes a meaning, a pattern action. Audio thread.
    void midiEvent(int32_t frame, const uint8_t* bytes, int32_t size) noexcept;
    // The pattern action alone, for formats that hand controllers to
    // midiMessage at another time.
    void queuePatternEvent(int32_t frame, const uint8_t* bytes, int32_t size) noexcept;
    // The host's time signature for the coming blocks, where bars are
    // counted (4/4 until told; a signature out of range counts as 4/4).
    // (Inline: formats that deliver transport as events set it every block.)
    void setTimeSignature(TimeSignature newSignature) noexcept { signature = newSignature; }

    // --- The MIDI pattern choice (any thread; the audio thread takes it at
    // the next block). New instances start from the per-user default.
    PatternChoice patternChoice() const noexcept;
    void setPatternChoice(PatternChoice choice) noexcept;

    // --- Parameters (normalised 0..1; out of range is clamped, NaN reads as 0)
    void setParameter(int32_t index, float value) noexcept;
    float getParameter(int32_t index) const noexcept;
    // setParameter, then EffectHost::parameterAutomated with the caller's value.
    void setParameterAutomated(int32_t index, float value) noexcept;
    // An edit gesture on one parameter, passed to the host (user-interface thread).
    void beginEdit(int32_t index) noexcept { host.beginEdit(index); }
    void endEdit(int32_t index) noexcept { host.endEdit(index); }
    // Texts as the host shows them, at most 8 characters and a terminator;
    // an index out of range leaves the buffer alone.
    void getParameterName(int32_t index, char* text) const noexcept;
    void getParameterLabel(int32_t index, char* label) const noexcept;
    void getParameterDisplay(int32_t index, char* text) const noexcept;

    // --- Programs
    int32_t getProgram() const noexcept;
    void setProgram(int32_t program) noexcept; // out of range: ignored
    // How often a program was selected or a state loaded; any thread.
    uint32_t programLoads() const noexcept { return store.programLoads(); }
    void setProgramName(const char* name) noexcept;
    void getProgramName(char* name) const noexcept;                    // 25 bytes
    bool getProgramNameIndexed(int32_t index, char* name) const noexcept; // 25 bytes

    // --- State: the raw chunks (bank 2880 bytes, program 48 bytes). getChunk
    // hands out the effect's own memory; setChunk answers the size taken, or
    // 0 for a refused chunk (the instance then is unchanged).
    int32_t getChunk(void** data, bool isPreset) noexcept;
    int32_t setChunk(const void* data, int32_t byteSize, bool isPreset) noexcept;
    const ProgramBank& programBank() const noexcept;

    // --- MIDI learn (user-interface thread, but for the audio thread's binding)
    bool learnMode() const noexcept;
    void setLearnMode(bool on) noexcept; // switching off writes the per-user file
    int32_t learnTarget() const noexcept; // -1: none armed
    void setLearnTarget(int32_t index) noexcept;
    int8_t learnMapEntry(int controller) const noexcept;
    using UserFileTransfer = tessarel::UserFileTransfer;
    bool transferUserFile(UserFileTransfer direction) noexcept;

    // --- The editor's mirror of the parameters (null: none); the observer
    // (params/program_store.h) stores values only
    void setParameterObserver(ParameterObserver* observer) noexcept;

    // --- Read access for tests and tools
    const engine::GateEngine& gateEngine() const noexcept { return engine; }
    const WorkingCopy& workingCopy() const noexcept { return store.workingCopy(); }

private:
    // `mode`: the mode the caller holds, or null.
    template <typename Sample>
    void processBlock(const engine::HeldFloatingPointMode* mode, const engine::HostTime& time, double sampleRate,
                      const Sample* const* inputs, Sample* const* outputs, int32_t frames) noexcept;

    // The store's accepted changes: Link renames the steps, the editor
    // mirrors every value.
    class StoreLink final : public ParameterObserver {
    public:
        explicit StoreLink(EffectCore& owner) : core(owner) {}
        void parameterChanged(int32_t index, float value) override;

    private:
        EffectCore& core;
    };

    EffectHost& host;
    std::atomic<ParameterObserver*> observer{nullptr};
    engine::GateEngine engine;
    StoreLink storeLink{*this};
    ProgramStore store{engine, &storeLink};
    MidiLearn learn;

    std::atomic<uint8_t> noteMode{0};
    std::atomic<uint8_t> quantiseMode{static_cast<uint8_t>(Quantise::bar)};
    std::atomic<bool> patternResetWanted{false}; // set by resume, taken by the audio thread
    TimeSignature signature;                     // audio thread
    PatternScheduler scheduler;                  // audio thread
    bool schedulerAtRest = true;                 // reset since the choice went off (audio thread)
};

} // namespace tessarel
