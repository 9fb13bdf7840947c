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
//  - has the back buffer's size in device pixels (resize follows it);
//  - turns the system's input into calls on its EventSink, in device pixel
//    coordinates of the window, with CButton flags (kLButton, kShift, ...), one wheel
//    notch being a distance of +1 (away from the user) or -1;
//  - never blocks, starts no thread and no timer: a system that queues
//    input (X11) is drained in pumpEvents, which the frame calls from the
//    editor's idle; a system that calls a window procedure (Win32) may call
//    the sink from there, on the GUI thread, and do nothing in pumpEvents.
//
// The Win32 implementation (platform/win32_window.cpp, createWin32Window)
// provides:
//  - a child window (WS_CHILD | WS_VISIBLE) of the HWND given as parent, of
//    the back buffer's size, with the implementation object in its user
//    data; its window class registered once per module;
//  - WM_PAINT: BeginPaint, then the painted part of the back buffer with
//    SetDIBitsToDevice (BITMAPINFOHEADER 32 bpp, BI_RGB, negative height:
//    the buffer's rows run top-down and its words are already B, G, R, x);
//    WM_ERASEBKGND answered without erasing;
//  - present(area): the same copy at once through GetDC/ReleaseDC;
//  - WM_LBUTTONDOWN/MBUTTONDOWN/RBUTTONDOWN: SetCapture, then
//    handleMouseDown with the pressed button's flag, the other held buttons
//    (MK_*), kShift (MK_SHIFT), kControl (MK_CONTROL), kAlt
//    (GetKeyState(VK_MENU) < 0); the *BUTTONUP messages: handleMouseUp with
//    the released button's flag and the modifiers, ReleaseCapture when no
//    button is held; WM_MOUSEMOVE: handleMouseMoved with the held buttons
//    and modifiers, TrackMouseEvent(TME_LEAVE) once per entry, and
//    WM_MOUSELEAVE: handleMouseLeft; WM_MOUSEWHEEL: the point through
//    ScreenToClient, distance GET_WHEEL_DELTA_WPARAM / 120.0f (positive:
//    away from the user); WM_KEYDOWN/WM_KEYUP: a CKeyEvent (virtual key
//    as vkey::k*, else the character; vkey modifier bits) to
//    handleKeyDown/handleKeyUp;
//  - pumpEvents: nothing (the host's message loop calls the window
//    procedure on the GUI thread); no SetTimer, no thread;
//  - nativeHandle: the HWND; the destructor: DestroyWindow.
// The toolkit itself needs no OLE.
#include <cstdint>
#include <memory>
#include <string>

#include "guikit/geometry.h"
#include "guikit/key_event.h"
#include "guikit/mouse_events.h"
#include "guikit/pixel_surface.h"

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
    virtual bool handleKeyDown(CKeyEvent& key) = 0;
    virtual bool handleKeyUp(CKeyEvent& key) = 0;
    // The clipboard's text a readClipboardText answered Later for; null
    // when there was none (or the owner did not answer in time).
    virtual void handleClipboardText(const std::string* text) {}
};

// How readClipboardText answers: the text is there, there is none, or it
// arrives through EventSink::handleClipboardText at a later pumpEvents.
enum class ClipboardAnswer { Text, Empty, Later };

class PlatformWindow {
public:
    virtual ~PlatformWindow() = default; // destroys the system window
    // Copies the part `area` of the back buffer to the screen.
    virtual void present(const CRect& area) = 0;
    // Delivers the system's pending input to the sink; returns at once.
    virtual void pumpEvents() = 0;
    // Makes what was presented visible (X11: flush the connection).
    virtual void flush() {}
    // The back buffer (the same object as at creation) has a new size and
    // new pixels: resize the window to it and show from it from now on.
    virtual void resize(const PixelSurface& backBuffer) = 0;
    // The system's window (an XID or HWND as an integer); 0 offscreen.
    virtual uintptr_t nativeHandle() const = 0;
    virtual bool isOffscreen() const { return false; }
    // A file descriptor that turns readable when input is pending (X11:
    // the display connection), for hosts that watch it; -1 if none.
    virtual int eventDescriptor() const { return -1; }

    // The system clipboard as plain text: X11 the CLIPBOARD selection (the
    // window serves it from pumpEvents while it lives, UTF8_STRING and
    // STRING), Win32 the clipboard's Unicode text, offscreen one text shared
    // by the process. False when the system refused it.
    virtual bool setClipboardText(const std::string& text) = 0;
    // Never waits: X11 asks the selection's owner and answers Later.
    virtual ClipboardAnswer readClipboardText(std::string& text) = 0;
};

// Creates the window for `parent` (the host's window handle as given to
// effEditOpen) showing `backBuffer` (which outlives the window). A null
// parent gives an offscreen window: nothing is shown and input comes only
// through the sink. A parent the windowing system refuses (no display, a
// window that does not exist) gives none: null.
std::unique_ptr<PlatformWindow> createPlatformWindow(void* parent, const PixelSurface& backBuffer,
                                                     EventSink& sink);

// The individual implementations (null when unavailable).
std::unique_ptr<PlatformWindow> createOffscreenWindow();
std::unique_ptr<PlatformWindow> createX11Window(uintptr_t parent, const PixelSurface& backBuffer,
                                                EventSink& sink);
std::unique_ptr<PlatformWindow> createWin32Window(void* parent, const PixelSurface& backBuffer,
                                                  EventSink& sink);

} // namespace tessarel::gui
