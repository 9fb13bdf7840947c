// The window on Linux: a child of the host's window on a display connection
// of our own, so that several instances never share X state. Input is
// drained in pumpEvents (the editor's idle); nothing here blocks or starts
// a thread.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <bitset>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "guikit/platform/platform_window.h"
#include "guikit/platform/x11_clipboard.h"

namespace tessarel::gui {
namespace {

// Xlib ends the process on an X error unless a handler says otherwise, and
// the host may destroy its window (and with it ours) before it closes the
// editor. The handler is process wide and other modules (other editors, the
// host) install theirs too, so ours is installed only for the short section
// in which we talk to our own connection, and that section ends with XSync
// (every error of ours arrives inside it) and puts back the handler it found.
// Nothing of ours stays installed between sections, and no handler captured
// earlier is ever restored later, so however the host opens and closes
// editors of several modules, and unloads them, its handler stays its own.
// Inside a section, errors on our connections are counted and otherwise
// ignored; errors on other connections go to the handler found. Sections of
// this module are serialised (hosts may open editors from several threads);
// a section entered from inside another on the same thread (an event handler
// that presents, a host callback that opens another window) nests in it.
// Xlib calls the handler on the thread that reads the connection, so the
// sections it looks at are that thread's own.
std::mutex sectionMutex;
std::atomic<XErrorHandler> foundHandler{nullptr};
struct WatchedConnection {
    Display* display;
    // Points at a counter owned elsewhere; it must stay alive until unwatchErrors has removed the
    // entry.
    int* errors;
};
constexpr int kMaxNesting = 8;
thread_local WatchedConnection watched[kMaxNesting];
thread_local int sectionDepth = 0;

int onXError(Display* display, XErrorEvent* event)
{
    for (int i = 0; i < sectionDepth && i < kMaxNesting; ++i) {
        if (watched[i].display == display) {
            ++*watched[i].errors;
            return 0;
        }
    }
    const XErrorHandler chained = foundHandler.load();
    return chained != nullptr ? chained(display, event) : 0;
}

class ErrorSection {
public:
    ErrorSection(Display* d, int* errors) : display(d)
    {
        if (sectionDepth == 0) {
            sectionMutex.lock();
            foundHandler.store(XSetErrorHandler(onXError));
        }
        if (sectionDepth < kMaxNesting)
            watched[sectionDepth] = {display, errors};
        ++sectionDepth;
    }
    ~ErrorSection()
    {
        XSync(display, False); // this connection's errors arrive now, counted
        if (--sectionDepth > 0)
            return;
        const XErrorHandler found = foundHandler.load();
        const XErrorHandler current = XSetErrorHandler(found);
        if (current != onXError)
            XSetErrorHandler(current); // someone replaced ours meanwhile: theirs stays
        foundHandler.store(nullptr);
        sectionMutex.unlock();
    }
    ErrorSection(const ErrorSection&) = delete;
    ErrorSection& operator=(const ErrorSection&) = delete;

private:
    Display* display;
};

CButtonState modifierFlags(unsigned int state)
{
    CButtonState flags = 0;
    if (state & ShiftMask)
        flags |= kShift;
    if (state & ControlMask)
        flags |= kControl;
    if (state & Mod1Mask)
        flags |= kAlt;
    return flags;
}

// X reports the state from just before the event. Pressing right while left is held carries only
// Button1Mask, so the press handler adds the new button itself; a release still carries its own
// button, so the release handler leaves these flags out.
CButtonState heldButtons(unsigned int state)
{
    CButtonState flags = 0;
    if (state & Button1Mask)
        flags |= kLButton;
    if (state & Button2Mask)
        flags |= kMButton;
    if (state & Button3Mask)
        flags |= kRButton;
    return flags;
}

// Gives 0 for any button past the third, and callers then send nothing. The releases of wheel
// buttons 4 and 5 are dropped this way.
CButtonState buttonFlag(unsigned int button)
{
    switch (button) {
    case Button1:
        return kLButton;
    case Button2:
        return kMButton;
    case Button3:
        return kRButton;
    default:
        return 0;
    }
}

// 0 means the key has no virtual code; pumpEvents then tries the text the key produces.
unsigned char virtualKey(KeySym sym)
{
    switch (sym) {
    case XK_BackSpace: return vkey::kBack;
    case XK_Tab: return vkey::kTab;
    case XK_Return: return vkey::kReturn;
    case XK_Escape: return vkey::kEscape;
    case XK_space: return vkey::kSpace;
    case XK_End: return vkey::kEnd;
    case XK_Home: return vkey::kHome;
    case XK_Left: case XK_KP_Left: return vkey::kLeft;
    case XK_Up: case XK_KP_Up: return vkey::kUp;
    case XK_Right: case XK_KP_Right: return vkey::kRight;
    case XK_Down: case XK_KP_Down: return vkey::kDown;
    case XK_Page_Up: return vkey::kPageUp;
    case XK_Page_Down: return vkey::kPageDown;
    case XK_Delete: return vkey::kDelete;
    default: return 0;
    }
}

// An image that shows `buffer`: its own pixels when the visual is 24 or
// 32-bit TrueColor with 8-bit channels in 0x00RRGGBB places (direct), else
// a converted copy. Null when none can be made.
XImage* createImage(Display* display, Visual* visual, int depth, const PixelSurface& buffer, bool& direct)
{
    direct = false;
    XImage* image = nullptr;
    // The masks alone do not settle the layout, because the image takes its byte order from the
    // server. Stored low byte first, the pixel 0x00112233 lies in memory as 33 22 11 00.
    const bool sameLayout = (depth == 24 || depth == 32) && visual->red_mask == 0xFF0000ul &&
                            visual->green_mask == 0x00FF00ul && visual->blue_mask == 0x0000FFul &&
                            ImageByteOrder(display) == LSBFirst;
    if (sameLayout) {
        // The stride counts pixels while Xlib wants bytes per line: a stride of 640 becomes 2560.
        image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                             reinterpret_cast<char*>(buffer.pixels), static_cast<unsigned>(buffer.width),
                             static_cast<unsigned>(buffer.height), 32, buffer.stride * 4);
        // A server may pack depth 24 into 3 bytes per pixel, which the buffer's 4-byte pixels
        // cannot match. The pixels are detached first, since XDestroyImage would free them; the
        // converted copy below takes over.
        if (image != nullptr && image->bits_per_pixel != 32) {
            image->data = nullptr;
            XDestroyImage(image);
            image = nullptr;
        }
    }
    direct = image != nullptr;
    if (image == nullptr) {
        // Passing 0 bytes per line lets Xlib work out the line length for this depth, so the
        // memory can only be allocated afterwards. At 16 bits per pixel a width of 101 needs 202
        // bytes, padded to 204.
        image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                             static_cast<unsigned>(buffer.width), static_cast<unsigned>(buffer.height), 32, 0);
        if (image != nullptr) {
            // Comes from the C heap because XDestroyImage later frees it together with the image.
            image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line),
                                                         static_cast<std::size_t>(buffer.height)));
            if (image->data == nullptr) {
                XDestroyImage(image);
                image = nullptr;
            }
        }
    }
    return image;
}

// `direct` must be the value createImage gave for this very image: it decides whether the pixels
// are freed with it. Null is accepted, as after a failed createImage.
void destroyImage(XImage* image, bool direct)
{
    if (image == nullptr)
        return;
    if (direct)
        image->data = nullptr; // the back buffer is not ours to free
    XDestroyImage(image);
}

class X11Window final : public PlatformWindow {
public:
    X11Window(Display* d, std::unique_ptr<int> errorCount, Window p, Window w, GC g, Visual* v, int dp, XImage* i,
              bool direct, const PixelSurface& b, EventSink& s)
        : display(d), errors(std::move(errorCount)), parent(p), window(w), gc(g), visual(v), depth(dp), image(i),
          directPixels(direct), buffer(b), sink(s), clipboard(d, w)
    {
    }

    ~X11Window() override
    {
        {
            ErrorSection section(display, errors.get()); // errors of a window already gone arrive here
            destroyImage(image, directPixels);
            XFreeGC(display, gc);
            if (!windowGone)
                XDestroyWindow(display, window);
        }
        XCloseDisplay(display); // nothing left to fail: the section synced
    }

    void resize(const PixelSurface&) override
    {
        ErrorSection section(display, errors.get());
        destroyImage(image, directPixels);
        image = createImage(display, visual, depth, buffer, directPixels);
        if (!windowGone && buffer.width > 0 && buffer.height > 0)
            XResizeWindow(display, window, static_cast<unsigned>(buffer.width), static_cast<unsigned>(buffer.height));
        XFlush(display);
    }

    void present(const CRect& area) override
    {
        const CRect r = area.intersected(CRect(0, 0, buffer.width, buffer.height));
        if (r.isEmpty() || windowGone || image == nullptr)
            return;
        ErrorSection section(display, errors.get());
        if (!directPixels)
            convert(r);
        XPutImage(display, window, gc, image, r.left, r.top, r.left, r.top,
                  static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
    }

    void flush() override
    {
        ErrorSection section(display, errors.get());
        XFlush(display);
    }

    void pumpEvents() override
    {
        ErrorSection section(display, errors.get());
        CRect exposed;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
            case Expose:
                exposed = exposed.united(CRect(event.xexpose.x, event.xexpose.y,
                                               event.xexpose.x + event.xexpose.width,
                                               event.xexpose.y + event.xexpose.height));
                break;
            case ButtonPress: {
                const XButtonEvent& b = event.xbutton;
                const CPoint where(b.x, b.y);
                const CButtonState mods = modifierFlags(b.state);
                if (b.button == Button4 || b.button == Button5) {
                    sink.handleWheel(where, b.button == Button4 ? 1.0f : -1.0f, mods | heldButtons(b.state));
                    break;
                }
                const CButtonState flag = buttonFlag(b.button);
                if (flag != 0)
                    sink.handleMouseDown(where, flag | heldButtons(b.state) | mods);
                break;
            }
            case ButtonRelease: {
                const XButtonEvent& b = event.xbutton;
                const CButtonState flag = buttonFlag(b.button);
                if (flag != 0)
                    sink.handleMouseUp(CPoint(b.x, b.y), flag | modifierFlags(b.state));
                break;
            }
            case MotionNotify: {
                // Of a run of motion events only the last counts; events
                // of other kinds keep their order.
                while (XEventsQueued(display, QueuedAlready) > 0) {
                    XEvent next;
                    XPeekEvent(display, &next);
                    if (next.type != MotionNotify || next.xmotion.window != event.xmotion.window)
                        break;
                    XNextEvent(display, &event);
                }
                const XMotionEvent& m = event.xmotion;
                sink.handleMouseMoved(CPoint(m.x, m.y), heldButtons(m.state) | modifierFlags(m.state));
                break;
            }
            case EnterNotify: {
                const XCrossingEvent& c = event.xcrossing;
                sink.handleMouseMoved(CPoint(c.x, c.y), heldButtons(c.state) | modifierFlags(c.state));
                break;
            }
            case LeaveNotify:
                sink.handleMouseLeft();
                break;
            case DestroyNotify:
                // The host destroyed its window, and ours with it.
                if (event.xdestroywindow.window == window)
                    windowGone = true;
                break;
            case KeyPress:
            case KeyRelease: {
                CKeyEvent key{};
                char text[8] = {};
                KeySym sym = 0;
                // The character the key makes without Ctrl, so that Ctrl+Z
                // arrives as 'z' with the Ctrl flag rather than as a control code.
                XKeyEvent plain = event.xkey;
                plain.state &= ~static_cast<unsigned int>(ControlMask);
                const int length = XLookupString(&plain, text, sizeof(text), &sym, nullptr);
                key.virt = virtualKey(sym);
                if (key.virt == 0 && length == 1 && static_cast<unsigned char>(text[0]) >= 32)
                    key.character = static_cast<unsigned char>(text[0]);
                const unsigned int state = event.xkey.state;
                key.modifier = static_cast<unsigned char>(
                    ((state & ShiftMask) ? vkey::kModifierShift : 0) |
                    ((state & Mod1Mask) ? vkey::kModifierAlternate : 0) |
                    ((state & ControlMask) ? vkey::kModifierControl : 0));
                const bool press = event.type == KeyPress;
                const unsigned int code = event.xkey.keycode & 0xFFu;
                bool used = false;
                if (key.virt != 0 || key.character != 0)
                    used = press ? sink.handleKeyDown(key) : sink.handleKeyUp(key);
                // Keys the window does not use belong to the host (its
                // shortcuts): hand them on to its window; a release only
                // when its press went there too.
                const bool forwardIt = !used && !windowGone && (press || forwardedKeys.test(code));
                forwardedKeys.set(code, press && forwardIt);
                if (forwardIt) {
                    XEvent forward = event;
                    forward.xkey.window = parent;
                    XSendEvent(display, parent, True, press ? KeyPressMask : KeyReleaseMask, &forward);
                }
                break;
            }
            default:
                clipboard.handle(event, sink);
                break;
            }
        }
        clipboard.checkTimeout(sink);
        if (!exposed.isEmpty()) {
            present(exposed);
            flush();
        }
    }

    uintptr_t nativeHandle() const override { return static_cast<uintptr_t>(window); }
    int eventDescriptor() const override { return ConnectionNumber(display); }
    bool setClipboardText(const std::string& text) override { return !windowGone && clipboard.own(text); }
    ClipboardAnswer readClipboardText(std::string& text) override
    {
        return windowGone ? ClipboardAnswer::Empty : clipboard.read(text);
    }

private:
    // For visuals whose pixel layout differs from the back buffer's.
    void convert(const CRect& r)
    {
        // Relies on present having clipped r; only that part of the copy is brought up to date.
        for (CCoord y = r.top; y < r.bottom; ++y) {
            const uint32_t* row = buffer.row(y);
            for (CCoord x = r.left; x < r.right; ++x) {
                const uint32_t p = row[x];
                const unsigned long red = (p >> 16) & 0xFFu, green = (p >> 8) & 0xFFu, blue = p & 0xFFu;
                // Moves an 8-bit channel into the bits of its mask: finds the lowest set bit,
                // counts the run of ones, scales the value to that width and shifts it up. For
                // mask 0xF800 the shift is 11 and the width 5, so 200 becomes 25 and then 0xC800;
                // for a 10-bit channel 200 becomes 800 before the shift.
                auto place = [](unsigned long value, unsigned long mask) {
                    // With no set bit to find, the search below would never end properly.
                    if (mask == 0)
                        return 0ul;
                    int shift = 0;
                    while (((mask >> shift) & 1ul) == 0)
                        ++shift;
                    int bits = 0;
                    while (((mask >> (shift + bits)) & 1ul) != 0)
                        ++bits;
                    const unsigned long scaled = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
                    return (scaled << shift) & mask;
                };
                const unsigned long pixel = place(red, image->red_mask) | place(green, image->green_mask) |
                        place(blue, image->blue_mask);
                // XPutPixel writes in the image's own byte order and pixel size, which a plain
                // store would have to work out.
                XPutPixel(image, x, y, pixel);
            }
        }
    }

    Display* display;
    std::unique_ptr<int> errors;
    Window parent;
    Window window;
    bool windowGone = false;
    std::bitset<256> forwardedKeys;
    GC gc;
    Visual* visual;
    int depth;
    XImage* image;
    bool directPixels;
    const PixelSurface& buffer;
    EventSink& sink;
    X11Clipboard clipboard;
};

} // namespace

std::unique_ptr<PlatformWindow> createX11Window(uintptr_t parent, const PixelSurface& buffer, EventSink& sink)
{
    if (parent == 0 || buffer.width <= 0 || buffer.height <= 0)
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;

    auto errors = std::make_unique<int>(0);
    auto section = std::make_unique<ErrorSection>(display, errors.get());
    const Window parentWindow = static_cast<Window>(parent);
    XWindowAttributes parentAttributes{};
    Window window = 0;
    const Status known = XGetWindowAttributes(display, parentWindow, &parentAttributes);
    if (known != 0 && *errors == 0) {
        XSetWindowAttributes attributes{};
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask |
                                StructureNotifyMask;
        attributes.background_pixel = 0;
        attributes.border_pixel = 0;
        attributes.colormap = parentAttributes.colormap;
        window = XCreateWindow(display, parentWindow, 0, 0, static_cast<unsigned>(buffer.width),
                               static_cast<unsigned>(buffer.height), 0, parentAttributes.depth, InputOutput,
                               parentAttributes.visual, CWEventMask | CWBackPixel | CWBorderPixel | CWColormap,
                               &attributes);
        XSync(display, False);
    }
    auto giveUp = [&]() -> std::unique_ptr<PlatformWindow> {
        section.reset();
        XCloseDisplay(display); // also frees a half-made window
        return nullptr;
    };
    if (window == 0 || *errors != 0)
        return giveUp();

    Visual* visual = parentAttributes.visual;
    const int depth = parentAttributes.depth;
    bool directPixels = false;
    XImage* image = createImage(display, visual, depth, buffer, directPixels);
    if (image == nullptr)
        return giveUp();
    GC gc = XCreateGC(display, window, 0, nullptr);
    XMapWindow(display, window);
    section.reset();
    return std::make_unique<X11Window>(display, std::move(errors), parentWindow, window, gc, visual, depth, image,
                                       directPixels, buffer, sink);
}

} // namespace tessarel::gui
