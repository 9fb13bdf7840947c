#pragma once
// The CLIPBOARD selection for one X11 window, as plain text. The window owns
// the selection after own() and answers other clients' requests from its
// event loop; read() asks the current owner and the answer arrives later
// as a SelectionNotify event. Nothing here waits.
#include <X11/Xlib.h>

#include <chrono>
#include <string>

#include "guikit/platform/platform_window.h"

namespace tessarel::gui {

class X11Clipboard {
public:
    X11Clipboard(Display* display, Window window);

    bool own(const std::string& text);
    ClipboardAnswer read(std::string& text);
    // Takes the selection events of our window; false for any other event.
    bool handle(const XEvent& event, EventSink& sink);
    // From each pumpEvents: an owner that has not answered for a second
    // gets no more waiting, the paste finds no text.
    void checkTimeout(EventSink& sink);

private:
    void answerRequest(const XSelectionRequestEvent& request);
    void receive(const XSelectionEvent& notify, EventSink& sink);

    Display* display;
    Window window;
    Atom clipboardAtom, utf8Atom, targetsAtom, textAtom, propertyAtom;
    std::string owned;
    bool owning = false;
    bool waiting = false;
    Atom requested = None;
    std::chrono::steady_clock::time_point askedAt;
};

} // namespace tessarel::gui
