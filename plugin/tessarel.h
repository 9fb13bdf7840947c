#pragma once
// The VST 2.4 effect: the effect core behind the VST 2.4 effect classes. It
// passes the host's calls to the core, tells the host of the core's own
// changes (automation, edit gestures), and edits the core in its editor.
#include <cstdint>

#include "plugin/in_process/core_edit_controller.h"
#include "plugin/core/effect_core.h"
#include "plugin/core/product_identity.h"
#include "plugin/vst/audio_effect.h"
#include "tessarel/version.h"

namespace tessarel::vst2 {

constexpr int32_t kUniqueId = fourCharCode("Tsrl");
constexpr int32_t kVendorVersion = TESSAREL_VENDOR_VERSION;
constexpr const char* kEffectName = kProductName;

class Tessarel : public AudioEffectX {
public:
    explicit Tessarel(audioMasterCallback audioMaster);
    ~Tessarel() override;

    // Host thread that switches processing on.
    void resume() override;
    // Audio thread.
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) override;
    int32_t processEvents(VstEvents* events) override;

    // Any thread (host automation, the editor, learned MIDI controllers).
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;

    // User-interface thread: programs, texts, chunks, identity.
    int32_t getProgram() override;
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
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    int32_t canDo(char* text) override;
    int32_t getPlugCategory() override;

    // The effect core, for the editor, tests and tools.
    EffectCore& effectCore() { return core; }
    const EffectCore& effectCore() const { return core; }
    const ProgramBank& programBank() const { return core.programBank(); }
    engine::EngineView engineView() const { return core.gateEngine().view(); }

    // MIDI learn, as the editor drives it (user-interface thread).
    int32_t getLearnMode() const { return core.learnMode() ? 1 : 0; }
    int32_t getLearnTarget() const { return core.learnTarget(); }
    void setLearnTarget(int32_t index) { core.setLearnTarget(index); }
    // The learn-mode switch: on above 0.5; switching off writes the user file.
    void setLearnMode(float buttonValue) { core.setLearnMode(buttonValue > 0.5f); }
    // 0 reads the per-user controller file, 1 writes it; 1 on success, else 0.
    int32_t transferUserFile(int32_t direction);
    int8_t learnMapEntry(int controller) const { return core.learnMapEntry(controller); }

private:
    // The core's own changes, told to the VST 2.4 host.
    class HostLink final : public EffectHost {
    public:
        explicit HostLink(Tessarel& owner) : effect(owner) {}
        void parameterAutomated(int32_t index, float value) override;
        void beginEdit(int32_t index) override { effect.AudioEffectX::beginEdit(index); }
        void endEdit(int32_t index) override { effect.AudioEffectX::endEdit(index); }
        void programSelectedByMidi(int32_t) override { effect.programSelectedInBlock = true; }

    private:
        Tessarel& effect;
    };

    // The core's accepted changes, mirrored in the editor's controls.
    class EditorLink final : public ParameterObserver {
    public:
        explicit EditorLink(Tessarel& owner) : effect(owner) {}
        void parameterChanged(int32_t index, float value) override;

    private:
        Tessarel& effect;
    };

    // The block's host time, with the time signature when bars are counted.
    engine::HostTime blockTime();
    // After a block: the host re-reads the program a MIDI note selected.
    void reportMidiSelection();

    bool programSelectedInBlock = false; // audio thread
    HostLink hostLink{*this};
    EffectCore core{hostLink};
    EditorLink editorLink{*this};
    CoreEditController editController{core};
};

} // namespace tessarel::vst2
