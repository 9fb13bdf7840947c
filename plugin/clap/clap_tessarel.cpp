// The instance's lifecycle, what it asks of its host, and the effect's and
// the editor's calls into the wrapper.
#include "plugin/clap/clap_tessarel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/tessarel_editor.h"
#include "plugin/clap/clap_parameters.h"
#include "plugin/clap/clap_plugin_record.h"

namespace tessarel::clap {

namespace {

template <typename Extension>
const Extension* hostExtension(const clap::Host* host, const char* id)
{
    if (host == nullptr || host->getExtension == nullptr)
        return nullptr;
    return static_cast<const Extension*>(host->getExtension(host, id));
}

} // namespace

ClapTessarel::ClapTessarel(const clap::Host* host) : host_(host), core_(*this)
{
    bindPluginRecord(plugin_, this);
    // The effect starts on program 0, whose values are the defaults hosts
    // show and reset to.
    for (int32_t i = 0; i < kNumParams; ++i)
        defaults_[i] = core_.getParameter(i);
    core_.setParameterObserver(this);
}

ClapTessarel::~ClapTessarel()
{
    // A host that destroys the plug-in with its editor still up gets its
    // timer or descriptor back all the same.
    if (guiCreated_)
        guiDestroy();
    core_.setParameterObserver(nullptr);
    mirror_.store(nullptr, std::memory_order_release);
    editor_.reset();
}

bool ClapTessarel::init()
{
    hostParams_ = hostExtension<clap::HostParams>(host_, clap::kExtParams);
    hostState_ = hostExtension<clap::HostState>(host_, clap::kExtState);
    hostGui_ = hostExtension<clap::HostGui>(host_, clap::kExtGui);
    hostTimers_ = hostExtension<clap::HostTimerSupport>(host_, clap::kExtTimerSupport);
    hostFds_ = hostExtension<clap::HostPosixFdSupport>(host_, clap::kExtPosixFdSupport);
    hostThreadCheck_ = hostExtension<clap::HostThreadCheck>(host_, clap::kExtThreadCheck);
    hostPresetLoad_ = hostExtension<clap::HostPresetLoad>(host_, clap::kExtPresetLoad);
    if (hostPresetLoad_ == nullptr)
        hostPresetLoad_ = hostExtension<clap::HostPresetLoad>(host_, clap::kExtPresetLoadCompat);
    // Host extensions count only when every function we call is there.
    if (hostParams_ != nullptr && (hostParams_->rescan == nullptr || hostParams_->requestFlush == nullptr))
        hostParams_ = nullptr;
    if (hostState_ != nullptr && hostState_->markDirty == nullptr)
        hostState_ = nullptr;
    if (hostTimers_ != nullptr && (hostTimers_->registerTimer == nullptr || hostTimers_->unregisterTimer == nullptr))
        hostTimers_ = nullptr;
    if (hostFds_ != nullptr && (hostFds_->registerFd == nullptr || hostFds_->unregisterFd == nullptr))
        hostFds_ = nullptr;
    if (hostThreadCheck_ != nullptr &&
        (hostThreadCheck_->isMainThread == nullptr || hostThreadCheck_->isAudioThread == nullptr))
        hostThreadCheck_ = nullptr;
    if (hostPresetLoad_ != nullptr && (hostPresetLoad_->loaded == nullptr || hostPresetLoad_->onError == nullptr))
        hostPresetLoad_ = nullptr;
    checkMainThread("init");
    initialised_ = true;
    // What the construction reported (Link of program 0) the host reads in
    // its first scan.
    namesChanged_.store(false, std::memory_order_relaxed);
    hostKnowsLinked_ = core_.getParameter(kParamLink) > 0.5f;
    return true;
}

bool ClapTessarel::activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    checkMainThread("activate");
    if (!(sampleRate > 0.0) || !(sampleRate < 1.0e7)) // also refuses NaN
        return false;
    sampleRate_ = sampleRate;
    core_.resume(sampleRate);
    active_ = true;
    return true;
}

void ClapTessarel::deactivate()
{
    checkMainThread("deactivate");
    active_ = false;
}

bool ClapTessarel::startProcessing()
{
    checkAudioThread("start_processing");
    return true;
}

void ClapTessarel::stopProcessing()
{
    checkAudioThread("stop_processing");
}

void ClapTessarel::reset()
{
    checkAudioThread("reset");
    core_.resume(sampleRate_);
}

void ClapTessarel::onMainThread()
{
    checkMainThread("on_main_thread");
    callbackRequested_.store(false, std::memory_order_release);
    uint32_t rescan = 0;
    if (namesChanged_.exchange(false, std::memory_order_acq_rel)) {
        // The effect reports every Link write; the names change only when
        // Link differs from what the host last read.
        const bool linked = core_.getParameter(kParamLink) > 0.5f;
        if (linked != hostKnowsLinked_) {
            hostKnowsLinked_ = linked;
            rescan |= clap::kParamRescanInfo | clap::kParamRescanText;
        }
    }
    if (automationLost_.exchange(false, std::memory_order_acq_rel))
        rescan |= clap::kParamRescanValues | clap::kParamRescanText;
    if (rescan != 0 && hostParams_ != nullptr)
        hostParams_->rescan(host_, rescan);
    if (redrawWanted_.exchange(false, std::memory_order_acq_rel) && editor_ != nullptr && editor_->isOpen())
        editor_->idle();
}

// --- Host requests ----------------------------------------------------------

void ClapTessarel::requestMainThreadCallback()
{
    if (!initialised_ || host_->requestCallback == nullptr)
        return;
    if (!callbackRequested_.exchange(true, std::memory_order_acq_rel))
        host_->requestCallback(host_);
}

void ClapTessarel::queueAutomation(const AutomationRecord& record)
{
    if (!automation_.push(record)) {
        // The host stopped collecting: its values are stale until it rescans.
        automationLost_.store(true, std::memory_order_release);
        requestMainThreadCallback();
        return;
    }
    if (hostParams_ != nullptr && !flushRequested_.exchange(true, std::memory_order_acq_rel))
        hostParams_->requestFlush(host_);
}

// Debug builds (and the sanitizer builds) stop at a call on the wrong
// thread, where the host can tell.
#if !defined(NDEBUG) || defined(TESSAREL_THREAD_CHECKS)
void ClapTessarel::checkMainThread(const char* where) const
{
    if (hostThreadCheck_ != nullptr && !hostThreadCheck_->isMainThread(host_)) {
        std::fprintf(stderr, "Tessarel: %s called outside the host's main thread\n", where);
        std::abort();
    }
}

void ClapTessarel::checkAudioThread(const char* where) const
{
    if (hostThreadCheck_ != nullptr && !hostThreadCheck_->isAudioThread(host_)) {
        std::fprintf(stderr, "Tessarel: %s called outside the host's audio thread\n", where);
        std::abort();
    }
}
#else
void ClapTessarel::checkMainThread(const char*) const {}
void ClapTessarel::checkAudioThread(const char*) const {}
#endif

// --- EffectHost ---------------------------------------------------------------

void ClapTessarel::parameterAutomated(int32_t index, float value)
{
    if (out_ == nullptr || !isParameterIndex(index))
        return;
    if (!midiGestures_.test(static_cast<std::size_t>(index))) {
        midiGestures_.set(static_cast<std::size_t>(index));
        pushGesture(out_, index, true);
    }
    pushValue(out_, index, value);
}

void ClapTessarel::beginEdit(int32_t index)
{
    if (isParameterIndex(index))
        queueAutomation({AutomationRecord::Kind::begin, index, 0.0f});
}

void ClapTessarel::endEdit(int32_t index)
{
    if (isParameterIndex(index))
        queueAutomation({AutomationRecord::Kind::end, index, 0.0f});
}

void ClapTessarel::parameterNamesChanged()
{
    namesChanged_.store(true, std::memory_order_release);
    requestMainThreadCallback();
}

// --- EditController -----------------------------------------------------------

float ClapTessarel::getParameter(int32_t index)
{
    return core_.getParameter(index);
}

void ClapTessarel::setParameterAutomated(int32_t index, float value)
{
    if (!isParameterIndex(index))
        return;
    core_.setParameter(index, value);
    queueAutomation({AutomationRecord::Kind::value, index, core_.getParameter(index)});
}

void ClapTessarel::setParameter(int32_t index, float value)
{
    core_.setParameter(index, value);
}

void ClapTessarel::setLearnTarget(int32_t index)
{
    core_.setLearnTarget(index);
}

void ClapTessarel::setLearnMode(bool on)
{
    core_.setLearnMode(on);
}

void ClapTessarel::getProgramName(char* name)
{
    core_.getProgramName(name);
}

// --- ParameterObserver --------------------------------------------------------

void ClapTessarel::parameterChanged(int32_t index, float value)
{
    if (TessarelEditor* editor = mirror_.load(std::memory_order_acquire)) {
        editor->setParameter(index, value);
        // Hosts that pump the window only through file descriptors give no
        // periodic calls: ask for one to redraw.
        if (hostTimers_ == nullptr && windowOpen_.load(std::memory_order_acquire) &&
            !redrawWanted_.exchange(true, std::memory_order_acq_rel))
            requestMainThreadCallback();
    }
}

} // namespace tessarel::clap
