/*
 * Hosts one VST 2.4 effect for offline rendering. Control runs both ways: the public methods
 * become dispatcher opcodes or direct calls through the AEffect record, while the plug-in's own
 * questions come back through answer(), possibly in the middle of such a call. Both directions
 * share the transport, the block size and the current time record, so these are updated before a
 * call that might make the plug-in ask for them. A render calls start(), then process() for each
 * block with a rising frame count, then stop(). Loader faults leave here as RenderError with
 * advice attached.
 */
#include "tools/render/plugin_host.h"

#include <cmath>
#include <cstring>
#include <utility>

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

// The buffer must really hold `capacity` bytes, because strncpy pads the rest with zeros, and
// `capacity` must be at least 1, or the subtraction wraps around. Longer text is cut; strncpy then
// writes no terminator, so the last byte is set by hand.
void copyText(void* ptr, const char* text, size_t capacity)
{
    if (ptr == nullptr)
        return;
    std::strncpy(static_cast<char*>(ptr), text, capacity - 1);
    static_cast<char*>(ptr)[capacity - 1] = '\0';
}

// Control characters (a damaged chunk may carry any bytes in a program
// name) become '?', so that printing a name cannot upset a terminal.
std::string printable(std::string s)
{
    for (char& c : s) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters; the cast keeps UTF-8 names intact.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = '?';
    }
    return s;
}

// "/usr/lib/gate.so" gives "/usr/lib"; a bare "gate.so" has no slash and gives ".", the current
// directory.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// What to do about each fault the loader names.
std::string adviceFor(vsthost::LoadError::Kind kind)
{
    switch (kind) {
    case vsthost::LoadError::Kind::NotLoadable:
        return "give --plugin the path of a VST 2.4 plug-in library (.so)";
    case vsthost::LoadError::Kind::NoEntryPoint:
        return "give --plugin the path of a VST 2.4 plug-in library";
    // Leaves the switch for the general advice below, which also serves any kind that has no case
    // of its own.
    case vsthost::LoadError::Kind::NotAnEffect:
        break;
    }
    return "give --plugin a VST 2.4 plug-in library";
}

RenderError withAdvice(const vsthost::LoadError& e)
{
    return RenderError(std::string(e.what()) + "; " + adviceFor(e.kind()));
}

} // namespace

std::string fourCharText(int32_t code)
{
    std::string text;
    // Highest byte first: 0x5473726C is taken apart as 0x54, 0x73, 0x72, 0x6C and reads "Tsrl".
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto c = static_cast<unsigned char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return text;
}

// The try block wraps the whole constructor because the fault is thrown by the base class
// constructor, before a body could catch it.
PluginLibrary::PluginLibrary(const std::string& path)
try : vsthost::Library(path) {
} catch (const vsthost::LoadError& e) {
    throw withAdvice(e);
}

PluginInstance::PluginInstance(std::shared_ptr<PluginLibrary> library)
{
    // Both the folder and the time are set before the effect is created, since the plug-in may
    // already call back from its entry point.
    directory_ = folderOf(library->path());
    time_ = timeAt(0); // in case the plug-in asks before processing starts
    // Copied now because `library` is moved away below and the error message still needs the path.
    const std::string path = library->path();
    // HostCallbacks is a private base, so the conversion has to happen inside this class;
    // make_unique could not do it.
    vsthost::HostCallbacks& callbacks = *this;
    try {
        plugin_ = std::make_unique<vsthost::Effect>(std::move(library), callbacks);
    } catch (const vsthost::LoadError& e) {
        throw withAdvice(e);
    }
    effect_ = plugin_->effect();
    if (effect_ == nullptr)
        throw RenderError("the plug-in " + path +
                          " refused to start (its entry point answered null); check that it is a "
                          "working VST 2.4 plug-in");
}

PluginInstance::~PluginInstance()
{
    if (effect_ == nullptr)
        return;
    if (running_)
        stop();
    // Members are destroyed in reverse order, so directory_ and time_ would be gone before
    // plugin_. Resetting it here lets callbacks made during effClose still find them.
    plugin_.reset(); // effClose while this instance still answers
}

std::string PluginInstance::effectName()
{
    return printable(plugin_->text(effGetEffectName));
}
std::string PluginInstance::vendorString()
{
    return printable(plugin_->text(effGetVendorString));
}
std::string PluginInstance::productString()
{
    return printable(plugin_->text(effGetProductString));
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
    // Cleared first, so that a plug-in that does not answer leaves zeros and not old contents. The
    // terminators below guard against labels filled to the last byte.
    pins = VstPinProperties{};
    const bool ok = dispatch(output ? effGetOutputProperties : effGetInputProperties, index, 0, &pins) != 0;
    pins.label[sizeof pins.label - 1] = '\0';
    pins.shortLabel[sizeof pins.shortLabel - 1] = '\0';
    return ok;
}

std::string PluginInstance::parameterName(int32_t index)
{
    return printable(plugin_->text(effGetParamName, index));
}
std::string PluginInstance::parameterLabel(int32_t index)
{
    return printable(plugin_->text(effGetParamLabel, index));
}
std::string PluginInstance::parameterDisplay(int32_t index)
{
    return printable(plugin_->text(effGetParamDisplay, index));
}

void PluginInstance::setProgram(int32_t index)
{
    // The begin and end calls bracket the change for the plug-in. The program number travels in
    // the value argument; the index argument stays 0.
    dispatch(effBeginSetProgram);
    dispatch(effSetProgram, 0, index);
    dispatch(effEndSetProgram);
}

std::string PluginInstance::programName()
{
    return printable(plugin_->text(effGetProgramName));
}

void PluginInstance::setProgramName(const std::string& name)
{
    // One byte longer than the copy limit and zeroed, so the text stays terminated even when a
    // long name is cut. The copy also gives dispatch the writable pointer it takes.
    char buffer[kVstMaxProgNameLen + 1] = {};
    std::strncpy(buffer, name.c_str(), kVstMaxProgNameLen);
    dispatch(effSetProgramName, 0, 0, buffer);
}

std::string PluginInstance::programNameIndexed(int32_t index)
{
    intptr_t answered = 0;
    std::string name = plugin_->text(effGetProgramNameIndexed, index, -1, &answered);
    // The return value decides, not the text: a program with an empty name still counts as
    // answered.
    if (answered != 0)
        return printable(std::move(name));
    // The fallback selects the program, reads its name and returns to the earlier one, which must
    // therefore be noted before the switch. The plug-in sees two program changes.
    const int32_t current = program();
    setProgram(index);
    name = programName();
    setProgram(current);
    return name;
}

std::vector<unsigned char> PluginInstance::chunk(bool program)
{
    return plugin_->chunk(program);
}

bool PluginInstance::setChunk(bool program, const std::vector<unsigned char>& data)
{
    return plugin_->setChunk(program, data);
}

void PluginInstance::configure(double sampleRate, int32_t maxBlock)
{
    // The fields change before the dispatches, so a plug-in that asks for the rate, block size or
    // time while handling them gets the new values. The rate goes out in the float argument, the
    // block size in the value argument.
    transport_.sampleRate = sampleRate;
    maxBlock_ = maxBlock;
    time_ = timeAt(0);
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    dispatch(effSetBlockSize, 0, maxBlock);
}

void PluginInstance::start(const Transport& transport, int32_t maxBlock, bool doublePrecision)
{
    // Rate, block size and precision are announced while processing is still off; only then is the
    // plug-in switched on and told that processing starts. The first process() after this reports
    // a changed transport.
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
    // Makes a second call harmless, and lets the destructor clean up after a render that ended by
    // an exception. The two calls below undo start() in reverse order.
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
    // At 120 bpm and 44100 Hz this is 1/22050 quarter note per frame. With startBeat 2, 110250
    // frames done give ppqPos 2 + 5 = 7, samplePos 44100 + 110250 = 154350 and barStartPos 4.
    // Tempo and sample rate must be above zero, as both end up as divisors.
    const double quartersPerFrame = t.bpm / (60.0 * t.sampleRate);
    VstTimeInfo info{};
    info.sampleRate = t.sampleRate;
    info.tempo = t.bpm;
    // Computed from the frame count every block, so nothing accumulates.
    info.ppqPos = t.startBeat + static_cast<double>(frames) * quartersPerFrame;
    info.samplePos = t.startBeat / quartersPerFrame + static_cast<double>(frames);
    info.timeSigNumerator = 4;
    info.timeSigDenominator = 4;
    // Bars are four quarters long, counted from position 0. floor rounds down for negative
    // positions too: -1 belongs to the bar starting at -4.
    info.barStartPos = std::floor(info.ppqPos / 4.0) * 4.0;
    info.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    if (t.playing)
        info.flags |= kVstTransportPlaying;
    return info;
}

void PluginInstance::setBlockTime(int64_t framesDone)
{
    // Must run before the process call, during which the plug-in reads time_. Only the first block
    // after start() carries the changed flag, as timeAt() builds the flags afresh each time.
    time_ = timeAt(framesDone);
    if (firstBlock_)
        time_.flags |= kVstTransportChanged;
    firstBlock_ = false;
}

void PluginInstance::process(float** inputs, float** outputs, int32_t frames, int64_t framesDone)
{
    setBlockTime(framesDone);
    // Called through the record without a null test, so checkProcessing() should have passed for
    // the same precision that start() was given.
    effect_->processReplacing(effect_, inputs, outputs, frames);
}

void PluginInstance::process(double** inputs, double** outputs, int32_t frames, int64_t framesDone)
{
    setBlockTime(framesDone);
    effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
}

namespace {

// What this host can do, by the published capability strings.
intptr_t canDo(const char* what)
{
    // 1 means yes, -1 a definite no and 0 unknown. The strings must match exactly, including case.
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

intptr_t PluginInstance::answer(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case audioMasterVersion:
        return kHostVstVersion;
    case audioMasterCurrentId:
        // The caller may have no record yet while its entry point is still running, hence the null
        // test.
        return effect != nullptr ? effect->uniqueID : 0;
    case audioMasterGetTime:
        ++timeRequests_;
        // Points at the member, so the record outlives this call; its contents change with the
        // next block.
        return reinterpret_cast<intptr_t>(&time_);
    case audioMasterGetSampleRate:
        // The answer is an integer, so a fractional rate loses its fraction here; the time record
        // keeps the full value.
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
        // The pointer stays good as long as the instance, because directory_ is set once in the
        // constructor.
        return reinterpret_cast<intptr_t>(directory_.c_str());
    default:
        return 0; // idle, I/O changes, window sizes, events, vendor-specific: nothing to do
    }
}

} // namespace tessarel::render
