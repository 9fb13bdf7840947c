/*
 * Plays the host window's side for an editor view and records what the view asks of it. The view
 * obtains the interfaces through queryInterface and registers its handlers; a test then calls
 * turn() for each step, which runs timers before descriptors. Every list entry holds one reference
 * to its handler, taken on registration and given back by drop(). Resize requests and the view's
 * answers are kept in public vectors for tests to read.
 */
#pragma once
// A Linux host's frame for the editor view tests, with a run loop of the
// test's own (IRunLoop): handlers are referenced while registered, all
// timers fire on each turn, descriptors when poll says they are readable,
// and a handler unregistered during a turn is not called again.
#include <poll.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "plugin/vst3/vst3_abi.h"

namespace tessarel::vst3 {

class TestFrame final : public IPlugFrame, public IRunLoop {
public:
    explicit TestFrame(bool offerRunLoop = true) : offerRunLoop_(offerRunLoop) {}

    tresult queryInterface(const TUID& requested, void** object) override
    {
        // The casts matter: the two bases sit at different addresses, and a void pointer must
        // point to the interface asked for. FUnknown is answered through IPlugFrame so that the
        // object has one identity.
        if (requested == FUnknown::kIid || requested == IPlugFrame::kIid) {
            *object = static_cast<IPlugFrame*>(this);
        } else if (offerRunLoop_ && requested == IRunLoop::kIid) {
            *object = static_cast<IRunLoop*>(this);
        } else {
            *object = nullptr;
            return kNoInterface;
        }
        ++references;
        return kResultOk;
    }
    uint32_t addRef() override { return ++references; }
    // Reaching zero deletes nothing. The test owns the frame and can read the count to see whether
    // the view gave back its references.
    uint32_t release() override { return --references; }

    tresult resizeView(IPlugView* view, ViewRect* size) override
    {
        // Recorded before the decision, so refused sizes are listed too, while sizeAnswers grows
        // only for accepted ones.
        requests.push_back(*size);
        if (!acceptResize)
            return kResultFalse;
        // As hosts do: the view is told its new size at once.
        sizeAnswers.push_back(view->onSize(size));
        return kResultTrue;
    }

    tresult registerEventHandler(IEventHandler* handler, int fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        handler->addRef();
        fds.push_back({handler, static_cast<uint64_t>(fd)});
        return kResultOk;
    }
    tresult unregisterEventHandler(IEventHandler* handler) override
    {
        return drop(fds, handler);
    }
    tresult registerTimer(ITimerHandler* handler, uint64_t ms) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        handler->addRef();
        timers.push_back({handler, ms});
        return kResultOk;
    }
    tresult unregisterTimer(ITimerHandler* handler) override { return drop(timers, handler); }

    // One turn of the loop.
    void turn()
    {
        // The handlers are copied first because onTimer may register or unregister, which would
        // invalidate iterators into the list. A timer added during the turn first fires in the
        // next one. The interval is stored but not waited for.
        std::vector<ITimerHandler*> dueTimers;
        for (const auto& t : timers)
            dueTimers.push_back(t.handler);
        for (ITimerHandler* h : dueTimers)
            if (registered(timers, h))
                h->onTimer();
        std::vector<std::pair<IEventHandler*, int>> ready;
        for (const auto& f : fds) {
            pollfd p{static_cast<int>(f.value), POLLIN, 0};
            // A timeout of 0 makes poll return at once, so a turn does not block on a quiet
            // descriptor.
            if (poll(&p, 1, 0) > 0)
                ready.push_back({f.handler, static_cast<int>(f.value)});
        }
        for (const auto& [h, fd] : ready)
            if (registered(fds, h))
                h->onFDIsSet(fd);
    }
    template <typename Handler>
    struct Registration {
        Handler* handler;
        // The interval in milliseconds for a timer, the descriptor for an event handler.
        uint64_t value;
    };
    std::vector<Registration<ITimerHandler>> timers;
    std::vector<Registration<IEventHandler>> fds;
    std::vector<ViewRect> requests;
    std::vector<tresult> sizeAnswers;
    bool acceptResize = true;
    int references = 0;

private:
    template <typename Handler>
    static bool registered(const std::vector<Registration<Handler>>& list, Handler* h)
    {
        return std::any_of(list.begin(), list.end(), [h](const auto& r) { return r.handler == h; });
    }
    template <typename Handler>
    static tresult drop(std::vector<Registration<Handler>>& list, Handler* h)
    {
        auto it = std::find_if(list.begin(), list.end(), [h](const auto& r) { return r.handler == h; });
        if (it == list.end())
            return kInvalidArgument;
        list.erase(it);
        // Released only after the entry is gone, because this may be the last reference and the
        // list must not keep a dead pointer.
        h->release();
        return kResultOk;
    }
    bool offerRunLoop_;
};

} // namespace tessarel::vst3
