#include "tools/render/plugin_host.h"

#include <dlfcn.h>
#include <link.h>

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "tools/render/render_error.h"

namespace tessarel::render {

namespace {

constexpr intptr_t kHostVstVersion = 2400;
constexpr const char* kHostVendor = "Velmora Audio";
constexpr const char* kHostProduct = "Tessarel Render";
constexpr intptr_t kHostVendorVersion = 1000;
constexpr intptr_t kProcessLevelOffline = 4;
constexpr intptr_t kAutomationOff = 1;
constexpr intptr_t kLanguageEnglish = 1;
constexpr intptr_t kProcessPrecision32 = 0;
constexpr intptr_t kProcessPrecision64 = 1;

// The version request (and possibly others) arrives while VSTPluginMain
// runs, before the host knows the effect's address: the instance being
// created answers those. Afterwards calls are routed by AEffect*, so the
// plug-in-owned `user` field is never needed.
thread_local PluginInstance* constructing = nullptr;
std::mutex registryMutex;
std::map<AEffect*, PluginInstance*>& registry()
{
    static std::map<AEffect*, PluginInstance*> instances;
    return instances;
}

void copyText(void* ptr, const char* text, size_t capacity)
{
    if (ptr == nullptr)
        return;
    std::strncpy(static_cast<char*>(ptr), text, capacity - 1);
    static_cast<char*>(ptr)[capacity - 1] = '\0';
}

// Reads a text the plug-in writes into a generous, zeroed buffer; plug-ins
// disagree about the limits, so the buffer is far larger than any of them.
// Control characters (a damaged chunk may carry any bytes in a program
// name) become '?', so that printing a name cannot upset a terminal.
std::string printable(const char* text)
{
    std::string s(text);
    for (char& c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = '?';
    }
    return s;
}

template <typename Fill>
std::string readText(Fill fill)
{
    char buffer[512] = {};
    fill(buffer);
    buffer[sizeof buffer - 1] = '\0';
    return printable(buffer);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

std::string fourCharText(int32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return text;
}

PluginLibrary::PluginLibrary(const std::string& path) : path_(path)
{
    // A bare file name means the file here, not a search of the system's
    // library folders.
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    handle_ = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        throw RenderError("cannot load the plug-in " + path + " (" + (why ? why : "unknown reason") +
                          "); give --plugin the path of a VST 2.4 plug-in library (.so)");
    }
    // Older plug-ins export only `main`. The symbol must come from the
    // plug-in itself, not from a library it happens to depend on.
    link_map* map = nullptr;
    dlinfo(handle_, RTLD_DI_LINKMAP, &map);
    for (const char* name : {"VSTPluginMain", "main"}) {
        void* symbol = dlsym(handle_, name);
        Dl_info info{};
        if (symbol != nullptr && dladdr(symbol, &info) != 0 && map != nullptr &&
            reinterpret_cast<uintptr_t>(info.dli_fbase) == static_cast<uintptr_t>(map->l_addr)) {
            entry_ = reinterpret_cast<EntryPoint>(symbol);
            break;
        }
    }
    if (entry_ == nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
        throw RenderError(path + " is not a VST 2.4 plug-in (it exports no VSTPluginMain); give --plugin "
                                 "the path of a VST 2.4 plug-in library");
    }
}

PluginLibrary::~PluginLibrary()
{
    if (handle_ != nullptr)
        dlclose(handle_);
}

PluginInstance::PluginInstance(std::shared_ptr<PluginLibrary> library) : library_(std::move(library))
{
    directory_ = folderOf(library_->path());
    time_ = timeAt(0); // in case the plug-in asks before processing starts
    constructing = this;
    AEffect* effect = library_->entry()(&PluginInstance::hostCallback);
    constructing = nullptr;
    if (effect == nullptr)
        throw RenderError("the plug-in " + library_->path() +
                          " refused to start (its entry point answered null); check that it is a "
                          "working VST 2.4 plug-in");
    if (effect->magic != kEffectMagic)
        throw RenderError(library_->path() +
                          " did not return a VST 2.4 effect (wrong magic number); give --plugin a VST 2.4 "
                          "plug-in library");
    effect_ = effect;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        registry()[effect_] = this;
    }
    dispatch(effOpen);
}

PluginInstance::~PluginInstance()
{
    if (effect_ == nullptr)
        return;
    if (running_)
        stop();
    dispatch(effClose);
    std::lock_guard<std::mutex> lock(registryMutex);
    registry().erase(effect_);
}

intptr_t PluginInstance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string PluginInstance::effectName()
{
    return readText([&](char* b) { dispatch(effGetEffectName, 0, 0, b); });
}
std::string PluginInstance::vendorString()
{
    return readText([&](char* b) { dispatch(effGetVendorString, 0, 0, b); });
}
std::string PluginInstance::productString()
{
    return readText([&](char* b) { dispatch(effGetProductString, 0, 0, b); });
}
int32_t PluginInstance::vendorVersion()
{
    return static_cast<int32_t>(dispatch(effGetVendorVersion));
}
int32_t PluginInstance::vstVersion()
{
    return static_cast<int32_t>(dispatch(effGetVstVersion));
}
int32_t PluginInstance::category()
{
    return static_cast<int32_t>(dispatch(effGetPlugCategory));
}
int32_t PluginInstance::tailSize()
{
    return static_cast<int32_t>(dispatch(effGetTailSize));
}

bool PluginInstance::pinProperties(bool output, int32_t index, VstPinProperties& pins)
{
    pins = VstPinProperties{};
    const bool ok = dispatch(output ? effGetOutputProperties : effGetInputProperties, index, 0, &pins) != 0;
    pins.label[sizeof pins.label - 1] = '\0';
    pins.shortLabel[sizeof pins.shortLabel - 1] = '\0';
    return ok;
}

std::string PluginInstance::parameterName(int32_t index)
{
    return readText([&](char* b) { dispatch(effGetParamName, index, 0, b); });
}
std::string PluginInstance::parameterLabel(int32_t index)
{
    return readText([&](char* b) { dispatch(effGetParamLabel, index, 0, b); });
}
std::string PluginInstance::parameterDisplay(int32_t index)
{
    return readText([&](char* b) { dispatch(effGetParamDisplay, index, 0, b); });
}

void PluginInstance::setProgram(int32_t index)
{
    dispatch(effBeginSetProgram);
    dispatch(effSetProgram, 0, index);
    dispatch(effEndSetProgram);
}

std::string PluginInstance::programName()
{
    return readText([&](char* b) { dispatch(effGetProgramName, 0, 0, b); });
}

void PluginInstance::setProgramName(const std::string& name)
{
    char buffer[kVstMaxProgNameLen + 1] = {};
    std::strncpy(buffer, name.c_str(), kVstMaxProgNameLen);
    dispatch(effSetProgramName, 0, 0, buffer);
}

std::string PluginInstance::programNameIndexed(int32_t index)
{
    char buffer[512] = {};
    if (dispatch(effGetProgramNameIndexed, index, -1, buffer) != 0) {
        buffer[sizeof buffer - 1] = '\0';
        return printable(buffer);
    }
    const int32_t current = program();
    setProgram(index);
    std::string name = programName();
    setProgram(current);
    return name;
}

std::vector<unsigned char> PluginInstance::chunk(bool program)
{
    void* data = nullptr;
    const intptr_t size = dispatch(effGetChunk, program ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr)
        return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

bool PluginInstance::setChunk(bool program, const std::vector<unsigned char>& data)
{
    if (program)
        dispatch(effBeginLoadProgram);
    else
        dispatch(effBeginLoadBank);
    // The plug-in may keep reading its argument while it applies it, so it
    // gets a buffer of its own that lives for the call.
    std::vector<unsigned char> copy(data);
    return dispatch(effSetChunk, program ? 1 : 0, static_cast<intptr_t>(copy.size()), copy.data()) != 0;
}

void PluginInstance::configure(double sampleRate, int32_t maxBlock)
{
    transport_.sampleRate = sampleRate;
    maxBlock_ = maxBlock;
    time_ = timeAt(0);
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    dispatch(effSetBlockSize, 0, maxBlock);
}

void PluginInstance::start(const Transport& transport, int32_t maxBlock, bool doublePrecision)
{
    transport_ = transport;
    firstBlock_ = true;
    time_ = timeAt(0);
    configure(transport.sampleRate, maxBlock);
    dispatch(effSetProcessPrecision, 0, doublePrecision ? kProcessPrecision64 : kProcessPrecision32);
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    running_ = true;
}

void PluginInstance::stop()
{
    if (!running_)
        return;
    dispatch(effStopProcess);
    dispatch(effMainsChanged, 0, 0);
    running_ = false;
}

VstTimeInfo PluginInstance::timeAt(int64_t framesDone) const
{
    const Transport& t = transport_;
    const int64_t frames = t.playing ? framesDone : 0;
    const double quartersPerFrame = t.bpm / (60.0 * t.sampleRate);
    VstTimeInfo info{};
    info.sampleRate = t.sampleRate;
    info.tempo = t.bpm;
    // Computed from the frame count every block, so nothing accumulates.
    info.ppqPos = t.startBeat + static_cast<double>(frames) * quartersPerFrame;
    info.samplePos = t.startBeat / quartersPerFrame + static_cast<double>(frames);
    info.timeSigNumerator = 4;
    info.timeSigDenominator = 4;
    info.barStartPos = std::floor(info.ppqPos / 4.0) * 4.0;
    info.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    if (t.playing)
        info.flags |= kVstTransportPlaying;
    return info;
}

void PluginInstance::setBlockTime(int64_t framesDone)
{
    time_ = timeAt(framesDone);
    if (firstBlock_)
        time_.flags |= kVstTransportChanged;
    firstBlock_ = false;
}

void PluginInstance::process(float** inputs, float** outputs, int32_t frames, int64_t framesDone)
{
    setBlockTime(framesDone);
    effect_->processReplacing(effect_, inputs, outputs, frames);
}

void PluginInstance::process(double** inputs, double** outputs, int32_t frames, int64_t framesDone)
{
    setBlockTime(framesDone);
    effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
}

intptr_t VSTCALLBACK PluginInstance::hostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                                  void* ptr, float opt)
{
    PluginInstance* instance = nullptr;
    if (effect != nullptr) {
        std::lock_guard<std::mutex> lock(registryMutex);
        const auto it = registry().find(effect);
        if (it != registry().end())
            instance = it->second;
    }
    if (instance == nullptr)
        instance = constructing;
    if (instance == nullptr) // a call from no instance we know: answer as a bare host
        return opcode == audioMasterVersion ? kHostVstVersion : 0;
    return instance->answer(opcode, index, value, ptr, opt);
}

namespace {

// What this host can do, by the published capability strings.
intptr_t canDo(const char* what)
{
    if (what == nullptr)
        return 0;
    static const char* const yes[] = {"sendVstTimeInfo", "startStopProcess"};
    static const char* const no[] = {"sendVstEvents",   "sendVstMidiEvent", "receiveVstEvents",
                                     "receiveVstMidiEvent", "reportConnectionChanges", "acceptIOChanges",
                                     "sizeWindow",      "offline",          "openFileSelector",
                                     "closeFileSelector", "editFile",       "shellCategory", "supportShell",
                                     "sendVstMidiEventFlagIsRealtime"};
    for (const char* s : yes) {
        if (std::strcmp(what, s) == 0)
            return 1;
    }
    for (const char* s : no) {
        if (std::strcmp(what, s) == 0)
            return -1;
    }
    return 0; // not known to this host
}

} // namespace

intptr_t PluginInstance::answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case audioMasterVersion:
        return kHostVstVersion;
    case audioMasterCurrentId:
        return effect_ != nullptr ? effect_->uniqueID : 0;
    case audioMasterGetTime:
        ++timeRequests_;
        return reinterpret_cast<intptr_t>(&time_);
    case audioMasterGetSampleRate:
        return static_cast<intptr_t>(transport_.sampleRate);
    case audioMasterGetBlockSize:
        return maxBlock_;
    case audioMasterAutomate:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
    case audioMasterWantMidi:
    case audioMasterUpdateDisplay:
        return 1; // accepted; an offline render has nobody to tell
    case audioMasterGetCurrentProcessLevel:
        return kProcessLevelOffline;
    case audioMasterGetAutomationState:
        return kAutomationOff;
    case audioMasterGetVendorString:
        copyText(ptr, kHostVendor, kVstMaxVendorStrLen);
        return 1;
    case audioMasterGetProductString:
        copyText(ptr, kHostProduct, kVstMaxProductStrLen);
        return 1;
    case audioMasterGetVendorVersion:
        return kHostVendorVersion;
    case audioMasterCanDo:
        return canDo(static_cast<const char*>(ptr));
    case audioMasterGetLanguage:
        return kLanguageEnglish;
    case audioMasterGetDirectory:
        return reinterpret_cast<intptr_t>(directory_.c_str());
    default:
        return 0; // idle, I/O changes, window sizes, events, vendor-specific: nothing to do
    }
}

} // namespace tessarel::render
