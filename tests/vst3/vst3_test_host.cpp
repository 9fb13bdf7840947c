/*
 * Drives the plug-in the way a VST3 host does, so tests can work through plain calls. Vst3TestHost
 * takes a module or a finished component; start() initialises it, queries its processor and
 * controller and connects the recording handler. After that the state helpers can be used, and
 * process() once activate() has succeeded. The destructor takes things down in reverse and unloads
 * a module of its own last. MemoryStream carries states with a set piece size and failure point,
 * ParamChanges carries parameter changes in both directions, and ComponentHandler lists the calls
 * it receives.
 */
#include "tests/vst3/vst3_test_host.h"

#include <algorithm>
#include <cstring>

#include "tools/vsthost/dynamic_library.h"

namespace tessarel::testing {

// --- MemoryStream -------------------------------------------------------------

tresult MemoryStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead)
{
    // Counted before the checks, so refused reads are included.
    ++reads;
    if (numBytesRead != nullptr)
        *numBytesRead = 0;
    if (numBytes < 0 || buffer == nullptr || position >= failAfter)
        return kResultFalse;
    // The smallest of request, piece and remaining bytes wins: 8 wanted, pieces of 3 and 2 left
    // gives 2. The inner min keeps the subtraction from wrapping when a seek went past the end. At
    // the end the read succeeds with zero bytes, so callers must look at the count.
    std::size_t n = std::min({static_cast<std::size_t>(numBytes), piece, data.size() - std::min(position, data.size())});
    // With failAfter at 1000 and the position at 998, a read of 8 gives 2 bytes and the next one
    // is refused. The check above ensures that the difference is positive.
    n = std::min(n, failAfter - position);
    if (n > 0)
        std::memcpy(buffer, data.data() + position, n);
    position += n;
    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32_t>(n);
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten)
{
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;
    if (numBytes < 0 || buffer == nullptr || position >= failAfter)
        return kResultFalse;
    const std::size_t n = std::min({static_cast<std::size_t>(numBytes), piece, failAfter - position});
    // Grows only when needed: a write after seeking back overwrites in place, and a gap left by
    // seeking past the end is filled with zeros.
    if (data.size() < position + n)
        data.resize(position + n);
    std::memcpy(data.data() + position, buffer, n);
    position += n;
    if (numBytesWritten != nullptr)
        *numBytesWritten = static_cast<int32_t>(n);
    return kResultOk;
}

tresult MemoryStream::seek(int64_t pos, int32_t mode, int64_t* result)
{
    // Every mode other than set and current counts from the end.
    const int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? static_cast<int64_t>(position)
                                                                      : static_cast<int64_t>(data.size());
    // Refused before the position is touched. Positions past the end are allowed, and read and
    // write cope with them.
    if (base + pos < 0)
        return kResultFalse;
    position = static_cast<std::size_t>(base + pos);
    if (result != nullptr)
        *result = static_cast<int64_t>(position);
    return kResultOk;
}

tresult MemoryStream::tell(int64_t* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = static_cast<int64_t>(position);
    return kResultOk;
}

// --- Parameter changes ----------------------------------------------------------

tresult ParamQueue::getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kResultFalse;
    sampleOffset = points[static_cast<std::size_t>(index)].first;
    value = points[static_cast<std::size_t>(index)].second;
    return kResultOk;
}

tresult ParamQueue::addPoint(int32_t sampleOffset, ParamValue value, int32_t& index)
{
    // The new point goes last, so the current count is its index. Points stay in the order they
    // were added and are not sorted by offset.
    index = getPointCount();
    points.emplace_back(sampleOffset, value);
    return kResultOk;
}

ParamChanges::~ParamChanges()
{
    clear();
}

IParamValueQueue* ParamChanges::getParameterData(int32_t index)
{
    return index >= 0 && index < getParameterCount() ? queues[static_cast<std::size_t>(index)] : nullptr;
}

// An id that already has a queue gets that queue back, which keeps one queue per parameter. The
// object owns the queues, and the pointers returned stay valid until clear() or destruction.
IParamValueQueue* ParamChanges::addParameterData(const ParamID& id, int32_t& index)
{
    for (std::size_t i = 0; i < queues.size(); ++i) {
        if (queues[i]->id == id) {
            index = static_cast<int32_t>(i);
            return queues[i];
        }
    }
    index = getParameterCount();
    queues.push_back(new ParamQueue(id));
    return queues.back();
}

void ParamChanges::add(ParamID id, int32_t offset, ParamValue value)
{
    int32_t index = 0;
    // index first receives the queue's place and then the point's; neither is needed here.
    addParameterData(id, index)->addPoint(offset, value, index);
}

void ParamChanges::clear()
{
    for (ParamQueue* q : queues)
        delete q;
    queues.clear();
}

// Returns copies, so the points outlive a later clear(). An id without a queue gives an empty
// list.
std::vector<std::pair<int32_t, ParamValue>> ParamChanges::pointsOf(ParamID id) const
{
    std::vector<std::pair<int32_t, ParamValue>> points;
    for (const ParamQueue* q : queues) {
        if (q->id == id)
            points.insert(points.end(), q->points.begin(), q->points.end());
    }
    return points;
}

// --- Handler and application --------------------------------------------------------

tresult ComponentHandler::queryInterface(const TUID& iid, void** obj)
{
    *obj = nullptr;
    // The unit handler is offered only while offerUnitHandler is set, so a test can also play a
    // host without one.
    if (iid == FUnknown::kIid || iid == IComponentHandler::kIid)
        *obj = static_cast<IComponentHandler*>(this);
    else if (iid == IUnitHandler::kIid && offerUnitHandler)
        *obj = static_cast<IUnitHandler*>(this);
    return *obj != nullptr ? kResultOk : kNoInterface;
}

tresult ComponentHandler::beginEdit(ParamID id)
{
    calls.push_back({HandlerCall::begin, id, 0.0});
    return kResultOk;
}

tresult ComponentHandler::performEdit(ParamID id, ParamValue valueNormalized)
{
    calls.push_back({HandlerCall::perform, id, valueNormalized});
    return kResultOk;
}

tresult ComponentHandler::endEdit(ParamID id)
{
    calls.push_back({HandlerCall::end, id, 0.0});
    return kResultOk;
}

tresult ComponentHandler::restartComponent(int32_t flags)
{
    // The id field holds the flags here, as it holds the program index for a program list change.
    // Read it according to the call's kind.
    calls.push_back({HandlerCall::restart, flags, 0.0});
    return kResultOk;
}

tresult ComponentHandler::notifyProgramListChange(ProgramListID, int32_t programIndex)
{
    calls.push_back({HandlerCall::programListChange, programIndex, 0.0});
    return kResultOk;
}

int ComponentHandler::restartsWith(int32_t flags) const
{
    // A call counts when it has all the asked flags, whatever else it has: asking for 4 counts a
    // call with 6, but asking for 6 does not count one with 4.
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [flags](const HandlerCall& c) {
        return c.kind == HandlerCall::restart && (c.id & flags) == flags;
    }));
}

tresult HostApplication::getName(String128 name)
{
    const char16 text[] = u"Tessarel VST3 test host";
    // sizeof counts bytes and includes the closing zero: 23 characters and the zero make 48 bytes,
    // well within the 128 units of the name.
    std::memcpy(name, text, sizeof text);
    return kResultOk;
}

ProcessContext playingContext(double quarters, double bpm, double sampleRate)
{
    // Fields not set below stay zero, and no state flag marks them as valid.
    ProcessContext c{};
    c.state = ProcessContext::kPlaying | ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;
    c.sampleRate = sampleRate;
    c.projectTimeMusic = quarters;
    c.tempo = bpm;
    return c;
}

std::string utf8Of(const char16* text, std::size_t capacity)
{
    std::string s;
    // Stops at the zero or at the capacity, so an unterminated array is not read past its end.
    // Each unit from 0x80 up becomes one '?', so a surrogate pair gives two.
    for (std::size_t i = 0; i < capacity && text[i] != 0; ++i)
        s.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    return s;
}

// --- The module -----------------------------------------------------------------------

std::string Vst3Module::defaultPath()
{
    return TESSAREL_VST3_PATH;
}

Vst3Module::Vst3Module(const std::string& path, bool callEntry)
{
    handle = vsthost::os::openLibrary(path, failure);
    if (handle == nullptr)
        return;
#if defined(_WIN32)
    if (auto* entry = reinterpret_cast<bool (*)()>(symbol("InitDll")); entry != nullptr && callEntry)
        entered = entry();
#else
    // ModuleEntry receives the library handle. The result is kept in entered, because the
    // destructor may call the exit function only after an entry that succeeded; with callEntry
    // false neither is called.
    if (auto* entry = reinterpret_cast<bool (*)(void*)>(symbol("ModuleEntry")); entry != nullptr && callEntry)
        entered = entry(handle);
#endif
    // Asked for only after the entry function has had its turn, since that is where a module sets
    // itself up.
    auto* getFactory = reinterpret_cast<IPluginFactory* (*)()>(symbol("GetPluginFactory"));
    factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
        failure = "no factory";
}

Vst3Module::~Vst3Module()
{
    if (handle == nullptr)
        return;
    // The factory's code lives in the library, so it is released before the exit function runs and
    // before the library is closed.
    if (factory != nullptr)
        factory->release();
#if defined(_WIN32)
    if (auto* exit = reinterpret_cast<bool (*)()>(symbol("ExitDll")); exit != nullptr && entered)
        exit();
#else
    if (auto* exit = reinterpret_cast<bool (*)()>(symbol("ModuleExit")); exit != nullptr && entered)
        exit();
#endif
    vsthost::os::closeLibrary(handle);
}

void* Vst3Module::symbol(const char* name) const
{
    return handle != nullptr ? vsthost::os::ownSymbol(handle, name) : nullptr;
}

// --- The host -------------------------------------------------------------------------

namespace {

// The pointer returned carries the reference that queryInterface added, and the caller must
// release it. Null in, or an interface that is not supported, gives null.
template <typename Interface>
Interface* queryOf(FUnknown* from)
{
    void* obj = nullptr;
    if (from == nullptr || from->queryInterface(Interface::kIid, &obj) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(obj);
}

} // namespace

// A module passed in stays the caller's and must outlive this host. Without one the host loads the
// default module and deletes it in its destructor.
Vst3TestHost::Vst3TestHost(Vst3Module* given) : module(given)
{
    if (module == nullptr)
        module = owned_ = new Vst3Module();
    if (!module->loaded()) {
        failure_ = module->failure;
        return;
    }
    // Class ids are compared as the host's bytes: COM order on Windows.
    const TUID cid = makeTuid(0x56535454, 0x73726C74, 0x65737361, 0x72656C00);
    void* obj = nullptr;
    if (module->factory->createInstance(reinterpret_cast<const char*>(cid.bytes),
                                        reinterpret_cast<const char*>(IComponent::kIid.bytes), &obj) != kResultOk ||
        obj == nullptr) {
        failure_ = "createInstance failed";
        return;
    }
    component = static_cast<IComponent*>(obj);
    start();
}

// Takes over the caller's reference to the component: the destructor terminates and releases it.
Vst3TestHost::Vst3TestHost(IComponent* made) : component(made)
{
    if (component == nullptr) {
        failure_ = "no component";
        return;
    }
    start();
}

void Vst3TestHost::start()
{
    if (component->initialize(static_cast<IHostApplication*>(&application)) != kResultOk) {
        failure_ = "initialize failed";
        return;
    }
    // Both interfaces are queried from the component itself, so one object serves as processor and
    // controller and no second instance is made.
    processor = queryOf<IAudioProcessor>(component);
    controller = queryOf<IEditController>(component);
    if (controller != nullptr)
        controller->setComponentHandler(&handler);
}

// Processing stops first, and the handler is detached before terminate() so the controller no
// longer holds it. The queried interfaces go before the component, and the owned module goes last
// because the component's code is in it.
Vst3TestHost::~Vst3TestHost()
{
    if (component != nullptr) {
        deactivate();
        if (controller != nullptr)
            controller->setComponentHandler(nullptr);
        component->terminate();
        if (controller != nullptr)
            controller->release();
        if (processor != nullptr)
            processor->release();
        component->release();
    }
    output.clear();
    delete owned_;
}

bool Vst3TestHost::activate(double rate, int32_t maxBlock, int32_t size)
{
    // VST3 allows the bus and processing setup to change only while the component is inactive, so
    // a repeated activate() starts by stopping.
    deactivate();
    sampleRate = rate;
    sampleSize = size;
    ProcessSetup setup{kRealtime, size, maxBlock, rate};
    // The two lowest bits are left and right, so 0x3 is stereo.
    SpeakerArrangement in = 0x3, out = 0x3;
    // The order is the one VST3 expects, and || stops at the first refusal. active_ then stays
    // false, so deactivate() makes no calls.
    if (processor->setBusArrangements(&in, 1, &out, 1) != kResultOk || processor->setupProcessing(setup) != kResultOk ||
        component->setActive(1) != kResultOk)
        return false;
    active_ = true;
    processor->setProcessing(1);
    return true;
}

void Vst3TestHost::deactivate()
{
    if (!active_)
        return;
    // The reverse of activate(): processing ends before the component is made inactive.
    processor->setProcessing(0);
    component->setActive(0);
    active_ = false;
}

// The type of Sample picks the 32-bit or 64-bit buffers. A null in or out passes no bus on that
// side, which allows calls that only deliver parameter changes.
template <typename Sample>
tresult Vst3TestHost::process(Sample** in, Sample** out, int32_t frames, ParamChanges* changes,
                              ProcessContext* context)
{
    AudioBusBuffers inBus{};
    AudioBusBuffers outBus{};
    inBus.numChannels = 2;
    outBus.numChannels = 2;
    if constexpr (sizeof(Sample) == sizeof(float)) {
        inBus.channelBuffers32 = in;
        outBus.channelBuffers32 = out;
    } else {
        inBus.channelBuffers64 = in;
        outBus.channelBuffers64 = out;
    }
    // Emptied for each block, so after the call output holds the changes of this block alone. Copy
    // them with pointsOf() to keep them longer.
    output.clear();
    ProcessData data{};
    data.processMode = kRealtime;
    // Derived from Sample and not from the size given to activate(), so the caller has to keep the
    // two in step.
    data.symbolicSampleSize = sizeof(Sample) == sizeof(float) ? kSample32 : kSample64;
    data.numSamples = frames;
    data.numInputs = in != nullptr ? 1 : 0;
    data.numOutputs = out != nullptr ? 1 : 0;
    data.inputs = in != nullptr ? &inBus : nullptr;
    data.outputs = out != nullptr ? &outBus : nullptr;
    data.inputParameterChanges = changes;
    data.outputParameterChanges = &output;
    data.processContext = context;
    data.inputEvents = inputEvents;
    return processor->process(data);
}

// The template's body is visible only in this source file, so the two versions the tests link
// against are instantiated here.
template tresult Vst3TestHost::process<float>(float**, float**, int32_t, ParamChanges*, ProcessContext*);
template tresult Vst3TestHost::process<double>(double**, double**, int32_t, ParamChanges*, ProcessContext*);

std::vector<unsigned char> Vst3TestHost::saveState()
{
    MemoryStream stream;
    // A failed save gives an empty vector, and any bytes written before the failure are dropped.
    if (component->getState(&stream) != kResultOk)
        return {};
    return stream.data;
}

// The stream is fresh for each call and starts at position 0, so the same bytes can be loaded
// repeatedly. The plug-in's result is passed on unchanged.
tresult Vst3TestHost::loadState(const std::vector<unsigned char>& bytes, std::size_t piece)
{
    MemoryStream stream(bytes);
    stream.piece = piece;
    return component->setState(&stream);
}

std::string Vst3TestHost::title(ParamID id)
{
    // Searches by id because getParameterInfo takes an index, and ids such as that of the bypass
    // need not equal it.
    for (int32_t i = 0; i < controller->getParameterCount(); ++i) {
        ParameterInfo p{};
        if (controller->getParameterInfo(i, p) == kResultOk && p.id == id)
            return utf8Of(p.title, 128);
    }
    return {};
}

std::string Vst3TestHost::text(ParamID id, ParamValue v)
{
    String128 s{};
    // The marker keeps a refusal apart from a text that is really empty.
    if (controller->getParamStringByValue(id, v, s) != kResultOk)
        return "<refused>";
    return utf8Of(s, 128);
}

ParameterInfo Vst3TestHost::info(int32_t index)
{
    ParameterInfo p{};
    // The result is not checked. As p starts zeroed, an index refused without touching it comes
    // back as an all-zero info.
    controller->getParameterInfo(index, p);
    return p;
}

} // namespace tessarel::testing
