/*
 * Copies and pastes text through the X11 CLIPBOARD selection, as owner and as requester. The owner
 * side lives in owning and owned: own() sets them, answerRequest() serves from them, and a
 * SelectionClear event empties them. The requester side lives in waiting, requested and askedAt:
 * read() starts a request, and receive() or checkTimeout() ends it. Whichever comes first clears
 * waiting, so the sink is not told twice. handle() must therefore see the window's events, and
 * checkTimeout() must be called regularly.
 */
#include "guikit/platform/x11_clipboard.h"

#include <X11/Xatom.h>

namespace tessarel::gui {

namespace {

constexpr auto kOwnerPatience = std::chrono::seconds(1);
// A pattern text is a few lines; longer answers are read up to here.
constexpr long kMaxTextWords = 16384;

} // namespace

X11Clipboard::X11Clipboard(Display* d, Window w)
    : display(d), window(w), clipboardAtom(XInternAtom(d, "CLIPBOARD", False)),
      utf8Atom(XInternAtom(d, "UTF8_STRING", False)), targetsAtom(XInternAtom(d, "TARGETS", False)),
      textAtom(XInternAtom(d, "TEXT", False)), propertyAtom(XInternAtom(d, "TESSAREL_CLIPBOARD", False))
{
}

bool X11Clipboard::own(const std::string& text)
{
    // This call reports no failure itself, so the owner is asked back; owned changes only once the
    // selection is really ours.
    XSetSelectionOwner(display, clipboardAtom, window, CurrentTime);
    owning = XGetSelectionOwner(display, clipboardAtom) == window;
    if (owning)
        owned = text;
    XFlush(display);
    return owning;
}

ClipboardAnswer X11Clipboard::read(std::string& text)
{
    const Window owner = XGetSelectionOwner(display, clipboardAtom);
    // Our own text is returned at once, with no trip through the event loop.
    if (owner == window && owning) {
        text = owned;
        return ClipboardAnswer::Text;
    }
    if (owner == None)
        return ClipboardAnswer::Empty;
    requested = utf8Atom;
    // Removes what an earlier answer may have left in the property, so it cannot pass for the new
    // one.
    XDeleteProperty(display, window, propertyAtom);
    XConvertSelection(display, clipboardAtom, requested, propertyAtom, window, CurrentTime);
    XFlush(display);
    waiting = true;
    askedAt = std::chrono::steady_clock::now();
    return ClipboardAnswer::Later;
}

bool X11Clipboard::handle(const XEvent& event, EventSink& sink)
{
    switch (event.type) {
    case SelectionRequest:
        answerRequest(event.xselectionrequest);
        return true;
    case SelectionClear:
        if (event.xselectionclear.selection == clipboardAtom) {
            owning = false;
            owned.clear();
        }
        return true;
    case SelectionNotify:
        receive(event.xselection, sink);
        return true;
    default:
        return false;
    }
}

void X11Clipboard::checkTimeout(EventSink& sink)
{
    // Clearing waiting also makes receive() drop an answer that comes after this.
    if (waiting && std::chrono::steady_clock::now() - askedAt > kOwnerPatience) {
        waiting = false;
        sink.handleClipboardText(nullptr);
    }
}

void X11Clipboard::answerRequest(const XSelectionRequestEvent& request)
{
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    // Old clients name no property: the target is the property then.
    const Atom property = request.property != None ? request.property : request.target;
    // None tells the requestor it was refused; it is replaced only once data has been stored. The
    // reply goes out either way, since the requestor waits for it.
    reply.property = None;
    if (owning && request.selection == clipboardAtom) {
        if (request.target == targetsAtom) {
            const Atom targets[] = {targetsAtom, utf8Atom, XA_STRING, textAtom};
            // Format 32 makes Xlib read an array of longs, which Atom matches, even where a long
            // has 64 bits. The 4 counts elements and must follow the list.
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(targets), 4);
            reply.property = property;
        } else if (request.target == utf8Atom || request.target == XA_STRING || request.target == textAtom) {
            // The pattern text is ASCII, the same bytes in each of these.
            const Atom type = request.target == textAtom ? XA_STRING : request.target;
            XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(owned.data()), static_cast<int>(owned.size()));
            reply.property = property;
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(display);
}

void X11Clipboard::receive(const XSelectionEvent& notify, EventSink& sink)
{
    if (!waiting || notify.selection != clipboardAtom)
        return;
    if (notify.property == None) {
        // Changing requested lets this happen once; a second refusal ends the paste. askedAt
        // stays, so a refusal after 0.4 seconds leaves 0.6 for the second try.
        if (requested == utf8Atom) {
            // An owner without UTF-8: ask for plain Latin-1 text.
            requested = XA_STRING;
            XConvertSelection(display, clipboardAtom, requested, propertyAtom, window, CurrentTime);
            XFlush(display);
            return;
        }
        waiting = false;
        sink.handleClipboardText(nullptr);
        return;
    }
    waiting = false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length counts four-byte units: 16384 of them are 65536 bytes. True deletes the property
    // only when it was read to its end.
    const int status = XGetWindowProperty(display, window, notify.property, 0, kMaxTextWords, True, AnyPropertyType,
                                          &type, &format, &items, &remaining, &data);
    std::string text;
    const bool isText = status == Success && format == 8 && data != nullptr && (type == utf8Atom || type == XA_STRING);
    if (isText)
        text.assign(reinterpret_cast<const char*>(data), items);
    if (data != nullptr)
        XFree(data);
    // Null means no text, while an empty text arrives as an empty string. The pointer is to a
    // local, valid only during the call.
    sink.handleClipboardText(isText ? &text : nullptr);
}

} // namespace tessarel::gui
