#pragma once
// A small VST3 host for tests: loads the built bundle's module with dlopen,
// creates the component through the module's factory and drives it
// through its interfaces only, as hosts do. Its own objects (streams,
// parameter changes, the component handler) are owned by the test and
// count no references.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plugin/vst3/vst3_abi.h"

namespace tessarel::testing {

using namespace tessarel::vst3;

// Objects of the test: queryInterface answers their own interface, the
// references are not counted (the test owns them).
template <typename Interface>
class HostObject : public Interface {
public:
    tresult queryInterface(const TUID& iid, void** obj) override
    {
        const bool known = iid == FUnknown::kIid || iid == Interface::kIid;
        *obj = known ? static_cast<Interface*>(this) : nullptr;
        return known ? kResultOk : kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }

protected:
    ~HostObject() = default;
};

// A stream in memory. Reads and writes move at most `piece` bytes a call;
// `failAfter` bytes in, every call fails.
class MemoryStream final : public HostObject<IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<unsigned char> bytes) : data(std::move(bytes)) {}

    tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
    tresult seek(int64_t pos, int32_t mode, int64_t* result) override;
    tresult tell(int64_t* pos) override;

    std::vector<unsigned char> data;
    std::size_t position = 0;
    std::size_t piece = SIZE_MAX;
    std::size_t failAfter = SIZE_MAX;
    int reads = 0;
};

class ParamQueue final : public HostObject<IParamValueQueue> {
public:
    explicit ParamQueue(ParamID paramId) : id(paramId) {}
    ParamID getParameterId() override { return id; }
    int32_t getPointCount() override { return static_cast<int32_t>(points.size()); }
    tresult getPoint(int32_t index, int32_t& sampleOffset, ParamValue& value) override;
    tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t& index) override;

    ParamID id;
    std::vector<std::pair<int32_t, ParamValue>> points;
};

class ParamChanges final : public HostObject<IParameterChanges> {
public:
    ParamChanges() = default;
    ParamChanges(const ParamChanges&) = delete;
    ParamChanges& operator=(const ParamChanges&) = delete;
    ~ParamChanges();

    int32_t getParameterCount() override { return static_cast<int32_t>(queues.size()); }
    IParamValueQueue* getParameterData(int32_t index) override;
    IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) override;

    // A point, in a queue of its own id (made when needed).
    void add(ParamID id, int32_t offset, ParamValue value);
    void clear();
    // The points of `id`, in order.
    std::vector<std::pair<int32_t, ParamValue>> pointsOf(ParamID id) const;

    std::vector<ParamQueue*> queues;
};

// The events of one block, in the host's order.
class Vst3EventList final : public HostObject<IEventList> {
public:
    int32_t getEventCount() override { return static_cast<int32_t>(events.size()); }
    tresult getEvent(int32_t index, Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return kInvalidArgument;
        e = events[static_cast<std::size_t>(index)];
        return kResultOk;
    }
    tresult addEvent(Event& e) override
    {
        events.push_back(e);
        return kResultOk;
    }
    std::vector<Event> events;
};

struct HandlerCall {
    enum Kind { begin, perform, end, restart, programListChange } kind;
    int64_t id; // parameter id, restart flags, or program index
    ParamValue value;
};

class ComponentHandler final : public IComponentHandler, public IUnitHandler {
public:
    // The unit handler only when `offerUnitHandler`.
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    tresult beginEdit(ParamID id) override;
    tresult performEdit(ParamID id, ParamValue valueNormalized) override;
    tresult endEdit(ParamID id) override;
    tresult restartComponent(int32_t flags) override;
    tresult notifyUnitSelection(UnitID) override { return kResultOk; }
    tresult notifyProgramListChange(ProgramListID listId, int32_t programIndex) override;

    // Calls with restart flags including `flags`.
    int restartsWith(int32_t flags) const;
    std::vector<HandlerCall> calls;
    bool offerUnitHandler = true;
};

class HostApplication final : public HostObject<IHostApplication> {
public:
    tresult getName(String128 name) override;
    tresult createInstance(const TUID&, const TUID&, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
};

// A process context with a playing transport at `quarters` and `bpm`.
ProcessContext playingContext(double quarters, double bpm, double sampleRate);

// The loaded module; its factory.
class Vst3Module {
public:
    // `callEntry` false: a host that never calls the module's entry and
    // exit functions.
    explicit Vst3Module(const std::string& path = defaultPath(), bool callEntry = true);
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    static std::string defaultPath();
    bool loaded() const { return factory != nullptr; }
    void* symbol(const char* name) const;

    void* handle = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    std::string failure;
};

class Vst3TestHost {
public:
    // Loads the module (when not given one), makes and initialises the
    // component and hands it the handler.
    explicit Vst3TestHost(Vst3Module* module = nullptr);
    // Adopts a component made in this program (one reference).
    explicit Vst3TestHost(IComponent* made);
    ~Vst3TestHost();
    Vst3TestHost(const Vst3TestHost&) = delete;
    Vst3TestHost& operator=(const Vst3TestHost&) = delete;

    bool loaded() const { return component != nullptr && processor != nullptr && controller != nullptr; }
    const std::string& failure() const { return failure_; }

    // setupProcessing, setActive(true), setProcessing(true).
    bool activate(double sampleRate, int32_t maxBlock, int32_t sampleSize = kSample32);
    void deactivate();

    // One block; `changes` and `context` may be null. The component's
    // output parameter changes land in `output` (cleared first).
    template <typename Sample>
    tresult process(Sample** in, Sample** out, int32_t frames, ParamChanges* changes, ProcessContext* context);

    // State through a memory stream.
    std::vector<unsigned char> saveState();
    tresult loadState(const std::vector<unsigned char>& bytes, std::size_t piece = SIZE_MAX);

    ParamValue value(ParamID id) { return controller->getParamNormalized(id); }
    std::string title(ParamID id);
    std::string text(ParamID id, ParamValue value);
    ParameterInfo info(int32_t index);

    template <typename Interface>
    Interface* query()
    {
        void* obj = nullptr;
        if (component == nullptr || component->queryInterface(Interface::kIid, &obj) != kResultOk)
            return nullptr;
        static_cast<Interface*>(obj)->release(); // the host's reference is `component`
        return static_cast<Interface*>(obj);
    }

    Vst3Module* module = nullptr;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    ComponentHandler handler;
    HostApplication application;
    ParamChanges output;
    IEventList* inputEvents = nullptr; // the event bus's events for process()
    double sampleRate = 44100.0;
    int32_t sampleSize = kSample32;

private:
    void start();
    Vst3Module* owned_ = nullptr;
    bool active_ = false;
    std::string failure_;
};

std::string utf8Of(const char16* text, std::size_t capacity);

} // namespace tessarel::testing
