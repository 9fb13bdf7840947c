/*
 * Declares the structs, function tables, flags and id strings through which plug-in and host talk
 * over a C ABI. Each extension has an id string; one side asks the other for that id and gets back
 * a table of function pointers, which it calls with the Plugin or Host pointer as first argument.
 * Plugin tables are filled in by this library, Host tables by the host. Since the other side is
 * compiled separately, field order, field types and flag values must not change; the
 * static_asserts stop the build where a checked layout drifts.
 */
#pragma once
// The CLAP 1.x extensions Tessarel offers or asks its host for, with their
// id strings, written from the published ABI facts and pinned like
// clap_abi.h.
#include "plugin/clap/clap_abi.h"

namespace tessarel::clap {

// --- Audio ports
inline constexpr char kExtAudioPorts[] = "clap.audio-ports";
// Port types are compared as text, so the spelling is part of the ABI.
inline constexpr char kPortStereo[] = "stereo";

// Single bits, so that a port can combine several in AudioPortInfo::flags.
enum AudioPortFlags : uint32_t {
    kAudioPortIsMain = 1u << 0,
    kAudioPortSupports64Bits = 1u << 1,
    kAudioPortPrefers64Bits = 1u << 2,
    kAudioPortRequiresCommonSampleSize = 1u << 3,
};

struct AudioPortInfo {
    Id id;
    // The text lies inside the struct, so whoever fills it must cut long names and keep room for
    // the terminator.
    char name[kNameSize];
    uint32_t flags;
    uint32_t channelCount;
    const char* portType;
    // The id of the port in the other direction that may share this port's buffer.
    Id inPlacePair;
};
// With 8-byte pointers: 4 (id) + 256 (name) + 4 + 4 is 268, padded to 272 for the pointer;
// portType ends at 280, inPlacePair at 284, and tail padding gives 288.
static_assert(sizeof(AudioPortInfo) == 288);
static_assert(offsetof(AudioPortInfo, flags) == 260);
static_assert(offsetof(AudioPortInfo, portType) == 272);
static_assert(offsetof(AudioPortInfo, inPlacePair) == 280);

// The index runs from 0 to count - 1, separately for inputs and outputs. The host owns the info
// struct, and get fills it.
struct PluginAudioPorts {
    uint32_t (*count)(const Plugin* plugin, bool isInput);
    bool (*get)(const Plugin* plugin, uint32_t index, bool isInput, AudioPortInfo* info);
};

// --- Note ports
inline constexpr char kExtNotePorts[] = "clap.note-ports";

enum NoteDialect : uint32_t {
    kNoteDialectClap = 1u << 0,
    kNoteDialectMidi = 1u << 1,
    kNoteDialectMidiMpe = 1u << 2,
    kNoteDialectMidi2 = 1u << 3,
};

struct NotePortInfo {
    Id id;
    // A mask of NoteDialect bits, whereas preferredDialect holds one of them.
    uint32_t supportedDialects;
    uint32_t preferredDialect;
    char name[kNameSize];
};
// Three 4-byte fields and a 256-byte name: 12 + 256 = 268, with no padding.
static_assert(sizeof(NotePortInfo) == 268);
static_assert(offsetof(NotePortInfo, name) == 12);

struct PluginNotePorts {
    uint32_t (*count)(const Plugin* plugin, bool isInput);
    bool (*get)(const Plugin* plugin, uint32_t index, bool isInput, NotePortInfo* info);
};

// --- Parameters
inline constexpr char kExtParams[] = "clap.params";

// Bits 11 to 14 have no name here. The values behind the gap must keep their positions, because
// the host tests the bits by number.
enum ParamInfoFlags : uint32_t {
    kParamIsStepped = 1u << 0,
    kParamIsPeriodic = 1u << 1,
    kParamIsHidden = 1u << 2,
    kParamIsReadonly = 1u << 3,
    kParamIsBypass = 1u << 4,
    kParamIsAutomatable = 1u << 5,
    kParamIsAutomatablePerNoteId = 1u << 6,
    kParamIsAutomatablePerKey = 1u << 7,
    kParamIsAutomatablePerChannel = 1u << 8,
    kParamIsAutomatablePerPort = 1u << 9,
    kParamIsModulatable = 1u << 10,
    kParamRequiresProcess = 1u << 15,
    kParamIsEnum = 1u << 16,
};

struct ParamInfo {
    Id id;
    uint32_t flags;
    // The host keeps this pointer and hands it back with parameter events; null is a valid value,
    // and the one this plug-in gives.
    void* cookie;
    char name[kNameSize];
    char module[kPathSize];
    double minValue;
    double maxValue;
    double defaultValue;
};
// The 1024-byte module path starts at 272 and ends at 1296; three doubles of 8 bytes then make
// 1320.
static_assert(sizeof(ParamInfo) == 1320);
static_assert(offsetof(ParamInfo, cookie) == 8);
static_assert(offsetof(ParamInfo, name) == 16);
static_assert(offsetof(ParamInfo, module) == 272);
static_assert(offsetof(ParamInfo, minValue) == 1296);
static_assert(offsetof(ParamInfo, defaultValue) == 1312);

// getInfo takes a position in the list, while the other per-parameter calls take an id. In this
// plug-in the two numbers are equal.
struct PluginParams {
    uint32_t (*count)(const Plugin* plugin);
    bool (*getInfo)(const Plugin* plugin, uint32_t paramIndex, ParamInfo* info);
    bool (*getValue)(const Plugin* plugin, Id paramId, double* value);
    // The capacity counts the terminating zero too.
    bool (*valueToText)(const Plugin* plugin, Id paramId, double value, char* buffer, uint32_t capacity);
    bool (*textToValue)(const Plugin* plugin, Id paramId, const char* text, double* value);
    void (*flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

enum ParamRescanFlags : uint32_t {
    kParamRescanValues = 1u << 0,
    kParamRescanText = 1u << 1,
    kParamRescanInfo = 1u << 2,
    kParamRescanAll = 1u << 3,
};

// The host's side of the parameter extension; these functions are called by the plug-in with the
// Host pointer it was created with.
struct HostParams {
    void (*rescan)(const Host* host, uint32_t flags);
    void (*clear)(const Host* host, Id paramId, uint32_t flags);
    void (*requestFlush)(const Host* host);
};

// --- State
inline constexpr char kExtState[] = "clap.state";

// Since a read may return fewer bytes than asked, a reader has to loop until it has enough, meets
// 0 or gets -1.
struct InputStream {
    void* ctx;
    // Bytes read (fewer than asked is allowed), 0 at the end, -1 on error.
    int64_t (*read)(const InputStream* stream, void* buffer, uint64_t size);
};

// A short write is not an error: the writer goes on with the remaining bytes.
struct OutputStream {
    void* ctx;
    // Bytes written (fewer than offered is allowed), -1 on error.
    int64_t (*write)(const OutputStream* stream, const void* buffer, uint64_t size);
};

struct PluginState {
    bool (*save)(const Plugin* plugin, const OutputStream* stream);
    bool (*load)(const Plugin* plugin, const InputStream* stream);
};

struct HostState {
    void (*markDirty)(const Host* host);
};

// --- Latency
inline constexpr char kExtLatency[] = "clap.latency";

struct PluginLatency {
    uint32_t (*get)(const Plugin* plugin);
};

// --- Render
inline constexpr char kExtRender[] = "clap.render";

// The underlying type is fixed to int32_t to match the mode argument of PluginRender::set, which
// may also carry a number not listed here.
enum RenderMode : int32_t {
    kRenderRealtime = 0,
    kRenderOffline = 1,
};

struct PluginRender {
    bool (*hasHardRealtimeRequirement)(const Plugin* plugin);
    bool (*set)(const Plugin* plugin, int32_t mode);
};

// --- GUI
inline constexpr char kExtGui[] = "clap.gui";
inline constexpr char kWindowApiX11[] = "x11";
inline constexpr char kWindowApiWin32[] = "win32";

// The api text tells which union member is valid, so it must be compared before the handle is
// read.
struct Window {
    const char* api;
    union {
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};
// An 8-byte pointer and an 8-byte union; the pointers in the union keep it at 8 even where
// unsigned long has 4 bytes.
static_assert(sizeof(Window) == 16);

struct GuiResizeHints {
    bool canResizeHorizontally;
    bool canResizeVertically;
    bool preserveAspectRatio;
    uint32_t aspectRatioWidth;
    uint32_t aspectRatioHeight;
};
// Three bools take 3 bytes, one byte of padding follows, then two 4-byte numbers: 12.
static_assert(sizeof(GuiResizeHints) == 12);

struct PluginGui {
    bool (*isApiSupported)(const Plugin* plugin, const char* api, bool isFloating);
    bool (*getPreferredApi)(const Plugin* plugin, const char** api, bool* isFloating);
    bool (*create)(const Plugin* plugin, const char* api, bool isFloating);
    void (*destroy)(const Plugin* plugin);
    bool (*setScale)(const Plugin* plugin, double scale);
    bool (*getSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*canResize)(const Plugin* plugin);
    bool (*getResizeHints)(const Plugin* plugin, GuiResizeHints* hints);
    bool (*adjustSize)(const Plugin* plugin, uint32_t* width, uint32_t* height);
    bool (*setSize)(const Plugin* plugin, uint32_t width, uint32_t height);
    bool (*setParent)(const Plugin* plugin, const Window* window);
    bool (*setTransient)(const Plugin* plugin, const Window* window);
    void (*suggestTitle)(const Plugin* plugin, const char* title);
    bool (*show)(const Plugin* plugin);
    bool (*hide)(const Plugin* plugin);
};
// Catches an entry added or lost, but not two entries swapped, so the order needs checking by eye.
static_assert(sizeof(PluginGui) == 15 * sizeof(void*));

struct HostGui {
    void (*resizeHintsChanged)(const Host* host);
    bool (*requestResize)(const Host* host, uint32_t width, uint32_t height);
    bool (*requestShow)(const Host* host);
    bool (*requestHide)(const Host* host);
    void (*closed)(const Host* host, bool wasDestroyed);
};

// --- Timers and file descriptors the host watches for us (main thread)
inline constexpr char kExtTimerSupport[] = "clap.timer-support";

struct PluginTimerSupport {
    void (*onTimer)(const Plugin* plugin, Id timerId);
};

struct HostTimerSupport {
    // On success the host writes its own id to timerId; that id comes back in onTimer and is
    // needed to unregister.
    bool (*registerTimer)(const Host* host, uint32_t periodMs, Id* timerId);
    bool (*unregisterTimer)(const Host* host, Id timerId);
};

inline constexpr char kExtPosixFdSupport[] = "clap.posix-fd-support";

enum PosixFdFlags : uint32_t {
    kPosixFdRead = 1u << 0,
    kPosixFdWrite = 1u << 1,
    kPosixFdError = 1u << 2,
};

struct PluginPosixFdSupport {
    void (*onFd)(const Plugin* plugin, int fd, uint32_t flags);
};

// A descriptor is its own key here: modify and unregister name it by the same fd that was
// registered.
struct HostPosixFdSupport {
    bool (*registerFd)(const Host* host, int fd, uint32_t flags);
    bool (*modifyFd)(const Host* host, int fd, uint32_t flags);
    bool (*unregisterFd)(const Host* host, int fd);
};

// --- Thread check (host)
inline constexpr char kExtThreadCheck[] = "clap.thread-check";

struct HostThreadCheck {
    bool (*isMainThread)(const Host* host);
    bool (*isAudioThread)(const Host* host);
};

// --- Preset load
inline constexpr char kExtPresetLoad[] = "clap.preset-load/2";
// Another id for the same table; the plug-in answers both with one PluginPresetLoad.
inline constexpr char kExtPresetLoadCompat[] = "clap.preset-load.draft/2";

struct PluginPresetLoad {
    bool (*fromLocation)(const Plugin* plugin, uint32_t locationKind, const char* location, const char* loadKey);
};

struct HostPresetLoad {
    void (*onError)(const Host* host, uint32_t locationKind, const char* location, const char* loadKey,
                    int32_t osError, const char* message);
    void (*loaded)(const Host* host, uint32_t locationKind, const char* location, const char* loadKey);
};

} // namespace tessarel::clap
