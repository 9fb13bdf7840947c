#pragma once
// One Tessarel instance as a CLAP plug-in: the effect core behind the CLAP
// plugin record and its extensions. The C entry points that hosts call are
// in clap_plugin_record.cpp; each forwards to one member here.
//
// Threads, as CLAP assigns them: lifecycle, parameter info and texts,
// state, presets and the GUI on the main thread; process, start/stop
// processing and reset on the audio thread; params flush on the audio
// thread while active, else on the main thread.
#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>

#include "editor/edit_controller.h"
#include "params/parameter_ids.h"
#include "plugin/clap/automation_queue.h"
#include "plugin/clap/clap_extensions.h"
#include "plugin/core/effect_core.h"
#include "plugin/core/effect_host.h"
#include "plugin/core/transport_anchor.h"

namespace tessarel {
class TessarelEditor;
}

namespace tessarel::clap {

class ClapTessarel final : public EffectHost, public EditController, public ParameterObserver {
public:
    explicit ClapTessarel(const clap::Host* host);
    ~ClapTessarel() override;
    ClapTessarel(const ClapTessarel&) = delete;
    ClapTessarel& operator=(const ClapTessarel&) = delete;

    const clap::Plugin* plugin() const { return &plugin_; }

    // --- Lifecycle (main thread)
    bool init();
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    void onMainThread();

    // --- Audio thread
    bool startProcessing();
    void stopProcessing();
    void reset();
    int32_t process(const clap::Process& process);

    // --- Parameters
    uint32_t paramCount() const { return kNumParams; }
    bool paramInfo(uint32_t paramIndex, clap::ParamInfo& info) const;
    bool paramValue(clap::Id id, double& value) const;
    bool valueToText(clap::Id id, double value, char* buffer, uint32_t capacity) const;
    bool textToValue(clap::Id id, const char* text, double& value) const;
    void flush(const clap::InputEvents* in, const clap::OutputEvents* out);

    // --- State (main thread)
    bool saveState(const clap::OutputStream& stream);
    bool loadState(const clap::InputStream& stream);

    // --- Presets (main thread)
    bool loadPreset(uint32_t locationKind, const char* location, const char* loadKey);

    // --- GUI (main thread)
    bool guiApiSupported(const char* api, bool isFloating) const;
    void guiResizeHints(clap::GuiResizeHints& hints);
    bool guiCreate(const char* api, bool isFloating);
    void guiDestroy();
    bool guiSetScale(double scale);
    bool guiGetSize(uint32_t& width, uint32_t& height) const;
    bool guiSetSize(uint32_t width, uint32_t height) const;
    bool guiSetParent(const clap::Window& window);
    bool guiShow();
    bool guiHide();
    void onTimer(clap::Id timerId);
    void onFd(int fd, uint32_t flags);

    // The effect itself, for tests linked with the wrapper.
    EffectCore& effect() { return core_; }

private:
    // --- EffectHost: changes the effect made itself
    // A learned MIDI controller moved: called inside midiMessage(), which
    // only process() calls, so on the audio thread with `out_` set.
    void parameterAutomated(int32_t index, float value) override;
    // Editor gestures (main thread); also EditController's.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    void parameterNamesChanged() override;
    void programSelectedByMidi(int32_t frame) override;

    // --- EditController: the editor (main thread)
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

    // --- Processing (clap_process.cpp)
    void anchorTransport(const clap::EventTransport& transport);
    void applyParamEvent(const clap::EventHeader& event);
    void applyMidiEvents(const clap::InputEvents* in, uint32_t count);
    // The host's first two channels of one block, in its precision.
    template <typename Sample>
    struct BlockChannels;
    template <typename Sample>
    static BlockChannels<Sample> channelsOfBlock(const clap::Process& process);
    template <typename Sample>
    void renderBlock(const clap::Process& process);
    // The events in order, the pieces between them; answers the frame reached.
    template <typename Sample>
    uint32_t renderEvents(const engine::HeldFloatingPointMode& mode, const BlockChannels<Sample>& channels,
                          const clap::InputEvents& in, uint32_t count, uint32_t frames);
    // `mode`: the floating-point mode this call holds, or null (the core
    // sets it up for each piece).
    template <typename Sample>
    void renderPiece(const engine::HeldFloatingPointMode* mode, const BlockChannels<Sample>& channels, uint32_t begin,
                     uint32_t end);
    // Whether editor edits wait to be sent; clears the flush request first,
    // so that an edit queued from then on asks for one again.
    bool automationWaiting();
    void sendQueuedAutomation(const clap::OutputEvents* out);
    void pushValue(const clap::OutputEvents* out, int32_t index, float normalised, uint32_t time = 0);
    void pushGesture(const clap::OutputEvents* out, int32_t index, bool begin);

    // --- Talking to the host
    void queueAutomation(const AutomationRecord& record);
    void requestMainThreadCallback();
    void checkMainThread(const char* where) const;
    void checkAudioThread(const char* where) const;
    bool guiCanBePumped() const;
    bool startGuiPump(); // false: nothing the host offers can pump the window
    void stopGuiPump();

    clap::Plugin plugin_{};
    const clap::Host* host_;
    const clap::HostParams* hostParams_ = nullptr;
    const clap::HostState* hostState_ = nullptr;
    const clap::HostGui* hostGui_ = nullptr;
    const clap::HostTimerSupport* hostTimers_ = nullptr;
    const clap::HostPosixFdSupport* hostFds_ = nullptr;
    const clap::HostThreadCheck* hostThreadCheck_ = nullptr;
    const clap::HostPresetLoad* hostPresetLoad_ = nullptr;

    // The flags below are declared before the core, whose constructor
    // already reports a change (Link).
    // Main thread to audio thread: editor edits for the host.
    AutomationQueue automation_;
    std::atomic<bool> flushRequested_{false};
    std::atomic<bool> automationLost_{false};
    // Any thread to the main thread.
    std::atomic<bool> namesChanged_{false};
    std::atomic<bool> callbackRequested_{false};
    std::atomic<bool> redrawWanted_{false};
    std::atomic<bool> windowOpen_{false}; // the editor's window is up (main thread writes)

    bool initialised_ = false;

    EffectCore core_;
    float defaults_[kNumParams]{}; // program 0's values, for the parameter info

    // Audio thread (process, reset, and flush while active).
    double sampleRate_ = 44100.0;
    TransportAnchor transport_;
    const clap::OutputEvents* out_ = nullptr; // set while process() runs
    uint32_t pieceStart_ = 0;                 // the frame of the block the core is processing (audio thread)
    std::bitset<kNumParams> midiGestures_;    // parameters a learned controller moved this block
    bool active_ = false;

    // GUI (main thread; `mirror_` also read by whichever thread changes a
    // parameter). The editor object lives as long as the instance, so that
    // a change arriving on the audio thread never meets a deleted editor.
    std::shared_ptr<void> resizer_; // asks the host before the editor's window changes size
    std::unique_ptr<TessarelEditor> editor_;
    std::atomic<TessarelEditor*> mirror_{nullptr};
    bool hostKnowsLinked_ = false; // main thread: Link as the host's names show it
    bool guiCreated_ = false;
    double guiScale_ = 0.0; // 0: the host never called set_scale, the desktop decides
    clap::Id timerId_ = clap::kInvalidId;
    int watchedFd_ = -1;
};

} // namespace tessarel::clap
