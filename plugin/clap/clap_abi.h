#pragma once
// The core of the CLAP 1.x binary interface between a host and a plug-in:
// the entry record, the plug-in factory, the descriptor, the host and plugin
// records, processing with its audio buffers, and the events with their
// lists. Written from the published ABI facts (field order, sizes, ids,
// flag values); layouts are pinned with static_asserts for the 64-bit
// targets we build (x86-64 Linux and Windows: natural alignment,
// little-endian, one calling convention).
//
// Only what Tessarel and its test host use is declared. Extensions are in
// clap_extensions.h, the preset discovery factory in clap_preset_discovery.h.
#include <cstddef>
#include <cstdint>

namespace tessarel::clap {

// --- Versions and ids
struct Version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};
static_assert(sizeof(Version) == 12);

// The interface revision this build was written against.
constexpr Version kVersion{1, 2, 2};
// Hosts and plug-ins of the same major version >= 1 understand each other.
constexpr bool versionIsCompatible(const Version& v) { return v.major >= 1; }

using Id = uint32_t;
constexpr Id kInvalidId = UINT32_MAX;

constexpr std::size_t kNameSize = 256;
constexpr std::size_t kPathSize = 1024;

struct Host;
struct Plugin;

// --- Entry (the one exported symbol, "clap_entry")
struct PluginEntry {
    Version clapVersion;
    bool (*init)(const char* pluginPath);
    void (*deinit)();
    const void* (*getFactory)(const char* factoryId);
};
static_assert(sizeof(PluginEntry) == 40);
static_assert(offsetof(PluginEntry, init) == 16);
static_assert(offsetof(PluginEntry, getFactory) == 32);

// --- Descriptor and plug-in factory
struct PluginDescriptor {
    Version clapVersion;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* version;
    const char* description;
    const char* const* features; // null-terminated
};
static_assert(sizeof(PluginDescriptor) == 88);
static_assert(offsetof(PluginDescriptor, id) == 16);
static_assert(offsetof(PluginDescriptor, features) == 80);

inline constexpr char kPluginFactoryId[] = "clap.plugin-factory";

struct PluginFactory {
    uint32_t (*getPluginCount)(const PluginFactory* factory);
    const PluginDescriptor* (*getPluginDescriptor)(const PluginFactory* factory, uint32_t index);
    const Plugin* (*createPlugin)(const PluginFactory* factory, const Host* host, const char* pluginId);
};
static_assert(sizeof(PluginFactory) == 24);

// --- Host
struct Host {
    Version clapVersion;
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*getExtension)(const Host* host, const char* extensionId);
    void (*requestRestart)(const Host* host);
    void (*requestProcess)(const Host* host);
    void (*requestCallback)(const Host* host);
};
static_assert(sizeof(Host) == 88);
static_assert(offsetof(Host, hostData) == 16);
static_assert(offsetof(Host, getExtension) == 56);
static_assert(offsetof(Host, requestCallback) == 80);

// --- Events
constexpr uint16_t kCoreEventSpaceId = 0;

enum EventFlags : uint32_t {
    kEventIsLive = 1u << 0,
    kEventDontRecord = 1u << 1,
};

enum EventType : uint16_t {
    kEventNoteOn = 0,
    kEventNoteOff = 1,
    kEventNoteChoke = 2,
    kEventNoteEnd = 3,
    kEventNoteExpression = 4,
    kEventParamValue = 5,
    kEventParamMod = 6,
    kEventParamGestureBegin = 7,
    kEventParamGestureEnd = 8,
    kEventTransport = 9,
    kEventMidi = 10,
    kEventMidiSysex = 11,
    kEventMidi2 = 12,
};

struct EventHeader {
    uint32_t size; // of the whole event, header included
    uint32_t time; // frame offset in the block
    uint16_t spaceId;
    uint16_t type;
    uint32_t flags;
};
static_assert(sizeof(EventHeader) == 16);
static_assert(offsetof(EventHeader, spaceId) == 8);
static_assert(offsetof(EventHeader, type) == 10);

struct EventParamValue {
    EventHeader header;
    Id paramId;
    void* cookie;
    int32_t noteId; // -1: any (the wildcards below likewise)
    int16_t portIndex;
    int16_t channel;
    int16_t key;
    double value;
};
static_assert(sizeof(EventParamValue) == 56);
static_assert(offsetof(EventParamValue, paramId) == 16);
static_assert(offsetof(EventParamValue, cookie) == 24);
static_assert(offsetof(EventParamValue, noteId) == 32);
static_assert(offsetof(EventParamValue, key) == 40);
static_assert(offsetof(EventParamValue, value) == 48);

struct EventParamGesture {
    EventHeader header;
    Id paramId;
};
static_assert(sizeof(EventParamGesture) == 20);

// Musical time: 2^31 units per beat; seconds likewise 2^31 per second.
using BeatTime = int64_t;
using SecTime = int64_t;
constexpr double kBeatTimeFactor = 2147483648.0;
constexpr double kSecTimeFactor = 2147483648.0;

enum TransportFlags : uint32_t {
    kTransportHasTempo = 1u << 0,
    kTransportHasBeatsTimeline = 1u << 1,
    kTransportHasSecondsTimeline = 1u << 2,
    kTransportHasTimeSignature = 1u << 3,
    kTransportIsPlaying = 1u << 4,
    kTransportIsRecording = 1u << 5,
    kTransportIsLoopActive = 1u << 6,
    kTransportIsWithinPreRoll = 1u << 7,
};

struct EventTransport {
    EventHeader header;
    uint32_t flags;
    BeatTime songPosBeats;
    SecTime songPosSeconds;
    double tempo;    // beats per minute
    double tempoInc; // tempo change per frame
    BeatTime loopStartBeats;
    BeatTime loopEndBeats;
    SecTime loopStartSeconds;
    SecTime loopEndSeconds;
    BeatTime barStart;
    int32_t barNumber;
    uint16_t tsigNum;
    uint16_t tsigDenom;
};
static_assert(sizeof(EventTransport) == 104);
static_assert(offsetof(EventTransport, flags) == 16);
static_assert(offsetof(EventTransport, songPosBeats) == 24);
static_assert(offsetof(EventTransport, tempo) == 40);
static_assert(offsetof(EventTransport, barStart) == 88);
static_assert(offsetof(EventTransport, tsigDenom) == 102);

struct EventNote {
    EventHeader header;
    int32_t noteId;
    int16_t portIndex;
    int16_t channel;
    int16_t key;
    double velocity; // 0..1
};
static_assert(sizeof(EventNote) == 40);
static_assert(offsetof(EventNote, key) == 24);
static_assert(offsetof(EventNote, velocity) == 32);

struct EventMidi {
    EventHeader header;
    uint16_t portIndex;
    uint8_t data[3];
};
static_assert(sizeof(EventMidi) == 24);
static_assert(offsetof(EventMidi, data) == 18);

struct InputEvents {
    void* ctx;
    uint32_t (*size)(const InputEvents* list);
    const EventHeader* (*get)(const InputEvents* list, uint32_t index);
};
static_assert(sizeof(InputEvents) == 24);

struct OutputEvents {
    void* ctx;
    bool (*tryPush)(const OutputEvents* list, const EventHeader* event);
};
static_assert(sizeof(OutputEvents) == 16);

// --- Processing
struct AudioBuffer {
    float** data32;
    double** data64;
    uint32_t channelCount;
    uint32_t latency;
    uint64_t constantMask;
};
static_assert(sizeof(AudioBuffer) == 32);
static_assert(offsetof(AudioBuffer, channelCount) == 16);

struct Process {
    int64_t steadyTime;
    uint32_t framesCount;
    const EventTransport* transport; // null: free-running, no time this block
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    uint32_t audioInputsCount;
    uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};
static_assert(sizeof(Process) == 64);
static_assert(offsetof(Process, transport) == 16);
static_assert(offsetof(Process, audioInputsCount) == 40);
static_assert(offsetof(Process, inEvents) == 48);

enum ProcessStatus : int32_t {
    kProcessError = 0,
    kProcessContinue = 1,
    kProcessContinueIfNotQuiet = 2,
    kProcessTail = 3,
    kProcessSleep = 4,
};

// --- Plug-in instance
struct Plugin {
    const PluginDescriptor* desc;
    void* pluginData;
    bool (*init)(const Plugin* plugin);
    void (*destroy)(const Plugin* plugin);
    bool (*activate)(const Plugin* plugin, double sampleRate, uint32_t minFramesCount, uint32_t maxFramesCount);
    void (*deactivate)(const Plugin* plugin);
    bool (*startProcessing)(const Plugin* plugin);
    void (*stopProcessing)(const Plugin* plugin);
    void (*reset)(const Plugin* plugin);
    int32_t (*process)(const Plugin* plugin, const Process* process); // a ProcessStatus
    const void* (*getExtension)(const Plugin* plugin, const char* id);
    void (*onMainThread)(const Plugin* plugin);
};
static_assert(sizeof(Plugin) == 96);
static_assert(offsetof(Plugin, init) == 16);
static_assert(offsetof(Plugin, activate) == 32);
static_assert(offsetof(Plugin, process) == 72);
static_assert(offsetof(Plugin, onMainThread) == 88);

} // namespace tessarel::clap

// Code outside the wrapper names the interface as clap::..., as it is
// published.
namespace clap = tessarel::clap;
