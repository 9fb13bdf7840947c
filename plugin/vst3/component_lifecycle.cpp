// The component's references and interfaces, its buses, its set-up and
// the thread checks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "editor/tessarel_editor.h"
#include "plugin/vst3/component.h"
#include "plugin/vst3/component_factory.h"
#include "plugin/vst3/identity.h"
#include "plugin/vst3/text_copy.h"

namespace tessarel::vst3 {

namespace {

template <typename Interface>
Interface* queried(FUnknown* from)
{
    void* obj = nullptr;
    if (from == nullptr || from->queryInterface(Interface::kIid, &obj) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(obj);
}

template <typename Interface>
void releaseAndClear(Interface*& p)
{
    if (p != nullptr)
        p->release();
    p = nullptr;
}

constexpr int32_t kStereoChannels = 2;

} // namespace

tresult createComponent(const TUID& iid, void** obj)
{
    // The constructor reads the per-user file: whatever it throws ends here.
    Component* component = nullptr;
    try {
        component = new (std::nothrow) Component();
    } catch (...) {
        component = nullptr;
    }
    if (component == nullptr)
        return kOutOfMemory;
    const tresult answer = component->queryInterface(iid, obj);
    component->release(); // the caller's reference, if any, is the only one left
    return answer;
}

Component::Component() : core_(*this)
{
    // The effect starts on program 0, whose values are the defaults hosts
    // show and reset to.
    for (int32_t i = 0; i < kNumParams; ++i)
        defaults_[i] = core_.getParameter(i);
    for (auto& v : proxyValues_)
        v.store(0.0f, std::memory_order_relaxed);
    hostKnowsLinked_ = core_.getParameter(kParamLink) > 0.5f;
    namesPending_.store(false, std::memory_order_relaxed);
    core_.setParameterObserver(this);
}

Component::~Component()
{
    core_.setParameterObserver(nullptr);
    mirror_.store(nullptr, std::memory_order_release);
    editor_.reset();
    releaseAndClear(unitHandler_);
    releaseAndClear(handler_);
    releaseAndClear(hostContext_);
}

// --- FUnknown ---------------------------------------------------------------

tresult Component::queryInterface(const TUID& iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    void* found = nullptr;
    if (iid == FUnknown::kIid || iid == IPluginBase::kIid || iid == IComponent::kIid)
        found = static_cast<IComponent*>(this);
    else if (iid == IAudioProcessor::kIid)
        found = static_cast<IAudioProcessor*>(this);
    else if (iid == IEditController::kIid)
        found = static_cast<IEditController*>(this);
    else if (iid == IMidiMapping::kIid)
        found = static_cast<IMidiMapping*>(this);
    else if (iid == IUnitInfo::kIid)
        found = static_cast<IUnitInfo*>(this);
    else if (iid == IProcessContextRequirements::kIid)
        found = static_cast<IProcessContextRequirements*>(this);
    *obj = found;
    if (found == nullptr)
        return kNoInterface;
    addRef();
    return kResultOk;
}

uint32_t Component::addRef()
{
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t Component::release()
{
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

// --- IPluginBase --------------------------------------------------------------

tresult Component::initialize(FUnknown* context)
{
    if (initialised_)
        return kResultFalse; // a second initialize
    initialised_ = true;
    uiThread_ = std::this_thread::get_id();
    if (context != nullptr) {
        context->addRef();
        hostContext_ = context;
    }
    return kResultOk;
}

tresult Component::terminate()
{
    checkUiThread("terminate");
    releaseAndClear(unitHandler_);
    releaseAndClear(handler_);
    releaseAndClear(hostContext_);
    initialised_ = false;
    return kResultOk;
}

// --- IComponent ---------------------------------------------------------------

tresult Component::getControllerClassId(TUID&)
{
    // The component is its own controller.
    return kNotImplemented;
}

tresult Component::setIoMode(int32_t)
{
    return kNotImplemented;
}

int32_t Component::getBusCount(MediaType type, BusDirection dir)
{
    if (type == kAudio && (dir == kInput || dir == kOutput))
        return 1;
    if (type == kEvent && dir == kInput)
        return 1;
    return 0;
}

tresult Component::getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus)
{
    if (index != 0 || index >= getBusCount(type, dir))
        return kInvalidArgument;
    std::memset(&bus, 0, sizeof bus);
    bus.mediaType = type;
    bus.direction = dir;
    bus.busType = kMain;
    bus.flags = BusInfo::kDefaultActive;
    if (type == kAudio) {
        bus.channelCount = kStereoChannels;
        copyText(bus.name, 128, dir == kInput ? "Input" : "Output");
    } else {
        bus.channelCount = 16; // MIDI channels
        copyText(bus.name, 128, "MIDI In");
    }
    return kResultOk;
}

tresult Component::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult Component::activateBus(MediaType type, BusDirection dir, int32_t index, TBool)
{
    return index == 0 && index < getBusCount(type, dir) ? kResultOk : kInvalidArgument;
}

tresult Component::setActive(TBool state)
{
    checkUiThread("setActive");
    if (state != 0 && !active_)
        core_.resume(sampleRate_);
    active_ = state != 0;
    return kResultOk;
}

// --- IAudioProcessor ------------------------------------------------------------

tresult Component::setBusArrangements(SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs,
                                      int32_t numOuts)
{
    // Stereo in, stereo out, nothing else: hosts then fall back to it.
    const bool stereo = inputs != nullptr && outputs != nullptr && numIns == 1 && numOuts == 1 &&
                        inputs[0] == speaker::kStereo && outputs[0] == speaker::kStereo;
    return stereo ? kResultOk : kResultFalse;
}

tresult Component::getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr)
{
    if ((dir != kInput && dir != kOutput) || index != 0)
        return kInvalidArgument;
    arr = speaker::kStereo;
    return kResultOk;
}

tresult Component::canProcessSampleSize(int32_t symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue : kResultFalse;
}

tresult Component::setupProcessing(ProcessSetup& setup)
{
    checkUiThread("setupProcessing");
    if (active_)
        return kResultFalse; // only while inactive
    if (!(setup.sampleRate > 0.0) || !(setup.sampleRate < 1.0e7) || // also refuses NaN
        canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue || setup.maxSamplesPerBlock < 0)
        return kInvalidArgument;
    sampleRate_ = setup.sampleRate;
    sampleSize_ = setup.symbolicSampleSize;
    return kResultOk;
}

tresult Component::setProcessing(TBool)
{
    // The engine keeps its clock and gains between stretches of processing,
    // as the VST 2.4 build does between process calls.
    return kResultOk;
}

uint32_t Component::getProcessContextRequirements()
{
    return context_requirements::kNeedProjectTimeMusic | context_requirements::kNeedTempo |
           context_requirements::kNeedTransportState;
}

// --- Threads --------------------------------------------------------------------

namespace {
// True on a thread while it runs process(): whatever thread the host
// processes on, nothing there talks to the host's user-interface side.
thread_local bool insideProcess = false;
} // namespace

Component::ProcessScope::ProcessScope()
{
    insideProcess = true;
}

Component::ProcessScope::~ProcessScope()
{
    insideProcess = false;
}

bool Component::onUiThread() const
{
    return !insideProcess && (uiThread_ == std::thread::id{} || std::this_thread::get_id() == uiThread_);
}

// Debug builds (and the sanitizer builds) stop at a call on the wrong
// thread: user-interface calls on the thread that initialised the
// component, and never two process calls at once.
#if !defined(NDEBUG) || defined(TESSAREL_THREAD_CHECKS)
void Component::checkUiThread(const char* where) const
{
    if (!onUiThread()) {
        std::fprintf(stderr, "Tessarel: %s called outside the host's user-interface thread\n", where);
        std::abort();
    }
}

void Component::checkAudioThread(const char* where)
{
    if (inProcess_.exchange(true, std::memory_order_acquire)) {
        std::fprintf(stderr, "Tessarel: %s called while another call of it runs\n", where);
        std::abort();
    }
}

void Component::leaveAudioThread()
{
    inProcess_.store(false, std::memory_order_release);
}
#else
void Component::checkUiThread(const char*) const {}
void Component::checkAudioThread(const char*) {}
void Component::leaveAudioThread() {}
#endif

} // namespace tessarel::vst3
