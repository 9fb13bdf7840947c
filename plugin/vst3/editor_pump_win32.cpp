// Windows: the editor pumped by a timer of its own window. The host's
// message loop serves it on the user-interface thread; the timer goes with
// the pump (or with the window, should the host destroy that first).
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "plugin/vst3/editor_pump.h"

namespace tessarel::vst3 {

namespace {

// The pumps alive: a timer message already queued when its timer was
// killed still arrives, and must find nobody.
std::mutex livePumpsMutex;
std::vector<const void*> livePumps;

class WindowTimerPump final : public EditorPump {
public:
    WindowTimerPump(HWND window, PumpTarget& target) : window_(window), target_(target) {}
    ~WindowTimerPump() override
    {
        {
            std::lock_guard<std::mutex> lock(livePumpsMutex);
            livePumps.erase(std::remove(livePumps.begin(), livePumps.end(), this), livePumps.end());
        }
        if (running_)
            KillTimer(window_, timerId());
    }
    bool start()
    {
        {
            std::lock_guard<std::mutex> lock(livePumpsMutex);
            livePumps.push_back(this);
        }
        running_ = SetTimer(window_, timerId(), kEditorIdleMs, &WindowTimerPump::onTimer) != 0;
        return running_;
    }

private:
    // The pump's own address: unique among the window's timers.
    UINT_PTR timerId() const { return reinterpret_cast<UINT_PTR>(this); }
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD)
    {
        const void* pump = reinterpret_cast<const void*>(id);
        {
            std::lock_guard<std::mutex> lock(livePumpsMutex);
            if (std::find(livePumps.begin(), livePumps.end(), pump) == livePumps.end())
                return;
        }
        // Unlocked: the pump may be destroyed inside (the host removing the
        // view), on this same thread.
        reinterpret_cast<WindowTimerPump*>(id)->target_.pump();
    }

    HWND window_;
    PumpTarget& target_;
    bool running_ = false;
};

} // namespace

std::unique_ptr<EditorPump> startEditorPump(IPlugFrame*, uintptr_t window, int, PumpTarget& target)
{
    if (window == 0)
        return nullptr;
    auto pump = std::make_unique<WindowTimerPump>(reinterpret_cast<HWND>(window), target);
    if (!pump->start())
        return nullptr;
    return pump;
}

} // namespace tessarel::vst3
