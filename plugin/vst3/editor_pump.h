#pragma once
// What runs the open editor's input and redrawing (its idle) on the host's
// user-interface thread: on Linux the host's run loop, queried from the
// view's frame (a timer, and the X connection's descriptor), on Windows a
// timer of the editor's own window, served by the host's message loop.
// Destroying the pump stops it; it may be destroyed from inside a call of
// the target (the host may remove the view from there).
#include <cstdint>
#include <memory>

namespace tessarel::vst3 {

class IPlugFrame;

class PumpTarget {
public:
    virtual ~PumpTarget() = default;
    virtual void pump() = 0;
};

class EditorPump {
public:
    virtual ~EditorPump() = default;
};

// How often the editor's idle runs.
constexpr uint32_t kEditorIdleMs = 20;

// `frame`: the host's frame (may be null); `window`: the editor's own system
// window; `eventFd`: its display connection's descriptor, or -1. Null when
// the host offers nothing to pump with.
std::unique_ptr<EditorPump> startEditorPump(IPlugFrame* frame, uintptr_t window, int eventFd, PumpTarget& target);

} // namespace tessarel::vst3
