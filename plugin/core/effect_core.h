#pragma once
// The effect itself, free of any plug-in format: parameters and programs,
// chunks, MIDI learn and its per-user file, and the gate engine. Each format's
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
#include "params/midi_learn_map.h"
#include "params/parameter_ids.h"
#include "params/working_copy.h"
#include "plugin/core/effect_host.h"

namespace tessarel {

// Told of every accepted parameter change (value already 0..1), on the thread
// that made it; stores values only (the editor).
class ParameterObserver {
public:
    virtual ~ParameterObserver() = default;
    virtual void parameterChanged(int32_t index, float value) = 0;
};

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
    void resume(double sampleRate);
    // One block; inputs and outputs may be the same memory. `sampleRate` is
    // the host's current rate. Audio thread.
    void process(const engine::HostTime& time, double sampleRate, const float* const* inputs,
                 float* const* outputs, int32_t frames);
    void process(const engine::HostTime& time, double sampleRate, const double* const* inputs,
                 double* const* outputs, int32_t frames);
    // The same, in the floating-point mode the caller holds.
    template <typename Sample>
    void process(const engine::HeldFloatingPointMode& mode, const engine::HostTime& time, double sampleRate,
                 const Sample* const* inputs, Sample* const* outputs, int32_t frames)
    {
        engine.process<Sample>(mode, time, sampleRate, inputs, outputs, frames);
    }
    // One short MIDI message (status byte first): control changes drive MIDI
    // learn and learned parameters. Audio thread.
    void midiMessage(const uint8_t* bytes, int32_t size);

    // --- Parameters (normalised 0..1; out of range is clamped, NaN reads as 0)
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const;
    // setParameter, then EffectHost::parameterAutomated with the caller's value.
    void setParameterAutomated(int32_t index, float value);
    // An edit gesture on one parameter, passed to the host (user-interface thread).
    void beginEdit(int32_t index) { host.beginEdit(index); }
    void endEdit(int32_t index) { host.endEdit(index); }
    // Texts as the host shows them, at most 8 characters and a terminator;
    // an index out of range leaves the buffer alone.
    void getParameterName(int32_t index, char* text) const;
    void getParameterLabel(int32_t index, char* label) const;
    void getParameterDisplay(int32_t index, char* text) const;

    // --- Programs
    int32_t getProgram() const;
    void setProgram(int32_t program); // out of range: ignored
    void setProgramName(const char* name);
    void getProgramName(char* name) const;                    // 25 bytes
    bool getProgramNameIndexed(int32_t index, char* name) const; // 25 bytes

    // --- State: the raw chunks (bank 2880 bytes, program 48 bytes). getChunk
    // hands out the effect's own memory; setChunk answers the size taken, or
    // 0 for a refused chunk (the instance then is unchanged).
    int32_t getChunk(void** data, bool isPreset);
    int32_t setChunk(const void* data, int32_t byteSize, bool isPreset);
    const ProgramBank& programBank() const;

    // --- MIDI learn (user-interface thread, but for the audio thread's binding)
    bool learnMode() const;
    void setLearnMode(bool on); // switching off writes the per-user file
    int32_t learnTarget() const; // -1: none armed
    void setLearnTarget(int32_t index);
    int8_t learnMapEntry(int controller) const;
    enum class UserFileTransfer { read, write };
    bool transferUserFile(UserFileTransfer direction);

    // --- The editor's mirror of the parameters (null: none)
    void setParameterObserver(ParameterObserver* observer);

    // --- Read access for tests and tools
    const engine::GateEngine& gateEngine() const { return engine; }
    const WorkingCopy& workingCopy() const { return working; }

private:
    GateProgram& currentRecord();
    const GateProgram& currentRecord() const;
    // Every parameter from the current record, as a host would set them.
    void applyCurrentProgram();
    // After a change of the working copy: the current record and the
    // engine's inputs follow it (see parameter_map.cpp).
    void mirrorToRecord(int32_t index);
    static unsigned recordBitsOf(int32_t index);
    void mirrorToEngine(int32_t index);

    EffectHost& host;
    std::atomic<ParameterObserver*> observer{nullptr};
    // The current program's values as the engine plays them.
    WorkingCopy working;
    engine::GateEngine engine;
    std::atomic<int32_t> currentProgram{0};
    // MIDI learn.
    std::atomic<int32_t> armedTarget{-1};
    std::atomic<bool> learning{false};
    MidiLearnMap midiLearnMap;
    unsigned char preservedBlock[kPreservedBlockSize]{};
    // The 60 programs, one contiguous block: it is handed to hosts as the
    // bank chunk.
    ProgramBank bank{};
};

} // namespace tessarel
