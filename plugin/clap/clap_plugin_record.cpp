/*
 * Connects the host's C function pointers to a ClapTessarel object. bindPluginRecord writes the
 * basic callbacks and the instance pointer into the plug-in record; the host finds the other
 * tables through getExtension. Most callbacks do little more than check pointers, find the
 * instance with self() and forward the call, while fixed facts such as the port layout are
 * answered here. The callbacks are noexcept, so an exception from the instance ends the process
 * instead of unwinding into the host's code.
 */
#include "plugin/clap/clap_plugin_record.h"

#include <cstring>

#include "plugin/clap/clap_identity.h"
#include "plugin/clap/clap_preset_discovery.h"
#include "plugin/clap/clap_tessarel.h"

namespace tessarel::clap {

namespace {

// Valid only for a record that went through bindPluginRecord, and only until destroy; neither
// pointer is checked.
ClapTessarel& self(const clap::Plugin* plugin)
{
    return *static_cast<ClapTessarel*>(plugin->pluginData);
}

// The destination must hold kNameSize bytes. Longer names are cut to leave room for the zero.
void copyName(char* dst, const char* src)
{
    const std::size_t n = strnlen(src, clap::kNameSize - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// --- clap_plugin
bool init(const clap::Plugin* p) noexcept { return self(p).init(); }
// The counterpart of the new in createPlugin. Afterwards pluginData dangles, so no further call
// may be made with this record.
void destroy(const clap::Plugin* p) noexcept { delete &self(p); }
bool activate(const clap::Plugin* p, double rate, uint32_t minFrames, uint32_t maxFrames) noexcept
{
    return self(p).activate(rate, minFrames, maxFrames);
}
void deactivate(const clap::Plugin* p) noexcept { self(p).deactivate(); }
bool startProcessing(const clap::Plugin* p) noexcept { return self(p).startProcessing(); }
void stopProcessing(const clap::Plugin* p) noexcept { self(p).stopProcessing(); }
void reset(const clap::Plugin* p) noexcept { self(p).reset(); }
int32_t process(const clap::Plugin* p, const clap::Process* process) noexcept
{
    // The member function takes a reference, so null has to be turned away here.
    return process != nullptr ? self(p).process(*process) : clap::kProcessError;
}
void onMainThread(const clap::Plugin* p) noexcept { self(p).onMainThread(); }

// --- audio-ports: one stereo input and one stereo output, processed in place
uint32_t audioPortCount(const clap::Plugin*, bool) noexcept { return 1; }
// Describes the input and the output alike but for the name. The struct is cleared first, so
// nothing left over from the host's memory remains in it.
bool audioPortGet(const clap::Plugin*, uint32_t index, bool isInput, clap::AudioPortInfo* info) noexcept
{
    if (index != 0 || info == nullptr)
        return false;
    *info = clap::AudioPortInfo{};
    // Input and output may both use id 0, because ports are looked up separately for each
    // direction.
    info->id = 0;
    copyName(info->name, isInput ? "Input" : "Output");
    // Samples of 64 bits are accepted, but the host must use one sample size for all ports: no
    // 32-bit input with a 64-bit output.
    info->flags = clap::kAudioPortIsMain | clap::kAudioPortSupports64Bits | clap::kAudioPortRequiresCommonSampleSize;
    info->channelCount = 2;
    info->portType = clap::kPortStereo;
    // Names port 0 of the other direction, which lets the host pass one buffer as both input and
    // output.
    info->inPlacePair = 0;
    return true;
}
const clap::PluginAudioPorts kAudioPorts{audioPortCount, audioPortGet};

// --- note-ports: one MIDI input, for MIDI learn and learned controllers
uint32_t notePortCount(const clap::Plugin*, bool isInput) noexcept { return isInput ? 1 : 0; }
// Refuses the output direction as well, in step with notePortCount, which reports 0 outputs.
bool notePortGet(const clap::Plugin*, uint32_t index, bool isInput, clap::NotePortInfo* info) noexcept
{
    if (index != 0 || !isInput || info == nullptr)
        return false;
    *info = clap::NotePortInfo{};
    info->id = 0;
    // Only one dialect is supported, so the preferred one has to be the same.
    info->supportedDialects = clap::kNoteDialectMidi;
    info->preferredDialect = clap::kNoteDialectMidi;
    copyName(info->name, "MIDI In");
    return true;
}
const clap::PluginNotePorts kNotePorts{notePortCount, notePortGet};

// --- params
uint32_t paramCount(const clap::Plugin* p) noexcept { return self(p).paramCount(); }
bool paramInfo(const clap::Plugin* p, uint32_t index, clap::ParamInfo* info) noexcept
{
    return info != nullptr && self(p).paramInfo(index, *info);
}
bool paramValue(const clap::Plugin* p, clap::Id id, double* value) noexcept
{
    return value != nullptr && self(p).paramValue(id, *value);
}
// The buffer is passed on unchecked because valueToText itself tests for null and for a capacity
// of 0.
bool paramValueToText(const clap::Plugin* p, clap::Id id, double value, char* buffer, uint32_t capacity) noexcept
{
    return self(p).valueToText(id, value, buffer, capacity);
}
bool paramTextToValue(const clap::Plugin* p, clap::Id id, const char* text, double* value) noexcept
{
    return value != nullptr && self(p).textToValue(id, text, *value);
}
void paramFlush(const clap::Plugin* p, const clap::InputEvents* in, const clap::OutputEvents* out) noexcept
{
    // Both lists may be null; flush tests them itself.
    self(p).flush(in, out);
}
// Filled by position, in the order PluginParams declares. The same holds for the other tables
// below.
const clap::PluginParams kParams{paramCount, paramInfo, paramValue, paramValueToText, paramTextToValue, paramFlush};

// --- state
bool stateSave(const clap::Plugin* p, const clap::OutputStream* stream) noexcept
{
    return stream != nullptr && self(p).saveState(*stream);
}
bool stateLoad(const clap::Plugin* p, const clap::InputStream* stream) noexcept
{
    return stream != nullptr && self(p).loadState(*stream);
}
const clap::PluginState kState{stateSave, stateLoad};

// --- latency: none; render: the same in real time and offline
uint32_t latency(const clap::Plugin*) noexcept { return 0; }
const clap::PluginLatency kLatency{latency};
bool hardRealtime(const clap::Plugin*) noexcept { return false; }
// Accepts either known mode without storing it, as processing does not depend on it. Any other
// number is refused.
bool renderSet(const clap::Plugin*, int32_t mode) noexcept
{
    return mode == clap::kRenderRealtime || mode == clap::kRenderOffline;
}
const clap::PluginRender kRender{hardRealtime, renderSet};

// --- preset-load
bool presetFromLocation(const clap::Plugin* p, uint32_t kind, const char* location, const char* key) noexcept
{
    // Location and key are forwarded as they come, null included, so loadPreset has to deal with
    // that.
    return self(p).loadPreset(kind, location, key);
}
const clap::PluginPresetLoad kPresetLoad{presetFromLocation};

// --- gui, with the host's timers and file-descriptor watch
bool guiIsApiSupported(const clap::Plugin* p, const char* api, bool floating) noexcept
{
    return self(p).guiApiSupported(api, floating);
}
// Must name the same API that guiApiSupported accepts, or a host that follows this answer would be
// refused by guiCreate.
bool guiPreferredApi(const clap::Plugin*, const char** api, bool* floating) noexcept
{
    if (api == nullptr || floating == nullptr)
        return false;
#if defined(_WIN32)
    *api = clap::kWindowApiWin32;
#else
    *api = clap::kWindowApiX11;
#endif
    *floating = false;
    return true;
}
bool guiCreate(const clap::Plugin* p, const char* api, bool floating) noexcept
{
    return self(p).guiCreate(api, floating);
}
void guiDestroy(const clap::Plugin* p) noexcept { self(p).guiDestroy(); }
bool guiSetScale(const clap::Plugin* p, double scale) noexcept { return self(p).guiSetScale(scale); }
bool guiGetSize(const clap::Plugin* p, uint32_t* width, uint32_t* height) noexcept
{
    return width != nullptr && height != nullptr && self(p).guiGetSize(*width, *height);
}
// Agrees with the cleared resize hints and with guiSetSize, which accepts only the present size;
// making the window resizable means changing all of them together.
bool guiCanResize(const clap::Plugin*) noexcept { return false; }
bool guiResizeHints(const clap::Plugin* p, clap::GuiResizeHints* hints) noexcept
{
    if (hints == nullptr)
        return false;
    self(p).guiResizeHints(*hints);
    return true;
}
// Overwrites the size asked for with the real one, so a host that passes the result on to
// guiSetSize succeeds. Before guiCreate there is no size, and the answer is false.
bool guiAdjustSize(const clap::Plugin* p, uint32_t* width, uint32_t* height) noexcept
{
    // A fixed size: every request is answered with it.
    return width != nullptr && height != nullptr && self(p).guiGetSize(*width, *height);
}
bool guiSetSize(const clap::Plugin* p, uint32_t width, uint32_t height) noexcept
{
    return self(p).guiSetSize(width, height);
}
bool guiSetParent(const clap::Plugin* p, const clap::Window* window) noexcept
{
    return window != nullptr && self(p).guiSetParent(*window);
}
bool guiSetTransient(const clap::Plugin*, const clap::Window*) noexcept { return false; } // embedded only
void guiSuggestTitle(const clap::Plugin*, const char*) noexcept {}
bool guiShow(const clap::Plugin* p) noexcept { return self(p).guiShow(); }
bool guiHide(const clap::Plugin* p) noexcept { return self(p).guiHide(); }
// Several entries share a signature, such as guiShow and guiHide or guiSetParent and
// guiSetTransient. Swapping them would still compile, so keep the order of PluginGui.
const clap::PluginGui kGui{guiIsApiSupported, guiPreferredApi, guiCreate,    guiDestroy,     guiSetScale,
                           guiGetSize,        guiCanResize,    guiResizeHints, guiAdjustSize, guiSetSize,
                           guiSetParent,      guiSetTransient, guiSuggestTitle, guiShow,      guiHide};

void onTimer(const clap::Plugin* p, clap::Id id) noexcept { self(p).onTimer(id); }
const clap::PluginTimerSupport kTimerSupport{onTimer};
// Compiled on every platform, but getExtension offers the table only outside Windows.
void onFd(const clap::Plugin* p, int fd, uint32_t flags) noexcept { self(p).onFd(fd, flags); }
const clap::PluginPosixFdSupport kPosixFdSupport{onFd};

// Looks the id up by text and returns null for an extension the plug-in does not offer. The
// instance plays no part: all instances share the same constant tables, which stay valid while the
// library is loaded.
const void* getExtension(const clap::Plugin*, const char* id) noexcept
{
    if (id == nullptr)
        return nullptr;
    struct Entry {
        const char* id;
        const void* extension;
    };
    // The tables are stored as void pointers, so the compiler cannot notice an id paired with the
    // wrong one; the host casts by id alone. Both preset-load ids share one table.
    static const Entry kExtensions[] = {
        {clap::kExtAudioPorts, &kAudioPorts},
        {clap::kExtNotePorts, &kNotePorts},
        {clap::kExtParams, &kParams},
        {clap::kExtState, &kState},
        {clap::kExtLatency, &kLatency},
        {clap::kExtRender, &kRender},
        {clap::kExtPresetLoad, &kPresetLoad},
        {clap::kExtPresetLoadCompat, &kPresetLoad},
        {clap::kExtGui, &kGui},
        {clap::kExtTimerSupport, &kTimerSupport},
#if !defined(_WIN32)
        {clap::kExtPosixFdSupport, &kPosixFdSupport},
#endif
    };
    for (const Entry& e : kExtensions)
        if (std::strcmp(id, e.id) == 0)
            return e.extension;
    return nullptr;
}

} // namespace

// Fills the record but takes no ownership: it keeps a bare pointer to the instance, which must
// stay at the same address for as long as the host uses the record. This has to run before the
// host receives the record, since the callbacks rely on pluginData.
void bindPluginRecord(clap::Plugin& record, ClapTessarel* instance)
{
    // The same descriptor object that the factory lists, so the host sees one identity in both
    // places.
    record.desc = &pluginDescriptor();
    record.pluginData = instance;
    record.init = init;
    record.destroy = destroy;
    record.activate = activate;
    record.deactivate = deactivate;
    record.startProcessing = startProcessing;
    record.stopProcessing = stopProcessing;
    record.reset = reset;
    record.process = process;
    record.getExtension = getExtension;
    record.onMainThread = onMainThread;
}

} // namespace tessarel::clap
