#pragma once
// The effect: identity, parameters and programs, MIDI learn and the gate
// engine, behind the VST 2.4 effect classes.
#include <atomic>
#include <cstdint>

#include "engine/gate_engine.h"
#include "engine/gate_params.h"
#include "params/gate_program.h"
#include "params/midi_learn_map.h"
#include "params/parameter_ids.h"
#include "plugin/vst/audio_effect.h"
#include "tessarel/version.h"

namespace tessarel {

constexpr int32_t kUniqueId = fourCharCode("Tsrl");
constexpr int32_t kVendorVersion = TESSAREL_VENDOR_VERSION;
constexpr const char* kEffectName = "Tessarel";
constexpr const char* kVendorName = "Velmora Audio";

class Tessarel : public AudioEffectX {
public:
    explicit Tessarel(audioMasterCallback audioMaster);
    ~Tessarel() override;

    // Host thread that loaded the plug-in: the switch-on of processing.
    void resume() override;
    // Audio thread.
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) override;

    // Any thread (host automation, the editor, learned MIDI controllers).
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;

    // User-interface thread.
    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool getInputProperties(int32_t index, VstPinProperties* properties) override;
    bool getOutputProperties(int32_t index, VstPinProperties* properties) override;
    // Audio thread.
    int32_t processEvents(VstEvents* events) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    int32_t canDo(char* text) override;
    int32_t getPlugCategory() override;

    // MIDI learn, driven by the editor on the user-interface thread.
    int32_t getLearnMode() const { return learnMode.load(std::memory_order_relaxed); }
    int32_t getLearnTarget() const { return learnTarget.load(std::memory_order_relaxed); }
    void setLearnTarget(int32_t index) { learnTarget.store(index, std::memory_order_relaxed); }
    // The learn-mode switch: on above 0.5; switching off writes the user file.
    void setLearnMode(float buttonValue);
    // 0 reads the per-user controller file, 1 writes it; 1 on success, else 0.
    int32_t transferUserFile(int32_t direction);

    // Read access for tests and the editor.
    const engine::GateParams& gateParams() const { return gate; }
    const ProgramBank& programBank() const { return bank; }
    int8_t learnMapEntry(int controller) const;

private:
    GateProgram& currentRecord();
    void applyCurrentProgram();

    // Working copy of the current program and its derived engine values.
    engine::GateParams gate;
    // Step clock and gain stage.
    engine::GateEngine engine;
    // MIDI learn.
    std::atomic<int32_t> learnTarget{-1};
    std::atomic<int32_t> learnMode{0};
    MidiLearnMap midiLearnMap;
    unsigned char preservedBlock[kPreservedBlockSize]{};
    // The 60 programs, one contiguous block: it is handed to hosts as the
    // bank chunk.
    ProgramBank bank{};
};

} // namespace tessarel
