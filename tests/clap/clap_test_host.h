#pragma once
// A small CLAP host for tests, on our own ABI declaration: it loads the
// built Tessarel.clap, finds clap_entry, creates the plug-in through the
// factory and drives it as hosts do, with main-thread calls on the thread
// that made the host and audio-thread calls (process, start/stop, reset)
// on an audio thread of its own. It offers params, state, gui,
// timer-support, thread-check and preset-load, and records what the
// plug-in asks of it.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugin/clap/clap_extensions.h"
#include "plugin/clap/clap_preset_discovery.h"

namespace tessarel::testing {

// Runs functions on one thread of its own, one at a time, and waits for them.
class AudioThread {
public:
    AudioThread();
    ~AudioThread();
    void run(const std::function<void()>& work);
    std::thread::id id() const { return thread_.get_id(); }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> work_;
    bool busy_ = false;
    bool quit_ = false;
    std::thread thread_;
};

// The input events of one block, in the order added.
class EventList {
public:
    void paramValue(uint32_t time, uint32_t id, double value);
    void transport(uint32_t time, double quarters, double bpm, bool playing);
    void transport(uint32_t time, const clap::EventTransport& event);
    void midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
    // Any event, as bytes (its header's size says how many).
    void raw(const clap::EventHeader& header, std::size_t size);
    void clear() { events_.clear(); }
    const clap::InputEvents* list() const { return &list_; }

private:
    static uint32_t size(const clap::InputEvents* list);
    static const clap::EventHeader* get(const clap::InputEvents* list, uint32_t index);
    // 8-byte aligned storage for each event.
    std::vector<std::vector<uint64_t>> events_;
    clap::InputEvents list_{this, size, get};
};

// An output event as the plug-in pushed it.
struct OutputEvent {
    uint16_t type;
    uint32_t time;
    uint32_t paramId;
    double value; // value events
};

// A transport at frame 0 of a block.
clap::EventTransport makeTransport(double quarters, double bpm, bool playing);

class ClapTestHost {
public:
    struct Options {
        bool timers = true;
        bool fds = false;
        bool threadCheck = true;
        bool params = true;
        bool state = true;
        bool presetLoad = true;
    };

    explicit ClapTestHost(const std::string& path = defaultPluginPath());
    ClapTestHost(const Options& options, const std::string& path = defaultPluginPath());
    // The plug-in linked into the test program (its clap_entry), not loaded.
    ClapTestHost(const Options& options, const clap::PluginEntry* linkedEntry);
    ~ClapTestHost(); // deactivates, destroys the plug-in, deinit, unloads
    ClapTestHost(const ClapTestHost&) = delete;
    ClapTestHost& operator=(const ClapTestHost&) = delete;

    static std::string defaultPluginPath();

    bool loaded() const { return plugin_ != nullptr; }
    const std::string& failure() const { return failure_; }
    const clap::PluginEntry* entry() const { return entry_; }
    const clap::Plugin* plugin() const { return plugin_; }
    const clap::Host* host() const { return &host_; }
    template <typename Extension>
    const Extension* extension(const char* id) const
    {
        return static_cast<const Extension*>(plugin_->getExtension(plugin_, id));
    }

    // --- Processing: activate on the main thread, start_processing on the
    // audio thread; process() on the audio thread.
    bool activate(double sampleRate = 44100.0, uint32_t maxFrames = 4096);
    void deactivate();
    void reset();
    // Stereo float or double buffers; `events` may be null, `transport` is
    // the block's transport (null: none).
    int32_t process(float* const* in, float* const* out, uint32_t frames, const EventList* events = nullptr,
                    const clap::EventTransport* transport = nullptr);
    int32_t process(double* const* in, double* const* out, uint32_t frames, const EventList* events = nullptr,
                    const clap::EventTransport* transport = nullptr);
    // params.flush on the main thread (inactive) or the audio thread (active).
    void flush(const EventList* events = nullptr);
    // Output events since the last call.
    std::vector<OutputEvent> takeOutput();

    // --- Parameters
    double value(uint32_t id) const;
    std::string valueText(uint32_t id, double value) const;
    clap::ParamInfo info(uint32_t index) const;

    // --- State, moved in pieces of `piece` bytes at most.
    std::vector<uint8_t> saveState(std::size_t piece = 4096) const;
    bool loadState(const std::vector<uint8_t>& bytes, std::size_t piece = 4096) const;

    // --- Main-thread services
    // Serves a pending request_callback (on_main_thread); true if there was one.
    bool serveCallback();
    // Fires every registered timer once.
    void fireTimers();

    // What the plug-in asked for.
    std::vector<uint32_t> rescans;
    int flushRequests = 0;
    int dirtyMarks = 0;
    int processRequests = 0;
    std::vector<std::string> presetsLoaded;
    std::vector<std::string> presetErrors;
    std::vector<uint32_t> timers; // registered timer ids
    std::vector<int> fds;         // registered descriptors
    uint32_t lastTimerPeriod = 0;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests; // gui.request_resize, all granted

    // Process on an audio thread whose floating-point exceptions are
    // unmasked (a strict host), noting the mode before and after each call.
    bool strictFloatingPoint = false;
    unsigned modeBeforeProcess = 0, modeAfterProcess = 0;

    AudioThread& audioThread() { return audio_; }
    bool activated() const { return active_; }

private:
    void setUpHost();
    void start(const clap::PluginEntry* entry, const std::string& path);
    static const void* getExtension(const clap::Host* host, const char* id);
    static ClapTestHost& self(const clap::Host* host);
    template <typename Sample>
    int32_t processBlock(Sample* const* in, Sample* const* out, uint32_t frames, const EventList* events,
                         const clap::EventTransport* transport);
    static bool pushOutput(const clap::OutputEvents* list, const clap::EventHeader* event);

    Options options_;
    std::string failure_;
    void* library_ = nullptr;
    const clap::PluginEntry* entry_ = nullptr;
    const clap::Plugin* plugin_ = nullptr;
    clap::Host host_{};
    std::thread::id mainThread_;
    AudioThread audio_;
    bool active_ = false;
    std::mutex outputMutex_;
    std::vector<OutputEvent> output_;
    clap::OutputEvents outputList_{this, pushOutput};
    bool callbackRequested_ = false;
    std::mutex callbackMutex_;
    uint32_t nextTimer_ = 1;
    int64_t steadyTime_ = 0;

    clap::HostParams hostParams_{};
    clap::HostState hostState_{};
    clap::HostTimerSupport hostTimers_{};
    clap::HostPosixFdSupport hostFds_{};
    clap::HostThreadCheck hostThreadCheck_{};
    clap::HostPresetLoad hostPresetLoad_{};
    clap::HostGui hostGui_{};
};

} // namespace tessarel::testing
