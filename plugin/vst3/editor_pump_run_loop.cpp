// Linux: the editor pumped by the host's run loop. Its handlers are objects
// of their own with a reference count, since the host holds them: a host may
// keep one a moment after we unregister it, or unregister it (and drop its
// reference) from inside its own callback.
#include "plugin/vst3/editor_pump.h"
#include "plugin/vst3/reference_count.h"
#include "plugin/vst3/vst3_abi.h"

namespace tessarel::vst3 {

namespace {

template <typename Interface>
class PumpHandler : public Interface {
public:
    explicit PumpHandler(PumpTarget& target) : target_(&target) {}

    tresult queryInterface(const TUID& requested, void** object) override
    {
        if (object == nullptr)
            return kInvalidArgument;
        if (requested == FUnknown::kIid || requested == Interface::kIid) {
            addRef();
            *object = static_cast<Interface*>(this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return refs_.add(); }
    uint32_t release() override
    {
        return refs_.release([this] { delete this; });
    }

    // After this the handler calls nobody, whoever still calls it.
    void detach() { target_ = nullptr; }

protected:
    // Appended after the interface's methods; only release() deletes.
    virtual ~PumpHandler() = default;

    void serve()
    {
        // The call may end with the host dropping its reference.
        addRef();
        if (target_ != nullptr)
            target_->pump();
        release();
    }

private:
    ReferenceCount refs_;
    PumpTarget* target_;
};

class TimerHandler final : public PumpHandler<ITimerHandler> {
public:
    using PumpHandler::PumpHandler;
    void onTimer() override { serve(); }
};

class DescriptorHandler final : public PumpHandler<IEventHandler> {
public:
    DescriptorHandler(PumpTarget& target, int fd) : PumpHandler(target), fd_(fd) {}
    void onFDIsSet(int fd) override
    {
        if (fd == fd_)
            serve();
    }

private:
    int fd_;
};

class RunLoopPump final : public EditorPump {
public:
    RunLoopPump(IRunLoop* loop, PumpTarget& target, int eventFd) : loop_(loop)
    {
        timer_ = new TimerHandler(target);
        if (loop_->registerTimer(timer_, kEditorIdleMs) != kResultOk)
            dropHandler(timer_);
        if (eventFd >= 0) {
            descriptor_ = new DescriptorHandler(target, eventFd);
            if (loop_->registerEventHandler(descriptor_, eventFd) != kResultOk)
                dropHandler(descriptor_);
        }
    }
    ~RunLoopPump() override
    {
        if (timer_ != nullptr) {
            loop_->unregisterTimer(timer_);
            dropHandler(timer_);
        }
        if (descriptor_ != nullptr) {
            loop_->unregisterEventHandler(descriptor_);
            dropHandler(descriptor_);
        }
        loop_->release();
    }
    bool serving() const { return timer_ != nullptr || descriptor_ != nullptr; }

private:
    template <typename Handler>
    static void dropHandler(Handler*& handler)
    {
        handler->detach();
        handler->release();
        handler = nullptr;
    }

    IRunLoop* loop_;
    TimerHandler* timer_ = nullptr;
    DescriptorHandler* descriptor_ = nullptr;
};

} // namespace

std::unique_ptr<EditorPump> startEditorPump(IPlugFrame* frame, uintptr_t, int eventFd, PumpTarget& target)
{
    if (frame == nullptr)
        return nullptr;
    void* found = nullptr;
    if (frame->queryInterface(IRunLoop::kIid, &found) != kResultOk || found == nullptr)
        return nullptr;
    auto pump = std::make_unique<RunLoopPump>(static_cast<IRunLoop*>(found), target, eventFd);
    if (!pump->serving())
        return nullptr;
    return pump;
}

} // namespace tessarel::vst3
