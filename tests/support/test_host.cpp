#include "tests/support/test_host.h"

#include <dlfcn.h>

#include <map>
#include <stdexcept>

namespace tessarel::testing {

namespace {

// The version request arrives before the effect exists, so the host being
// constructed is found through this pointer; later calls by AEffect.
thread_local TestHost* constructingHost = nullptr;
std::mutex registryMutex;
std::map<AEffect*, TestHost*>& registry()
{
    static std::map<AEffect*, TestHost*> hosts;
    return hosts;
}

using EntryPoint = AEffect* (*)(audioMasterCallback);

} // namespace

std::string TestHost::defaultPluginPath()
{
    return TESSAREL_PLUGIN_PATH;
}

TestHost::TestHost(const std::string& path) : TestHost(2400, path) {}

TestHost::TestHost(intptr_t version, const std::string& path) : versionAnswer(version)
{
    timeInfo.sampleRate = 44100.0;
    timeInfo.tempo = 120.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;

    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr)
        throw std::runtime_error(std::string("cannot load plug-in: ") + dlerror());
    auto entry = reinterpret_cast<EntryPoint>(dlsym(library_, "VSTPluginMain"));
    if (entry == nullptr)
        throw std::runtime_error("plug-in has no VSTPluginMain");
    constructingHost = this;
    effect_ = entry(&TestHost::callback);
    constructingHost = nullptr;
    if (effect_ != nullptr) {
        std::lock_guard<std::mutex> lock(registryMutex);
        registry()[effect_] = this;
        dispatch(effOpen);
    }
}

TestHost::~TestHost()
{
    if (effect_ != nullptr) {
        dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
        std::lock_guard<std::mutex> lock(registryMutex);
        registry().erase(effect_);
    }
    if (library_ != nullptr)
        dlclose(library_);
}

intptr_t TestHost::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void TestHost::resume(float sampleRate, int32_t blockSize)
{
    timeInfo.sampleRate = sampleRate;
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effMainsChanged, 0, 1);
}

namespace {
std::string textOf(const char* buffer)
{
    return std::string(buffer);
}
} // namespace

std::string TestHost::parameterName(int32_t index)
{
    char text[64] = {};
    dispatch(effGetParamName, index, 0, text);
    return textOf(text);
}

std::string TestHost::parameterLabel(int32_t index)
{
    char text[64] = {};
    dispatch(effGetParamLabel, index, 0, text);
    return textOf(text);
}

std::string TestHost::parameterDisplay(int32_t index)
{
    char text[64] = {};
    dispatch(effGetParamDisplay, index, 0, text);
    return textOf(text);
}

std::string TestHost::programName()
{
    char text[64] = {};
    dispatch(effGetProgramName, 0, 0, text);
    return textOf(text);
}

std::vector<HostCall> TestHost::calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<HostCall> TestHost::callsOf(int32_t opcode) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HostCall> out;
    for (const HostCall& c : calls_) {
        if (c.opcode == opcode)
            out.push_back(c);
    }
    return out;
}

void TestHost::clearCalls()
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

intptr_t VSTCALLBACK TestHost::callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                        void* ptr, float opt)
{
    TestHost* host = nullptr;
    if (effect == nullptr) {
        host = constructingHost;
    } else {
        std::lock_guard<std::mutex> lock(registryMutex);
        auto it = registry().find(effect);
        host = it != registry().end() ? it->second : constructingHost;
    }
    if (host == nullptr)
        return opcode == audioMasterVersion ? 2400 : 0;
    return host->answer(opcode, index, value, ptr, opt);
}

intptr_t TestHost::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    const HostCall call{opcode, index, value, opt};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
    }
    intptr_t result = 0;
    if (hook && hook(call, ptr, &result))
        return result;
    switch (opcode) {
    case audioMasterVersion:
        return versionAnswer;
    case audioMasterGetTime:
        return answerTime ? reinterpret_cast<intptr_t>(&timeInfo) : 0;
    case audioMasterGetSampleRate:
        return static_cast<intptr_t>(timeInfo.sampleRate);
    case audioMasterWantMidi:
        return 1;
    default:
        return 0;
    }
}

} // namespace tessarel::testing
