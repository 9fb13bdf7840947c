#include "tests/support/test_host.h"

#include <map>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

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

#if defined(_WIN32)
// The build passes the plug-in's path as the build machine wrote it
// (under Wine a Unix path, which lies on the current drive): Windows
// wants backslashes and UTF-16.
void* openLibrary(const std::string& path)
{
    std::string windowsPath = path;
    for (char& c : windowsPath) {
        if (c == '/')
            c = '\\';
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, windowsPath.c_str(), -1, nullptr, 0);
    if (length <= 0)
        return nullptr;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, windowsPath.c_str(), -1, wide.data(), length);
    return reinterpret_cast<void*>(LoadLibraryW(wide.c_str()));
}
std::string libraryError()
{
    return "error " + std::to_string(GetLastError());
}
void* findSymbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void closeLibrary(void* library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}
#else
void* openLibrary(const std::string& path)
{
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}
std::string libraryError()
{
    return dlerror();
}
void* findSymbol(void* library, const char* name)
{
    return dlsym(library, name);
}
void closeLibrary(void* library)
{
    dlclose(library);
}
#endif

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

    library_ = openLibrary(path);
    if (library_ == nullptr)
        throw std::runtime_error("cannot load plug-in " + path + ": " + libraryError());
    auto entry = reinterpret_cast<EntryPoint>(findSymbol(library_, "VSTPluginMain"));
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
        closeLibrary(library_);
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
