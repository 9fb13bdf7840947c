#pragma once
// One Tessarel instance as a VST3 plug-in: a single component that is also
// its own edit controller, over the effect core.
//
// Threads: lifecycle, state, parameter descriptions and texts, the
// controller's calls and the view on the user-interface thread (the one
// that called initialize); process on the audio thread. Debug and
// sanitizer builds stop at a call on the wrong thread.
//
// Parts: component_lifecycle.cpp (references, interfaces, buses, set-up),
// component_process.cpp, component_parameters.cpp (controller, MIDI
// mapping), component_units.cpp (program list), component_state.cpp.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "editor/edit_controller.h"
#include "params/parameter_ids.h"
#include "plugin/core/effect_core.h"
#include "plugin/core/effect_host.h"
#include "plugin/core/transport_anchor.h"
#include "plugin/vst3/editor_view.h"
#include "plugin/vst3/parameter_layout.h"
#include "plugin/vst3/vst3_abi.h"

namespace tessarel {
class TessarelEditor;
}

namespace tessarel::vst3 {

class Component final : public IComponent,
                        public IAudioProcessor,
                        public IEditController,
                        public IMidiMapping,
                        public IUnitInfo,
                        public IProcessContextRequirements,
                        public tessarel::EffectHost,
                        public tessarel::EditController,
                        public tessarel::ParameterObserver,
                        private ViewIdleHook {
public:
    Component();
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // --- FUnknown
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;

    // --- IPluginBase
    tresult initialize(FUnknown* context) override;
    tresult terminate() override;

    // --- IComponent
    tresult getControllerClassId(TUID& classId) override;
    tresult setIoMode(int32_t mode) override;
    int32_t getBusCount(MediaType type, BusDirection dir) override;
    tresult getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) override;
    tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) override;
    tresult setActive(TBool state) override;
    // The controller's setState and getState have the same signatures as
    // these: a single component's controller state is the component's, so
    // one load and one save serve both, and setComponentState as well. A
    // load is complete in itself: any order, any repetition, one result.
    tresult setState(IBStream* state) override;
    tresult getState(IBStream* state) override;

    // --- IAudioProcessor
    tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs,
                               int32_t numOuts) override;
    tresult getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr) override;
    tresult canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t getLatencySamples() override { return 0; }
    tresult setupProcessing(ProcessSetup& setup) override;
    tresult setProcessing(TBool state) override;
    tresult process(ProcessData& data) override;
    uint32_t getTailSamples() override { return 0; }

    // --- IProcessContextRequirements
    uint32_t getProcessContextRequirements() override;

    // --- IEditController
    tresult setComponentState(IBStream* state) override;
    int32_t getParameterCount() override { return kParameterCount; }
    tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) override;
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) override;
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue getParamNormalized(ParamID id) override;
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    tresult setComponentHandler(IComponentHandler* handler) override;
    IPlugView* createView(FIDString name) override;

    // --- IMidiMapping
    tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel, int16_t midiControllerNumber,
                                        ParamID& id) override;

    // --- IUnitInfo
    int32_t getUnitCount() override { return 1; }
    tresult getUnitInfo(int32_t unitIndex, UnitInfo& info) override;
    int32_t getProgramListCount() override { return 1; }
    tresult getProgramListInfo(int32_t listIndex, ProgramListInfo& info) override;
    tresult getProgramName(ProgramListID listId, int32_t programIndex, String128 name) override;
    tresult getProgramInfo(ProgramListID listId, int32_t programIndex, FIDString attributeId,
                           String128 attributeValue) override;
    tresult hasProgramPitchNames(ProgramListID listId, int32_t programIndex) override;
    tresult getProgramPitchName(ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                String128 name) override;
    UnitID getSelectedUnit() override { return kRootUnitId; }
    tresult selectUnit(UnitID unitId) override;
    tresult getUnitByBus(MediaType type, BusDirection dir, int32_t busIndex, int32_t channel,
                         UnitID& unitId) override;
    tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data) override;

    // The effect itself, for tests linked with the wrapper.
    EffectCore& effect() { return core_; }

private:
    // --- EffectHost: changes the effect made itself
    // A learned MIDI controller moved: only process() sends the effect MIDI,
    // so this runs on the audio thread with `output_` set.
    void parameterAutomated(int32_t index, float value) override;
    // Editor gestures (user-interface thread); also EditController's.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    void parameterNamesChanged() override;
    // A MIDI note selected a program: its values go out as output points.
    void programSelectedByMidi(int32_t frame) override;

    // --- EditController: the editor (user-interface thread)
    float getParameter(int32_t index) override;
    void setParameterAutomated(int32_t index, float value) override;
    void setParameter(int32_t index, float value) override;
    void setLearnTarget(int32_t index) override;
    void setLearnMode(bool on) override;
    void getProgramName(char* name) override;
    std::optional<PatternChoice> patternChoice() override { return core_.patternChoice(); }
    void setPatternChoice(PatternChoice choice) override { core_.setPatternChoice(choice); }

    // --- ParameterObserver: mirrors every accepted change into the editor
    void parameterChanged(int32_t index, float value) override;

    // --- Processing (component_process.cpp)
    void readTransport(const ProcessContext* context);
    void sendControllerMessages(IParameterChanges* changes);
    void noteProgramPoint(IParamValueQueue* queue);
    void applyPoint(ParamID id, ParamValue value);
    // The block's notes and mapped program changes in frames [begin, end)
    // to the core's pattern actions, before the core runs those frames.
    void queuePatternEvents(const ProcessData& data, int32_t begin, int32_t end);
    // `mode`: the floating-point mode process() holds; the core runs in it
    // without reading it again.
    template <typename Sample>
    void renderPiece(const engine::HeldFloatingPointMode& mode, const ProcessData& data, int32_t begin, int32_t end);
    void renderPiece(const engine::HeldFloatingPointMode& mode, const ProcessData& data, int32_t begin, int32_t end);

    // --- Host notifications (user-interface thread)
    // Tells the host now, or at its next call when one of ours to it or
    // its program change is under way.
    void restart(int32_t flags);
    // What the host could not be told inside its own call, and programs
    // asked for inside process(): done at the host's next call that is not
    // a program change, and at the open editor's idle.
    void catchUp();
    void viewIdle() override { catchUp(); }
    void reportPendingNames();
    void reportProgramNames(const char (*before)[kNameSize]);
    bool onUiThread() const;
    // Marks the calling thread as inside process() while it lives.
    struct ProcessScope {
        ProcessScope();
        ~ProcessScope();
        ProcessScope(const ProcessScope&) = delete;
        ProcessScope& operator=(const ProcessScope&) = delete;
    };
    void checkUiThread(const char* where) const;
    void checkAudioThread(const char* where);
    void leaveAudioThread();

    std::atomic<uint32_t> references_{1};
    bool initialised_ = false;
    std::thread::id uiThread_{};
    std::atomic<bool> inProcess_{false};
    IComponentHandler* handler_ = nullptr;
    IUnitHandler* unitHandler_ = nullptr;
    FUnknown* hostContext_ = nullptr;
    // UI thread: restart flags owed to the host (a program change must not
    // call back into a host that holds its own lock around it), and a call
    // to the host or the host's program change under way.
    int32_t restartsOwed_ = 0;
    bool tellingHost_ = false;
    bool inProgramChange_ = false;
    // Audio thread to UI thread: a program a point inside process() chose
    // (-1: none). The core loads programs on the UI thread only.
    std::atomic<int32_t> requestedProgram_{-1};

    // Declared before the core, whose constructor already reports a
    // change (Link).
    std::atomic<bool> namesPending_{false};
    bool hostKnowsLinked_ = false; // UI thread: Link as the host's titles show it

    EffectCore core_;
    float defaults_[kNumParams]{}; // program 0's values, for the parameter info

    // Set-up (UI thread while inactive) and the audio thread.
    double sampleRate_ = 44100.0;
    int32_t sampleSize_ = kSample32;
    bool active_ = false;
    std::atomic<bool> bypass_{false};
    std::array<std::atomic<float>, kProxyCount> proxyValues_{};

    // Audio thread.
    TransportAnchor transport_;  // the last transport the host gave
    bool timeGiven_ = false;     // this block came with a process context
    IParameterChanges* output_ = nullptr; // set while process() runs
    int32_t pieceStart_ = 0;              // the frame the core is processing from (audio thread)

    // The editor: made on the first view, it lives as long as the
    // component, so a change arriving on the audio thread never meets a
    // deleted editor.
    std::unique_ptr<TessarelEditor> editor_;
    std::atomic<TessarelEditor*> mirror_{nullptr};

    // Silence to read and a place to write for channels the host left out.
    static constexpr int32_t kScratchFrames = 256;
    float scratch32_[3][kScratchFrames]{};
    double scratch64_[3][kScratchFrames]{};
};

} // namespace tessarel::vst3
