/*
 * Loads a CLAP plug-in from a module or a linked entry and drives it as a host would, with a
 * worker thread in the role of the audio thread. The constructors fill the host's callback tables,
 * then start() goes from entry to factory to an initialised plug-in, leaving a message in failure_
 * if a stage fails. activate() has to succeed before process(), which hands its call to the worker
 * and waits, so the plug-in sees two threads whose calls don't overlap. Callbacks record what the
 * plug-in asked for in lists and counters that a test can read.
 */
#include "tests/clap/clap_test_host.h"

#include "tests/support/unmasked_exceptions.h"

#include <cmath>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tessarel::testing {

namespace {

#if defined(_WIN32)
void* loadModule(const std::string& path)
{
    // Under Wine the build's Unix path lies on the current drive.
    std::string p = path;
    // A path such as /build/x.clap becomes \build\x.clap, which Windows resolves from the root of
    // the current drive.
    for (char& c : p)
        c = c == '/' ? '\\' : c;
    return reinterpret_cast<void*>(LoadLibraryA(p.c_str()));
}
void* moduleSymbol(void* module, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
void unloadModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }
std::string moduleError() { return "LoadLibrary error " + std::to_string(GetLastError()); }
#else
// RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not at the first
// call into the plug-in.
void* loadModule(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }
void* moduleSymbol(void* module, const char* name) { return dlsym(module, name); }
void unloadModule(void* module) { dlclose(module); }
std::string moduleError()
{
    // dlerror() gives null when no error is pending, and a std::string can't be built from null.
    // Reading the error also clears it, so this has to be called once, straight after the failed
    // load.
    const char* e = dlerror();
    return e != nullptr ? e : "dlopen failed";
}
#endif

// Read position of loadState(): at moves through bytes by at most piece per call.
struct Reader {
    const std::vector<uint8_t>* bytes;
    std::size_t at;
    std::size_t piece;
};

struct Writer {
    std::vector<uint8_t>* bytes;
    std::size_t piece;
};

} // namespace

// --- AudioThread ----------------------------------------------------------------

AudioThread::AudioThread()
    : thread_([this] {
          // The mutex is released only while waiting, so work runs with it locked. Work must not
          // call run() itself, as it would lock a mutex its own thread already holds.
          std::unique_lock<std::mutex> lock(mutex_);
          for (;;) {
              // If quit_ and work_ are both set, the work is done first and the next wait returns
              // at once to end the loop.
              wake_.wait(lock, [this] { return quit_ || work_ != nullptr; });
              if (work_ == nullptr)
                  return;
              work_();
              work_ = nullptr;
              busy_ = false;
              // One condition variable serves both directions: here it wakes run(), which waits
              // for busy_ to drop.
              wake_.notify_all();
          }
      })
{
}

AudioThread::~AudioThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    // The worker needs the mutex to leave its wait, so the lock is given up before the join.
    wake_.notify_all();
    thread_.join();
}

// Blocks until the worker has finished, so the lambdas passed in may capture the caller's locals
// by reference and their results can be read on return. There is a single work_ slot, hence one
// caller at a time.
void AudioThread::run(const std::function<void()>& work)
{
    std::unique_lock<std::mutex> lock(mutex_);
    work_ = work;
    busy_ = true;
    wake_.notify_all();
    wake_.wait(lock, [this] { return !busy_; });
}

// --- EventList ----------------------------------------------------------------

void EventList::raw(const clap::EventHeader& header, std::size_t size)
{
    // Storage in 64-bit words gives each event the alignment its doubles need. The size is rounded
    // up with a word to spare: 61 bytes take (61 + 7) / 8 + 1 = 9 words.
    std::vector<uint64_t> storage((size + 7) / 8 + 1, 0);
    // The copy starts at the header but spans the whole event, so header has to be the first
    // member of an object at least size bytes long.
    std::memcpy(storage.data(), &header, size);
    events_.push_back(std::move(storage));
}

void EventList::paramValue(uint32_t time, uint32_t id, double value)
{
    clap::EventParamValue e{};
    e.header = {sizeof e, time, clap::kCoreEventSpaceId, clap::kEventParamValue, 0};
    e.paramId = id;
    // In CLAP, -1 for note, port, channel and key is a wildcard: the value is for the parameter as
    // a whole, not for one voice.
    e.noteId = -1;
    e.portIndex = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    raw(e.header, sizeof e);
}

clap::EventTransport makeTransport(double quarters, double bpm, bool playing)
{
    clap::EventTransport e{};
    e.header = {sizeof e, 0, clap::kCoreEventSpaceId, clap::kEventTransport, 0};
    // The seconds timeline and the loop are not flagged, so the plug-in has no reason to read
    // their fields, which stay zero.
    e.flags = clap::kTransportHasTempo | clap::kTransportHasBeatsTimeline | clap::kTransportHasTimeSignature |
              (playing ? clap::kTransportIsPlaying : 0u);
    // The position is fixed-point; rounding keeps a product just under a whole step from being cut
    // to the step below.
    e.songPosBeats = static_cast<clap::BeatTime>(std::llround(quarters * clap::kBeatTimeFactor));
    e.tempo = bpm;
    e.tsigNum = 4;
    e.tsigDenom = 4;
    return e;
}

void EventList::transport(uint32_t time, double quarters, double bpm, bool playing)
{
    transport(time, makeTransport(quarters, bpm, playing));
}

void EventList::transport(uint32_t time, const clap::EventTransport& event)
{
    clap::EventTransport e = event;
    // makeTransport() leaves the time at 0, so the offset within the block is set here, on a copy
    // that spares the caller's event.
    e.header.time = time;
    raw(e.header, sizeof e);
}

void EventList::midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2)
{
    clap::EventMidi e{};
    e.header = {sizeof e, time, clap::kCoreEventSpaceId, clap::kEventMidi, 0};
    e.portIndex = 0;
    e.data[0] = status;
    e.data[1] = data1;
    e.data[2] = data2;
    raw(e.header, sizeof e);
}

uint32_t EventList::size(const clap::InputEvents* list)
{
    return static_cast<uint32_t>(static_cast<const EventList*>(list->ctx)->events_.size());
}

const clap::EventHeader* EventList::get(const clap::InputEvents* list, uint32_t index)
{
    const auto& events = static_cast<const EventList*>(list->ctx)->events_;
    // An index past the end gives null. Otherwise the pointer leads straight into the stored
    // words, and the header's type tells the plug-in which event follows.
    return index < events.size() ? reinterpret_cast<const clap::EventHeader*>(events[index].data()) : nullptr;
}

// --- ClapTestHost -------------------------------------------------------------

std::string ClapTestHost::defaultPluginPath()
{
    return TESSAREL_CLAP_PATH;
}

ClapTestHost::ClapTestHost(const std::string& path) : ClapTestHost(Options{}, path) {}

ClapTestHost::ClapTestHost(const Options& options, const std::string& path)
    : options_(options), mainThread_(std::this_thread::get_id())
{
    // The plug-in is given host_ and may call back as early as its init, so the tables have to be
    // filled before start().
    setUpHost();
    library_ = loadModule(path);
    if (library_ == nullptr) {
        failure_ = "cannot load " + path + ": " + moduleError();
        return;
    }
    // A module without this symbol gives a null entry, which start() reports as a failure.
    start(static_cast<const clap::PluginEntry*>(moduleSymbol(library_, "clap_entry")), path);
}

ClapTestHost::ClapTestHost(const Options& options, const clap::PluginEntry* linkedEntry)
    : options_(options), mainThread_(std::this_thread::get_id())
{
    setUpHost();
    start(linkedEntry, "(linked)");
}

void ClapTestHost::setUpHost()
{
    host_.clapVersion = clap::kVersion;
    // Callbacks receive only the Host pointer and find this object again through self(), so it has
    // to stay at one address while the plug-in lives.
    host_.hostData = this;
    host_.name = "Tessarel test host";
    host_.vendor = "Velmora Audio";
    host_.url = "";
    host_.version = "1.0";
    host_.getExtension = getExtension;
    host_.requestRestart = [](const clap::Host*) {};
    host_.requestProcess = [](const clap::Host* h) { ++self(h).processRequests; };
    host_.requestCallback = [](const clap::Host* h) {
        // CLAP lets a plug-in ask for a callback from any thread, so the flag is shared with
        // serveCallback() under a mutex.
        std::lock_guard<std::mutex> lock(self(h).callbackMutex_);
        self(h).callbackRequested_ = true;
    };

    hostParams_.rescan = [](const clap::Host* h, uint32_t flags) { self(h).rescans.push_back(flags); };
    hostParams_.clear = [](const clap::Host*, clap::Id, uint32_t) {};
    hostParams_.requestFlush = [](const clap::Host* h) { ++self(h).flushRequests; };
    hostState_.markDirty = [](const clap::Host* h) { ++self(h).dirtyMarks; };
    // Ids count up and are not reused after unregistering. The period is only recorded; a test
    // makes the timers fire through fireTimers().
    hostTimers_.registerTimer = [](const clap::Host* h, uint32_t period, clap::Id* id) {
        ClapTestHost& host = self(h);
        *id = host.nextTimer_++;
        host.timers.push_back(*id);
        host.lastTimerPeriod = period;
        return true;
    };
    hostTimers_.unregisterTimer = [](const clap::Host* h, clap::Id id) {
        auto& registered = self(h).timers;
        for (auto it = registered.begin(); it != registered.end(); ++it) {
            if (*it == id) {
                registered.erase(it);
                return true;
            }
        }
        // Reached when the id was not registered or is already gone, so unregistering twice gives
        // false the second time.
        return false;
    };
    hostFds_.registerFd = [](const clap::Host* h, int fd, uint32_t) {
        self(h).fds.push_back(fd);
        return true;
    };
    hostFds_.modifyFd = [](const clap::Host*, int, uint32_t) { return true; };
    hostFds_.unregisterFd = [](const clap::Host* h, int fd) {
        auto& watched = self(h).fds;
        for (auto it = watched.begin(); it != watched.end(); ++it) {
            if (*it == fd) {
                watched.erase(it);
                return true;
            }
        }
        return false;
    };
    // The main thread is whichever one constructed this object, so a test has to make its
    // main-thread calls from there.
    hostThreadCheck_.isMainThread = [](const clap::Host* h) {
        return std::this_thread::get_id() == self(h).mainThread_;
    };
    hostThreadCheck_.isAudioThread = [](const clap::Host* h) {
        return std::this_thread::get_id() == self(h).audio_.id();
    };
    hostPresetLoad_.onError = [](const clap::Host* h, uint32_t, const char*, const char* key, int32_t,
                                 const char*) { self(h).presetErrors.push_back(key != nullptr ? key : "(null)"); };
    hostPresetLoad_.loaded = [](const clap::Host* h, uint32_t, const char*, const char* key) {
        self(h).presetsLoaded.push_back(key != nullptr ? key : "(null)");
    };
    hostGui_.resizeHintsChanged = [](const clap::Host*) {};
    hostGui_.requestResize = [](const clap::Host* h, uint32_t width, uint32_t height) {
        self(h).resizeRequests.emplace_back(width, height);
        return true;
    };
    hostGui_.requestShow = [](const clap::Host*) { return true; };
    hostGui_.requestHide = [](const clap::Host*) { return true; };
    hostGui_.closed = [](const clap::Host*, bool) {};
}

void ClapTestHost::start(const clap::PluginEntry* entry, const std::string& path)
{
    entry_ = entry;
    if (entry_ == nullptr || !entry_->init(path.c_str())) {
        failure_ = "no usable clap_entry in " + path;
        // An entry whose init failed must not get a deinit(), so it is cleared before the
        // destructor looks at it. The later failures keep entry_ set, because its init succeeded
        // and the deinit() is owed.
        entry_ = nullptr;
        return;
    }
    const auto* factory = static_cast<const clap::PluginFactory*>(entry_->getFactory(clap::kPluginFactoryId));
    if (factory == nullptr || factory->getPluginCount(factory) != 1) {
        failure_ = "no plug-in factory with one plug-in";
        return;
    }
    const clap::PluginDescriptor* descriptor = factory->getPluginDescriptor(factory, 0);
    plugin_ = factory->createPlugin(factory, &host_, descriptor->id);
    if (plugin_ == nullptr || !plugin_->init(plugin_)) {
        // A plug-in that was created but failed its init still has to be destroyed. Clearing
        // plugin_ afterwards keeps the destructor from destroying it again.
        if (plugin_ != nullptr)
            plugin_->destroy(plugin_);
        plugin_ = nullptr;
        failure_ = "the factory made no plug-in";
    }
}

ClapTestHost::~ClapTestHost()
{
    // Teardown runs in the reverse order of start(). The code of plug-in and entry lies in the
    // loaded module, so unloading comes last.
    if (plugin_ != nullptr) {
        deactivate();
        plugin_->destroy(plugin_);
    }
    if (entry_ != nullptr)
        entry_->deinit();
    if (library_ != nullptr)
        unloadModule(library_);
}

ClapTestHost& ClapTestHost::self(const clap::Host* host)
{
    return *static_cast<ClapTestHost*>(host->hostData);
}

const void* ClapTestHost::getExtension(const clap::Host* h, const char* id)
{
    // An extension switched off in the options is answered with null, as by a host that lacks it.
    // The GUI table has no switch and is offered regardless.
    ClapTestHost& host = self(h);
    const Options& o = host.options_;
    if (o.params && std::strcmp(id, clap::kExtParams) == 0)
        return &host.hostParams_;
    if (o.state && std::strcmp(id, clap::kExtState) == 0)
        return &host.hostState_;
    if (o.timers && std::strcmp(id, clap::kExtTimerSupport) == 0)
        return &host.hostTimers_;
    if (o.fds && std::strcmp(id, clap::kExtPosixFdSupport) == 0)
        return &host.hostFds_;
    if (o.threadCheck && std::strcmp(id, clap::kExtThreadCheck) == 0)
        return &host.hostThreadCheck_;
    if (o.presetLoad && std::strcmp(id, clap::kExtPresetLoad) == 0)
        return &host.hostPresetLoad_;
    if (std::strcmp(id, clap::kExtGui) == 0)
        return &host.hostGui_;
    return nullptr;
}

bool ClapTestHost::activate(double sampleRate, uint32_t maxFrames)
{
    // Activating twice without deactivate() gives false before the plug-in is called. The plug-in
    // is promised blocks of 1 to maxFrames frames, which later process() calls have to keep to.
    if (active_ || !plugin_->activate(plugin_, sampleRate, 1, maxFrames))
        return false;
    active_ = true;
    bool started = false;
    // CLAP puts activate() on the main thread but startProcessing() on the audio thread, hence the
    // worker here.
    audio_.run([&] { started = plugin_->startProcessing(plugin_); });
    return started;
}

void ClapTestHost::deactivate()
{
    // Returning early when inactive lets the destructor call this without checking. Otherwise
    // processing stops on the audio thread before the main thread deactivates, mirroring
    // activate().
    if (!active_)
        return;
    audio_.run([&] { plugin_->stopProcessing(plugin_); });
    plugin_->deactivate(plugin_);
    active_ = false;
}

void ClapTestHost::reset()
{
    audio_.run([&] { plugin_->reset(plugin_); });
}

// Common body of the float and double process() overloads. It wraps the caller's channels, which
// must be two in and two out, as one stereo port each way. Samples are not copied, so passing the
// same pointers for both gives in-place processing.
template <typename Sample>
int32_t ClapTestHost::processBlock(Sample* const* in, Sample* const* out, uint32_t frames, const EventList* events,
                                   const clap::EventTransport* transport)
{
    Sample* inChannels[2] = {in[0], in[1]};
    Sample* outChannels[2] = {out[0], out[1]};
    clap::AudioBuffer input{};
    clap::AudioBuffer output{};
    input.channelCount = output.channelCount = 2;
    // The pointer for the other sample size stays null from the initialisation above, which tells
    // the plug-in which width the block uses.
    if constexpr (sizeof(Sample) == sizeof(float)) {
        input.data32 = inChannels;
        output.data32 = outChannels;
    } else {
        input.data64 = inChannels;
        output.data64 = outChannels;
    }
    // The plug-in needs a list to ask for its size even when a block has no events, so a null
    // events is replaced by this empty one.
    static const EventList noEvents;
    clap::Process process{};
    process.steadyTime = steadyTime_;
    process.framesCount = frames;
    process.transport = transport;
    process.audioInputs = &input;
    process.audioOutputs = &output;
    process.audioInputsCount = 1;
    process.audioOutputsCount = 1;
    process.inEvents = (events != nullptr ? events : &noEvents)->list();
    process.outEvents = &outputList_;
    // process.steadyTime already holds this block's start, so the count can move on: counting from
    // 0, blocks of 64 and 32 frames put the third at 96.
    steadyTime_ += frames;
    int32_t status = clap::kProcessError;
    audio_.run([&] {
#if TESSAREL_TEST_CAN_UNMASK
        if (strictFloatingPoint) {
            // The control register read below belongs to the running thread, so strictHost has to
            // be made here on the worker. Both readings fall within its lifetime, so a difference
            // between them comes from the process call. The return keeps the block from being
            // processed a second time.
            UnmaskedExceptions strictHost;
            modeBeforeProcess = _mm_getcsr();
            status = plugin_->process(plugin_, &process);
            modeAfterProcess = _mm_getcsr();
            return;
        }
#endif
        status = plugin_->process(plugin_, &process);
    });
    return status;
}

int32_t ClapTestHost::process(float* const* in, float* const* out, uint32_t frames, const EventList* events,
                              const clap::EventTransport* transport)
{
    return processBlock(in, out, frames, events, transport);
}

int32_t ClapTestHost::process(double* const* in, double* const* out, uint32_t frames, const EventList* events,
                              const clap::EventTransport* transport)
{
    return processBlock(in, out, frames, events, transport);
}

void ClapTestHost::flush(const EventList* events)
{
    static const EventList noEvents;
    const auto* params = extension<clap::PluginParams>(clap::kExtParams);
    const clap::InputEvents* list = (events != nullptr ? events : &noEvents)->list();
    // CLAP wants flush() on the audio thread while the plug-in is active and on the main thread
    // otherwise.
    if (active_)
        audio_.run([&] { params->flush(plugin_, list, &outputList_); });
    else
        params->flush(plugin_, list, &outputList_);
}

bool ClapTestHost::pushOutput(const clap::OutputEvents* list, const clap::EventHeader* event)
{
    auto& host = *static_cast<ClapTestHost*>(list->ctx);
    // The event belongs to the plug-in and may be gone after this call, so its fields are copied.
    // Types other than parameter values and gestures keep the invalid id and a value of 0.
    OutputEvent e{event->type, event->time, clap::kInvalidId, 0.0};
    if (event->type == clap::kEventParamValue) {
        const auto& v = reinterpret_cast<const clap::EventParamValue&>(*event);
        e.paramId = v.paramId;
        e.value = v.value;
    } else if (event->type == clap::kEventParamGestureBegin || event->type == clap::kEventParamGestureEnd) {
        e.paramId = reinterpret_cast<const clap::EventParamGesture&>(*event).paramId;
    }
    // Events can arrive on the worker during process() or on the calling thread during an inactive
    // flush(), so the list is locked.
    std::lock_guard<std::mutex> lock(host.outputMutex_);
    host.output_.push_back(e);
    return true;
}

std::vector<OutputEvent> ClapTestHost::takeOutput()
{
    std::lock_guard<std::mutex> lock(outputMutex_);
    std::vector<OutputEvent> events;
    // The swap empties output_ under the lock, so each event is handed out once.
    events.swap(output_);
    return events;
}

double ClapTestHost::value(uint32_t id) const
{
    // The result of getValue() is not checked; if nothing is written, v stays NaN, which compares
    // unequal to every number.
    double v = std::nan("");
    extension<clap::PluginParams>(clap::kExtParams)->getValue(plugin_, id, &v);
    return v;
}

std::string ClapTestHost::valueText(uint32_t id, double value) const
{
    char text[256] = {};
    if (!extension<clap::PluginParams>(clap::kExtParams)->valueToText(plugin_, id, value, text, sizeof text))
        return "(none)";
    return text;
}

clap::ParamInfo ClapTestHost::info(uint32_t index) const
{
    clap::ParamInfo info{};
    extension<clap::PluginParams>(clap::kExtParams)->getInfo(plugin_, index, &info);
    return info;
}

std::vector<uint8_t> ClapTestHost::saveState(std::size_t piece) const
{
    std::vector<uint8_t> bytes;
    Writer writer{&bytes, piece};
    clap::OutputStream stream{&writer, [](const clap::OutputStream* s, const void* data, uint64_t size) -> int64_t {
                                  auto& w = *static_cast<Writer*>(s->ctx);
                                  // Taking at most piece bytes per call makes the plug-in cope
                                  // with short writes: with piece 4, a write of 10 bytes goes
                                  // through as 4, 4 and 2.
                                  const std::size_t n = std::min<std::size_t>(size, w.piece);
                                  const auto* p = static_cast<const uint8_t*>(data);
                                  w.bytes->insert(w.bytes->end(), p, p + n);
                                  return static_cast<int64_t>(n);
                              }};
    // A failed save may have written some bytes already; they are dropped, so failure shows as an
    // empty vector.
    if (!extension<clap::PluginState>(clap::kExtState)->save(plugin_, &stream))
        bytes.clear();
    return bytes;
}

bool ClapTestHost::loadState(const std::vector<uint8_t>& bytes, std::size_t piece) const
{
    Reader reader{&bytes, 0, piece};
    clap::InputStream stream{&reader, [](const clap::InputStream* s, void* data, uint64_t size) -> int64_t {
                                 auto& r = *static_cast<Reader*>(s->ctx);
                                 // The smallest of the request, piece and what is left: 10 bytes
                                 // read with piece 4 arrive as 4, 4 and 2, and the next call gives
                                 // 0.
                                 const std::size_t n =
                                     std::min<std::size_t>({static_cast<std::size_t>(size), r.piece,
                                                            r.bytes->size() - r.at});
                                 if (n == 0)
                                     return 0; // the end of the stream
                                 std::memcpy(data, r.bytes->data() + r.at, n);
                                 r.at += n;
                                 return static_cast<int64_t>(n);
                             }};
    return extension<clap::PluginState>(clap::kExtState)->load(plugin_, &stream);
}

bool ClapTestHost::serveCallback()
{
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        if (!callbackRequested_)
            return false;
        // The flag is cleared and the lock released before the plug-in is called, because
        // onMainThread() may request another callback. That request takes the same mutex and has
        // to survive until the next serveCallback().
        callbackRequested_ = false;
    }
    plugin_->onMainThread(plugin_);
    return true;
}

void ClapTestHost::fireTimers()
{
    const auto* timerSupport = extension<clap::PluginTimerSupport>(clap::kExtTimerSupport);
    // The loop runs over a copy, since onTimer() may register or unregister timers and so
    // invalidate iterators into the list.
    for (uint32_t id : std::vector<uint32_t>(timers))
        timerSupport->onTimer(plugin_, id);
}

} // namespace tessarel::testing
