#pragma once
// What the toolkit needs from a windowing system: one small interface with
// one implementation per platform (offscreen, X11, Win32). It carries no
// type of any windowing system.
//
// The frame owns a back buffer (PixelSurface, 0xAARRGGBB) holding the whole
// window picture at all times. A platform window:
//  - shows parts of that buffer on the screen when asked (present), and
//    again by itself whenever the system needs the window repainted
//    (an expose or paint message: copy from the back buffer, nothing more);
//  - turns the system's input into calls on its EventSink, in window pixel
//    coordinates, with CButton flags (kLButton, kShift, ...), one wheel
//    notch being a distance of +1 (away from the user) or -1;
//  - never blocks, starts no thread and no timer: a system that queues
//    input (X11) is drained in pumpEvents, which the frame calls from the
//    editor's idle; a system that calls a window procedure (Win32) may call
//    the sink from there, on the GUI thread, and do nothing in pumpEvents.
#include <cstdint>
#include <memory>

#include "guikit/geometry.h"
#include "guikit/mouse_events.h"
#include "guikit/pixel_surface.h"
#include "plugin/vst/aeffect.h"

namespace tessarel::gui {

class EventSink {
public:
    virtual ~EventSink() = default;
    // buttons: the buttons held (for a press: including the one pressed;
    // for a release: the one released) and the modifiers.
    virtual void handleMouseDown(const CPoint& where, CButtonState buttons) = 0;
    virtual void handleMouseMoved(const CPoint& where, CButtonState buttons) = 0;
    virtual void handleMouseUp(const CPoint& where, CButtonState buttons) = 0;
    virtual void handleWheel(const CPoint& where, float distance, CButtonState buttons) = 0;
    // The pointer left the window.
    virtual void handleMouseLeft() = 0;
    // Key presses; answer whether a view used them.
    virtual bool handleKeyDown(VstKeyCode& key) = 0;
    virtual bool handleKeyUp(VstKeyCode& key) = 0;
};

class PlatformWindow {
public:
    virtual ~PlatformWindow() = default; // destroys the system window
    // Copies the part `area` of the back buffer to the screen.
    virtual void present(const CRect& area) = 0;
    // Delivers the system's pending input to the sink; returns at once.
    virtual void pumpEvents() = 0;
    // Makes what was presented visible (X11: flush the connection).
    virtual void flush() {}
    // The system's window (an XID or HWND as an integer); 0 offscreen.
    virtual uintptr_t nativeHandle() const = 0;
    virtual bool isOffscreen() const { return false; }
};

// Creates the window for `parent` (the host's window handle as given to
// effEditOpen) showing `backBuffer` (which outlives the window). A null
// parent, or a parent the windowing system refuses, gives an offscreen
// window: nothing is shown and input comes only through the sink.
std::unique_ptr<PlatformWindow> createPlatformWindow(void* parent, const PixelSurface& backBuffer,
                                                     EventSink& sink);

// The individual implementations (null when unavailable).
std::unique_ptr<PlatformWindow> createOffscreenWindow();
std::unique_ptr<PlatformWindow> createX11Window(uintptr_t parent, const PixelSurface& backBuffer,
                                                EventSink& sink);
std::unique_ptr<PlatformWindow> createWin32Window(void* parent, const PixelSurface& backBuffer,
                                                  EventSink& sink);

} // namespace tessarel::gui
