/*
 * Declares the calls and records that cross between host and plug-in; the little code that runs
 * builds ids, compares them and measures rectangles. A host starts at the factory, creates an
 * object by class id and reaches its other sides through queryInterface with an interface's kIid.
 * Set-up calls precede process, which receives one block's audio, parameter changes, events and
 * transport in ProcessData. Controller interfaces carry the parameters and the editor, while
 * handler, frame and run-loop interfaces lead back to the host. Reordering virtual methods breaks
 * calls with hosts even though it still compiles.
 */
#pragma once
// The VST3 binary interface between a host and a plug-in, as far as a
// single-component stereo effect with an embedded editor uses it. Written
// from the published ABI facts (interface ids, method order, record layouts,
// result codes); every record's size and offsets are pinned with
// static_asserts for the 64-bit targets we build (x86-64 Linux and x64
// Windows: natural alignment, little-endian, one calling convention).
//
// An interface is a class of pure virtual methods without a virtual
// destructor, so that its object starts with a pointer to a method table
// holding exactly the listed methods in order, after those of its base.
#include <cstddef>
#include <cstdint>

namespace tessarel::vst3 {

// --- Basic types
using tresult = int32_t;
using char16 = char16_t;
using TChar = char16;
using String128 = char16[128];
using ParamID = uint32_t;
using ParamValue = double;
using SpeakerArrangement = uint64_t;
using MediaType = int32_t;
using BusDirection = int32_t;
using UnitID = int32_t;
using ProgramListID = int32_t;
using FIDString = const char*;
using TBool = uint8_t;

// Passed as a pointer to its 16 bytes wherever a method takes one (the
// references below).
struct TUID {
    // Plain bytes give an alignment of 1, so an id can be viewed at any address a host passes and
    // needs no padding inside a record.
    uint8_t bytes[16];
};
static_assert(sizeof(TUID) == 16);

// A loop rather than memcmp, so that ids can also be compared in constant expressions.
constexpr bool operator==(const TUID& a, const TUID& b)
{
    for (int i = 0; i < 16; ++i) {
        if (a.bytes[i] != b.bytes[i])
            return false;
    }
    return true;
}

// Result codes: COM values on Windows, small numbers elsewhere.
#if defined(_WIN32)
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);
constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);
#else
// On this side kNoInterface is the one negative code, while the COM failure codes are all
// negative. Compare with the named constants; a test on the sign would miss most failures here.
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif
// Yes is 0 and no is 1, so using a tresult directly as a condition inverts the answer.
constexpr tresult kResultTrue = kResultOk;

// An interface id from its four published words. Linux: the words
// big-endian in order. Windows (COM GUID order): the first word
// little-endian, the second as its two halves each little-endian (high half
// first), the last two big-endian.
constexpr TUID makeTuid(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4)
{
    TUID id{};
    auto put = [&id](int at, uint32_t word, bool littleEndian) {
        for (int i = 0; i < 4; ++i) {
            // For the word 0x22888DDB, big-endian order shifts by 24, 16, 8 and 0 and stores 22 88
            // 8D DB; little-endian order stores DB 8D 88 22.
            const int shift = littleEndian ? 8 * i : 8 * (3 - i);
            id.bytes[at + i] = static_cast<uint8_t>(word >> shift);
        }
    };
#if defined(_WIN32)
    put(0, l1, true);
    // The second word 0x156E45AE becomes 6E 15 AE 45: the halves keep their order and the bytes
    // inside each half swap.
    id.bytes[4] = static_cast<uint8_t>(l2 >> 16);
    id.bytes[5] = static_cast<uint8_t>(l2 >> 24);
    id.bytes[6] = static_cast<uint8_t>(l2);
    id.bytes[7] = static_cast<uint8_t>(l2 >> 8);
#else
    put(0, l1, false);
    put(4, l2, false);
#endif
    // The last eight bytes are the same on both platforms.
    put(8, l3, false);
    put(12, l4, false);
    return id;
}

// --- FUnknown
class FUnknown {
public:
    // On success *obj carries a reference the caller must release. An object with several
    // interface bases must store the pointer converted to the requested one, because each base has
    // its own method table at its own address.
    virtual tresult queryInterface(const TUID& iid, void** obj) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
    // This is COM's IUnknown id. Each derived interface hides it with a kIid of its own; one that
    // forgot to would silently answer to its base's id.
    static constexpr TUID kIid = makeTuid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);

protected:
    // Protected, so deleting through an interface pointer does not compile; callers give objects
    // up with release().
    ~FUnknown() = default;
};

// --- Streams
class IBStream : public FUnknown {
public:
    enum SeekMode : int32_t { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
    // Success may still mean fewer bytes than asked, so the count must be checked as well as the
    // result; readUpTo does both.
    virtual tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    // Positions are 64-bit although one read or write counts in int32, so a stream can be longer
    // than a single transfer.
    virtual tresult seek(int64_t pos, int32_t mode, int64_t* result) = 0;
    virtual tresult tell(int64_t* pos) = 0;
    static constexpr TUID kIid = makeTuid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);

protected:
    ~IBStream() = default;
};

// --- Factory
struct PFactoryInfo {
    static constexpr int32_t kUnicode = 0x10;
    char vendor[64];
    char url[256];
    char email[128];
    // The texts before it take 64 + 256 + 128 = 448 bytes, a multiple of 4, so no padding arises.
    int32_t flags;
};
static_assert(sizeof(PFactoryInfo) == 452);
static_assert(offsetof(PFactoryInfo, flags) == 448);

// The largest int32, used as a cardinality that puts no practical limit on the number of
// instances.
constexpr int32_t kManyInstances = 0x7FFFFFFF;

struct PClassInfo {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};
static_assert(sizeof(PClassInfo) == 116);
static_assert(offsetof(PClassInfo, category) == 20);
static_assert(offsetof(PClassInfo, name) == 52);

// Begins with the same 116 bytes as PClassInfo and appends to them, so the shared fields keep
// their offsets.
struct PClassInfo2 {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};
static_assert(sizeof(PClassInfo2) == 440);
static_assert(offsetof(PClassInfo2, classFlags) == 116);
static_assert(offsetof(PClassInfo2, subCategories) == 120);
static_assert(offsetof(PClassInfo2, vendor) == 248);
static_assert(offsetof(PClassInfo2, version) == 312);
static_assert(offsetof(PClassInfo2, sdkVersion) == 376);

// The category texts stay 8-bit while the other texts become UTF-16. The name therefore takes 128
// bytes, and classFlags moves from offset 116 to 52 + 128 = 180.
struct PClassInfoW {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char16 name[64];
    uint32_t classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};
static_assert(sizeof(PClassInfoW) == 696);
static_assert(offsetof(PClassInfoW, name) == 52);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
static_assert(offsetof(PClassInfoW, subCategories) == 184);
static_assert(offsetof(PClassInfoW, vendor) == 312);
static_assert(offsetof(PClassInfoW, version) == 440);
static_assert(offsetof(PClassInfoW, sdkVersion) == 568);

class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    // Despite the string type, cid and iid point to 16 raw id bytes. They may contain zeros and
    // have no terminator, so string functions must not touch them.
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;
    static constexpr TUID kIid = makeTuid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

protected:
    ~IPluginFactory() = default;
};

// Single inheritance appends new methods after the inherited ones, so one object pointer serves
// the older factory ids as well as this one.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;
    static constexpr TUID kIid = makeTuid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
    // A factory that keeps the context beyond this call needs a reference of its own, which it
    // must release later.
    virtual tresult setHostContext(FUnknown* context) = 0;
    static constexpr TUID kIid = makeTuid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

protected:
    ~IPluginFactory3() = default;
};

// --- Plug-in base and host application
class IPluginBase : public FUnknown {
public:
    // The context is the host's object, to be queried for interfaces such as IHostApplication. A
    // successful call is paired with terminate, where references taken from the context are given
    // back.
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
    static constexpr TUID kIid = makeTuid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);

protected:
    ~IPluginBase() = default;
};

// Implemented by the host and called by the plug-in, the reverse direction of IPluginBase.
class IHostApplication : public FUnknown {
public:
    virtual tresult getName(String128 name) = 0;
    // The ids are TUID references here and FIDString in the factory, but both forms pass the
    // address of 16 bytes.
    virtual tresult createInstance(const TUID& cid, const TUID& iid, void** obj) = 0;
    static constexpr TUID kIid = makeTuid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);

protected:
    ~IHostApplication() = default;
};

class IPlugInterfaceSupport : public FUnknown {
public:
    // The answer is a tresult: kResultTrue, which is 0, means supported.
    virtual tresult isPlugInterfaceSupported(const TUID& iid) = 0;
    static constexpr TUID kIid = makeTuid(0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA);

protected:
    ~IPlugInterfaceSupport() = default;
};

// --- Component
enum MediaTypes : int32_t { kAudio = 0, kEvent = 1 };
// These enums are unscoped with an int32_t base, so their values pass straight into the int32
// parameters and fields without a cast and with a fixed size.
enum BusDirections : int32_t { kInput = 0, kOutput = 1 };
enum BusTypes : int32_t { kMain = 0, kAux = 1 };
enum IoModes : int32_t { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

// The name takes 128 * 2 = 256 bytes, which puts busType at 12 + 256 = 268.
struct BusInfo {
    static constexpr uint32_t kDefaultActive = 1;
    MediaType mediaType;
    BusDirection direction;
    int32_t channelCount;
    String128 name;
    int32_t busType;
    uint32_t flags;
};
static_assert(sizeof(BusInfo) == 276);
static_assert(offsetof(BusInfo, name) == 12);
static_assert(offsetof(BusInfo, busType) == 268);
static_assert(offsetof(BusInfo, flags) == 272);

struct RoutingInfo {
    MediaType mediaType;
    int32_t busIndex;
    int32_t channel;
};
static_assert(sizeof(RoutingInfo) == 12);

// The inherited methods fill slots 0 to 4 of the table, three from FUnknown and two from
// IPluginBase, so getControllerClassId sits in slot 5.
class IComponent : public IPluginBase {
public:
    virtual tresult getControllerClassId(TUID& classId) = 0;
    virtual tresult setIoMode(int32_t mode) = 0;
    virtual int32_t getBusCount(MediaType type, BusDirection dir) = 0;
    // Indices run from 0 to getBusCount(type, dir) - 1, counted separately for each media type and
    // direction.
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) = 0;
    // Activation comes after setupProcessing and before setProcessing; buffers that depend on the
    // sample rate or block size can be made ready at this point.
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    static constexpr TUID kIid = makeTuid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

protected:
    ~IComponent() = default;
};

// --- Processing records
enum ProcessModes : int32_t { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
// The chosen size also tells which pointer of the AudioBusBuffers union is valid.
enum SymbolicSampleSizes : int32_t { kSample32 = 0, kSample64 = 1 };

namespace speaker {
// Each speaker has one bit, so the number of set bits is the channel count: 0x3 has two.
constexpr SpeakerArrangement kStereo = 0x3;
// Mono has a speaker bit of its own, 0x80000, and is not the left bit alone. The braced 1 makes
// the shift 64 bits wide, like the type.
constexpr SpeakerArrangement kMono = SpeakerArrangement{1} << 19;
} // namespace speaker

// The three int32 fields end at 12 and the double needs a multiple of 8, so four padding bytes
// precede sampleRate.
struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
};
static_assert(sizeof(ProcessSetup) == 24);
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8);
static_assert(offsetof(ProcessSetup, sampleRate) == 16);

struct AudioBusBuffers {
    int32_t numChannels;
    // Bit n marks channel n as silent, so a stereo bus with both channels silent has 0x3.
    uint64_t silenceFlags;
    // Both members share the eight bytes at offset 16; symbolicSampleSize in ProcessData decides
    // which one may be read.
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8);
static_assert(offsetof(AudioBusBuffers, channelBuffers32) == 16);

struct Chord {
    uint8_t keyNote;
    uint8_t rootNote;
    int16_t chordMask;
};
static_assert(sizeof(Chord) == 4);

struct FrameRate {
    uint32_t framesPerSecond;
    uint32_t flags;
};
static_assert(sizeof(FrameRate) == 8);

// Its 8-byte alignment rounds the end of the last field, 108, up to a size of 112.
struct ProcessContext {
    // The low three flags describe the transport, while the names ending in Valid tell which
    // fields may be read. A state of 0x402 is kTempoValid with kPlaying: tempo holds a value, but
    // projectTimeMusic must be ignored. No flag guards sampleRate or projectTimeSamples.
    enum StatesAndFlags : uint32_t {
        kPlaying = 1u << 1,
        kCycleActive = 1u << 2,
        kRecording = 1u << 3,
        kSystemTimeValid = 1u << 8,
        kProjectTimeMusicValid = 1u << 9,
        kTempoValid = 1u << 10,
        kBarPositionValid = 1u << 11,
        kCycleValid = 1u << 12,
        kTimeSigValid = 1u << 13,
        kSmpteValid = 1u << 14,
        kClockValid = 1u << 15,
        kContTimeValid = 1u << 17,
        kChordValid = 1u << 18,
    };
    uint32_t state;
    double sampleRate;
    int64_t projectTimeSamples;
    int64_t systemTime;
    int64_t continousTimeSamples;
    double projectTimeMusic;
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    Chord chord;
    int32_t smpteOffsetSubframes;
    FrameRate frameRate;
    int32_t samplesToNextClock;
};
static_assert(sizeof(ProcessContext) == 112);
static_assert(offsetof(ProcessContext, sampleRate) == 8);
static_assert(offsetof(ProcessContext, projectTimeSamples) == 16);
static_assert(offsetof(ProcessContext, systemTime) == 24);
static_assert(offsetof(ProcessContext, continousTimeSamples) == 32);
static_assert(offsetof(ProcessContext, projectTimeMusic) == 40);
static_assert(offsetof(ProcessContext, barPositionMusic) == 48);
static_assert(offsetof(ProcessContext, cycleStartMusic) == 56);
static_assert(offsetof(ProcessContext, cycleEndMusic) == 64);
static_assert(offsetof(ProcessContext, tempo) == 72);
static_assert(offsetof(ProcessContext, timeSigNumerator) == 80);
static_assert(offsetof(ProcessContext, timeSigDenominator) == 84);
static_assert(offsetof(ProcessContext, chord) == 88);
static_assert(offsetof(ProcessContext, smpteOffsetSubframes) == 92);
static_assert(offsetof(ProcessContext, frameRate) == 96);
static_assert(offsetof(ProcessContext, samplesToNextClock) == 104);

// --- Parameter changes and events
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    // Offsets count samples from the start of the current block, and values are normalised to 0..1
    // whatever the parameter's plain range.
    virtual tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) = 0;
    static constexpr TUID kIid = makeTuid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

protected:
    ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown {
public:
    virtual int32_t getParameterCount() = 0;
    // The index counts the parameters changed in this block, not positions in the controller's
    // list; the queue's getParameterId() tells which parameter it is.
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) = 0;
    static constexpr TUID kIid = makeTuid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

protected:
    ~IParameterChanges() = default;
};

// Tuning comes before velocity here, but after noteId in NoteOffEvent, so code for one record
// cannot be reused for the other by offset.
struct NoteOnEvent {
    int16_t channel;
    int16_t pitch;
    float tuning;
    float velocity;
    int32_t length;
    int32_t noteId;
};
static_assert(sizeof(NoteOnEvent) == 20);

struct NoteOffEvent {
    int16_t channel;
    int16_t pitch;
    float velocity;
    int32_t noteId;
    float tuning;
};
static_assert(sizeof(NoteOffEvent) == 16);

struct DataEvent {
    uint32_t size;
    uint32_t type;
    // The record holds just a pointer, so copying the event does not copy the data; bytes needed
    // after the process call must be copied separately.
    const uint8_t* bytes;
};
static_assert(sizeof(DataEvent) == 16);

struct LegacyMidiCcOutEvent {
    // Unsigned because kAfterTouch (128) and kPitchBend (129) do not fit an int8_t.
    uint8_t controlNumber;
    int8_t channel;
    int8_t value;
    int8_t value2;
};

// The type selects the union member to read. The header fields end at 20, and the pointer in
// DataEvent aligns the union to 8, so it starts at 24.
struct Event {
    enum EventTypes : uint16_t {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kLegacyMidiCcOutEvent = 65535,
    };
    int32_t busIndex;
    int32_t sampleOffset;
    double ppqPosition;
    uint16_t flags;
    uint16_t type;
    union {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        LegacyMidiCcOutEvent midiCcOut;
        // Fixes the room for the payload at 24 bytes, giving 24 + 24 = 48 for the whole event.
        uint8_t space[24];
    };
};
static_assert(sizeof(Event) == 48);
static_assert(offsetof(Event, ppqPosition) == 8);
static_assert(offsetof(Event, flags) == 16);
static_assert(offsetof(Event, type) == 18);
static_assert(offsetof(Event, noteOn) == 24);

class IEventList : public FUnknown {
public:
    virtual int32_t getEventCount() = 0;
    virtual tresult getEvent(int32_t index, Event& e) = 0;
    virtual tresult addEvent(Event& e) = 0;
    static constexpr TUID kIid = makeTuid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

protected:
    ~IEventList() = default;
};

// Five int32 fields take 20 bytes, padding brings the first pointer to 24, and seven pointers end
// at 80. The change lists, event lists and context are optional in VST3, so they need a null check
// before use.
struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    // May be 0 when the host just delivers parameter changes, and then there is no audio to touch.
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};
static_assert(sizeof(ProcessData) == 80);
static_assert(offsetof(ProcessData, inputs) == 24);
static_assert(offsetof(ProcessData, outputs) == 32);
static_assert(offsetof(ProcessData, inputParameterChanges) == 40);
static_assert(offsetof(ProcessData, outputParameterChanges) == 48);
static_assert(offsetof(ProcessData, inputEvents) == 56);
static_assert(offsetof(ProcessData, outputEvents) == 64);
static_assert(offsetof(ProcessData, processContext) == 72);

// Derives from FUnknown, not IComponent, so a host holding the component gets here through
// queryInterface.
class IAudioProcessor : public FUnknown {
public:
    // The host proposes one arrangement per bus. After a kResultFalse it can ask getBusArrangement
    // for what the plug-in uses instead.
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs,
                                       int32_t numOuts) = 0;
    virtual tresult getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t getLatencySamples() = 0;
    // Called while the component is inactive. Its maxSamplesPerBlock is the upper bound for
    // numSamples in later process calls, so work buffers can be sized from it.
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    // Runs on the host's audio thread under a deadline, so an implementation must avoid locks,
    // allocation and other waiting.
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32_t getTailSamples() = 0;
    static constexpr TUID kIid = makeTuid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

protected:
    ~IAudioProcessor() = default;
};

namespace context_requirements {
// These bits are numbered differently from ProcessContext::StatesAndFlags: kNeedTempo is bit 6 but
// kTempoValid is bit 10. The two sets must not be mixed.
constexpr uint32_t kNeedSystemTime = 1u << 0;
constexpr uint32_t kNeedContinousTimeSamples = 1u << 1;
constexpr uint32_t kNeedProjectTimeMusic = 1u << 2;
constexpr uint32_t kNeedBarPositionMusic = 1u << 3;
constexpr uint32_t kNeedCycleMusic = 1u << 4;
constexpr uint32_t kNeedSamplesToNextClock = 1u << 5;
constexpr uint32_t kNeedTempo = 1u << 6;
constexpr uint32_t kNeedTimeSignature = 1u << 7;
constexpr uint32_t kNeedChord = 1u << 8;
constexpr uint32_t kNeedFrameRate = 1u << 9;
constexpr uint32_t kNeedTransportState = 1u << 10;
} // namespace context_requirements

class IProcessContextRequirements : public FUnknown {
public:
    // Answers with the needed bits joined by OR; tempo and transport state together are 0x40 |
    // 0x400 = 0x440.
    virtual uint32_t getProcessContextRequirements() = 0;
    static constexpr TUID kIid = makeTuid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);

protected:
    ~IProcessContextRequirements() = default;
};

// --- Edit controller
struct ParameterInfo {
    // Bits 5 to 14 are not named here, so the next flag after kIsHidden is 0x8000. kIsBypass has
    // the same number as kBypassId, 0x10000, but one is a flag and the other an id.
    enum ParameterFlags : int32_t {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // Counts steps, not values: 0 means continuous and 1 a switch with two positions. A list of n
    // entries has n - 1, as kProgramSteps does.
    int32_t stepCount;
    // The fields before it end at 4 + 3 * 256 + 4 = 776, already a multiple of 8, so the double
    // needs no padding.
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32_t flags;
};
static_assert(sizeof(ParameterInfo) == 792);
static_assert(offsetof(ParameterInfo, title) == 4);
static_assert(offsetof(ParameterInfo, shortTitle) == 260);
static_assert(offsetof(ParameterInfo, units) == 516);
static_assert(offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ParameterInfo, unitId) == 784);
static_assert(offsetof(ParameterInfo, flags) == 788);

// Single bits, so one restartComponent call can report several changes: values and latency
// together are 4 | 8 = 12.
enum RestartFlags : int32_t {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
};

// The plug-in reports edits made in its editor this way. beginEdit and endEdit enclose the
// performEdit calls of one gesture, which lets the host record them as a single change.
class IComponentHandler : public FUnknown {
public:
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32_t flags) = 0;
    static constexpr TUID kIid = makeTuid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

protected:
    ~IComponentHandler() = default;
};

// Declared ahead because createView returns a pointer to it before the full interface appears.
class IPlugView;

class IEditController : public IPluginBase {
public:
    // Receives the state the component saved, so the controller can show the same values; setState
    // and getState below carry the controller's own data.
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32_t getParameterCount() = 0;
    virtual tresult getParameterInfo(int32_t paramIndex, ParameterInfo& info) = 0;
    // An array parameter is really a pointer, so sizeof(string) is 8 here; the 128 characters are
    // an agreement the implementation must keep.
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    // Both conversions are pure questions about a value and leave the current parameter value
    // alone.
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    // The caller owns the returned reference and must release the view. The name is compared by
    // content with kEditorViewName, not by pointer.
    virtual IPlugView* createView(FIDString name) = 0;
    static constexpr TUID kIid = makeTuid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

protected:
    ~IEditController() = default;
};

enum KnobModes : int32_t { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };

// Unlike IPluginFactory2 this does not extend its predecessor's table. It is a separate interface
// that has to be requested by its own id.
class IEditController2 : public FUnknown {
public:
    virtual tresult setKnobMode(int32_t mode) = 0;
    // A non-zero onlyCheck asks whether help exists, without opening it.
    virtual tresult openHelp(TBool onlyCheck) = 0;
    virtual tresult openAboutBox(TBool onlyCheck) = 0;
    static constexpr TUID kIid = makeTuid(0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038);

protected:
    ~IEditController2() = default;
};

// Controller numbers of IMidiMapping beyond the 128 control changes.
constexpr int16_t kAfterTouch = 128;
// Both numbers lie beyond the proxies: proxyIdOf(129) would give 0x20081, which kindOf reports as
// unknown.
constexpr int16_t kPitchBend = 129;

// VST3 has no input event for control changes, so the host asks here for a parameter and sends
// controller moves as changes to it. For controller 7, proxyIdOf gives 0x20007.
class IMidiMapping : public FUnknown {
public:
    virtual tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel, int16_t midiControllerNumber,
                                                ParamID& id) = 0;
    static constexpr TUID kIid = makeTuid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);

protected:
    ~IMidiMapping() = default;
};

// The host passes on live controller input through this interface, so a plug-in can link the moved
// controller to a parameter.
class IMidiLearn : public FUnknown {
public:
    virtual tresult onLiveMIDIControllerInput(int32_t busIndex, int16_t channel, int16_t midiCC) = 0;
    static constexpr TUID kIid = makeTuid(0x6B2449CC, 0x419740B5, 0xAB3C79DA, 0xC5FE5C86);

protected:
    ~IMidiLearn() = default;
};

// --- Units and program lists
constexpr UnitID kRootUnitId = 0;
// The root has no parent, and since 0 is the root's own id, the absence of one needs a negative
// value.
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    // Links the unit to the ProgramListInfo with the same id, or holds kNoProgramListId when it
    // has no programs.
    ProgramListID programListId;
};
static_assert(sizeof(UnitInfo) == 268);
static_assert(offsetof(UnitInfo, name) == 8);
static_assert(offsetof(UnitInfo, programListId) == 264);

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32_t programCount;
};
static_assert(sizeof(ProgramListInfo) == 264);
static_assert(offsetof(ProgramListInfo, programCount) == 260);

// Units and lists are enumerated by index but otherwise addressed by id, and the two differ:
// kFactoryListId is 1, while list indices start at 0.
class IUnitInfo : public FUnknown {
public:
    virtual int32_t getUnitCount() = 0;
    virtual tresult getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;
    virtual int32_t getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32_t listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32_t programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32_t programIndex, FIDString attributeId,
                                   String128 attributeValue) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32_t programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                        String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32_t busIndex, int32_t channel,
                                 UnitID& unitId) = 0;
    virtual tresult setUnitProgramData(int32_t listOrUnitId, int32_t programIndex, IBStream* data) = 0;
    static constexpr TUID kIid = makeTuid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);

protected:
    ~IUnitInfo() = default;
};

// The host's counterpart to IUnitInfo: the plug-in calls it when the selected unit or a program
// list changes on its side.
class IUnitHandler : public FUnknown {
public:
    virtual tresult notifyUnitSelection(UnitID unitId) = 0;
    virtual tresult notifyProgramListChange(ProgramListID listId, int32_t programIndex) = 0;
    static constexpr TUID kIid = makeTuid(0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56);

protected:
    ~IUnitHandler() = default;
};

// --- Editor view
struct ViewRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    // The right and bottom edges are exclusive: left 10 and right 110 make a width of 100.
    int32_t getWidth() const { return right - left; }
    int32_t getHeight() const { return bottom - top; }
};
static_assert(sizeof(ViewRect) == 16);

// The editor's type names arrive as host strings, so they must be compared by content, never by
// address.
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";
constexpr const char* kPlatformTypeHWND = "HWND";
constexpr const char* kEditorViewName = "editor";

class IPlugFrame;

// The host calls setFrame before attached, so the view can reach the frame while it builds its
// window. It calls removed before the parent window goes away.
class IPlugView : public FUnknown {
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    // The type tells how to read parent: an HWND on Windows, or an X11 window id carried in the
    // pointer's value, which must not be dereferenced.
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    // The rectangle goes both ways: the host proposes a size and the view may change it in place
    // to one it can show.
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
    static constexpr TUID kIid = makeTuid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

protected:
    ~IPlugView() = default;
};

class IPlugFrame : public FUnknown {
public:
    // The view asks for a new size here, and the host answers through the view's onSize, so an
    // implementation must expect that call while resizeView is still running.
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
    static constexpr TUID kIid = makeTuid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

protected:
    ~IPlugFrame() = default;
};

class IPlugViewContentScaleSupport : public FUnknown {
public:
    using ScaleFactor = float;
    // A factor of 2.0 asks for twice the normal size in each direction.
    virtual tresult setContentScaleFactor(ScaleFactor factor) = 0;
    static constexpr TUID kIid = makeTuid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);

protected:
    ~IPlugViewContentScaleSupport() = default;
};

// The Linux run loop a host offers through its IPlugFrame.
using FileDescriptor = int;

// Implemented by the plug-in and called by the host's run loop when a registered descriptor is
// ready, so the editor needs no thread of its own to wait.
class IEventHandler : public FUnknown {
public:
    virtual void onFDIsSet(FileDescriptor fd) = 0;
    static constexpr TUID kIid = makeTuid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

protected:
    ~IEventHandler() = default;
};

class ITimerHandler : public FUnknown {
public:
    virtual void onTimer() = 0;
    static constexpr TUID kIid = makeTuid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

protected:
    ~ITimerHandler() = default;
};

using TimerInterval = uint64_t;

// Obtained by querying the host's IPlugFrame. Handlers must be unregistered before they are
// destroyed, or the loop would call into freed memory.
class IRunLoop : public FUnknown {
public:
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    // Takes the handler without a descriptor, so the handler's identity alone decides what is
    // removed.
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
    static constexpr TUID kIid = makeTuid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

protected:
    ~IRunLoop() = default;
};

// Every interface object is one pointer to its method table.
static_assert(sizeof(FUnknown*) == 8);

} // namespace tessarel::vst3
