// The window on Windows: a child of the host's window, painted from the
// frame's back buffer. Windows calls the window procedure from the host's
// message loop on its GUI thread; input goes to the frame from there, so
// pumpEvents has nothing to do. No timer, no thread: redrawing happens in
// the editor's idle, which the host drives.
#include <windows.h>
#include <windowsx.h>

#include <bitset>
#include <cstdio>
#include <mutex>

#include "guikit/platform/platform_window.h"
#include "guikit/platform/win32_clipboard.h"
#include "guikit/platform/win32_dpi.h"

namespace tessarel::gui {
namespace {

// This library's own module: the window class belongs to it, so that two
// copies of the plug-in (or two plug-ins built on this toolkit) never share
// one window procedure.
HINSTANCE ownModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ownModule), &module);
    return module;
}

// The class is registered when the first window opens and unregistered when
// the last one closes: not in DllMain, where the loader lock is held, and
// not left behind when the host unloads the library.
std::mutex classMutex;
int classUsers = 0;
wchar_t className[64] = {};

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

bool acquireClass(HINSTANCE module)
{
    std::lock_guard<std::mutex> lock(classMutex);
    if (classUsers == 0) {
        // Unique per loaded copy of the module.
        std::swprintf(className, sizeof className / sizeof className[0], L"TessarelFrame%p",
                      static_cast<void*>(module));
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = 0; // no CS_DBLCLKS: a second click is a press like the first, as on X11
        windowClass.lpfnWndProc = windowProcedure;
        windowClass.hInstance = module;
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
        windowClass.lpszClassName = className;
        if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
    }
    ++classUsers;
    return true;
}

void releaseClass(HINSTANCE module)
{
    std::lock_guard<std::mutex> lock(classMutex);
    if (classUsers > 0 && --classUsers == 0)
        UnregisterClassW(className, module);
}

// Modifier flags as the X11 window reports them: Shift, Control, Alt. Mouse
// messages carry Shift and Control in their key flags; Alt has no flag there
// and is read from the key state as of the message.
CButtonState modifierFlags(WPARAM keys)
{
    CButtonState flags = 0;
    if (keys & MK_SHIFT)
        flags |= kShift;
    if (keys & MK_CONTROL)
        flags |= kControl;
    if (GetKeyState(VK_MENU) < 0)
        flags |= kAlt;
    return flags;
}

CButtonState modifierFlags()
{
    return modifierFlags((GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0));
}

CButtonState heldButtons(WPARAM keys)
{
    CButtonState flags = 0;
    if (keys & MK_LBUTTON)
        flags |= kLButton;
    if (keys & MK_MBUTTON)
        flags |= kMButton;
    if (keys & MK_RBUTTON)
        flags |= kRButton;
    return flags;
}

unsigned char virtualKey(WPARAM key)
{
    switch (key) {
    case VK_BACK: return vkey::kBack;
    case VK_TAB: return vkey::kTab;
    case VK_RETURN: return vkey::kReturn;
    case VK_ESCAPE: return vkey::kEscape;
    case VK_SPACE: return vkey::kSpace;
    case VK_END: return vkey::kEnd;
    case VK_HOME: return vkey::kHome;
    case VK_LEFT: return vkey::kLeft;
    case VK_UP: return vkey::kUp;
    case VK_RIGHT: return vkey::kRight;
    case VK_DOWN: return vkey::kDown;
    case VK_PRIOR: return vkey::kPageUp;
    case VK_NEXT: return vkey::kPageDown;
    case VK_DELETE: return vkey::kDelete;
    default: return 0;
    }
}

class Win32Window final : public PlatformWindow {
public:
    Win32Window(HINSTANCE m, const PixelSurface& b, EventSink& s) : module(m), buffer(b), sink(s) {}

    ~Win32Window() override
    {
        if (deletedFlag != nullptr)
            *deletedFlag = true;
        if (hwnd != nullptr) {
            // No input reaches the frame from here on: it is being deleted.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            if (GetCapture() == hwnd)
                ReleaseCapture();
            DestroyWindow(hwnd);
        }
        releaseClass(module);
    }

    bool create(HWND parent)
    {
        // The back buffer is drawn for the host window's DPI already: a
        // per-monitor aware window keeps Windows from stretching it again
        // (where the host's window allows a child of its own awareness).
        const win32::PerMonitorAwareScope perMonitorAware;
        hwnd = CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, buffer.width,
                               buffer.height, parent, nullptr, module, this);
        return hwnd != nullptr;
    }

    void present(const CRect& area) override
    {
        if (hwnd == nullptr)
            return;
        HDC dc = GetDC(hwnd);
        if (dc == nullptr)
            return;
        copyToScreen(dc, area);
        ReleaseDC(hwnd, dc);
    }

    void pumpEvents() override {} // Windows calls the window procedure itself

    void resize(const PixelSurface&) override
    {
        if (hwnd == nullptr)
            return;
        SetWindowPos(hwnd, nullptr, 0, 0, buffer.width, buffer.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    uintptr_t nativeHandle() const override { return reinterpret_cast<uintptr_t>(hwnd); }
    bool setClipboardText(const std::string& text) override { return setWin32ClipboardText(hwnd, text); }
    ClipboardAnswer readClipboardText(std::string& text) override { return readWin32ClipboardText(hwnd, text); }

    // The first message (WM_NCCREATE) arrives before CreateWindowExW returns.
    void attach(HWND window) { hwnd = window; }
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    // Copies the rows top..bottom of the back buffer, columns left..right,
    // to the same place in the window. The bitmap header describes just
    // those rows, top-down, so the source rectangle starts at row 0 and no
    // bottom-up origin rules come into play.
    void copyToScreen(HDC dc, const CRect& area)
    {
        const CRect r = area.intersected(CRect(0, 0, buffer.width, buffer.height));
        if (r.isEmpty())
            return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = buffer.stride;
        info.bmiHeader.biHeight = -r.height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, r.left, r.top, static_cast<DWORD>(r.width()), static_cast<DWORD>(r.height()), r.left,
                          0, 0, static_cast<UINT>(r.height()), buffer.row(r.top), &info, DIB_RGB_COLORS);
    }

    CPoint pointOf(LPARAM lParam) const { return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); }

    void buttonDown(CButtonState button, WPARAM wParam, LPARAM lParam)
    {
        // Moves and the release come here while a button is held, also
        // outside the window. Keys and the wheel follow the click.
        if (GetCapture() != hwnd)
            SetCapture(hwnd);
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        lastPoint = pointOf(lParam);
        sink.handleMouseDown(lastPoint, button | heldButtons(wParam) | modifierFlags(wParam));
    }

    void buttonUp(CButtonState button, WPARAM wParam, LPARAM lParam)
    {
        lastPoint = pointOf(lParam);
        if ((heldButtons(wParam) & kButtonMask) == 0 && GetCapture() == hwnd) {
            releasingCapture = true;
            ReleaseCapture();
            releasingCapture = false;
        }
        sink.handleMouseUp(lastPoint, button | modifierFlags(wParam));
    }

    void key(UINT message, WPARAM wParam, LPARAM lParam)
    {
        const bool press = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        CKeyEvent code{};
        code.virt = virtualKey(wParam);
        if (code.virt == 0) {
            BYTE keyboard[256] = {};
            wchar_t text[4] = {};
            // The character the key makes without Ctrl (see the X11 window).
            const bool haveState = GetKeyboardState(keyboard) != 0;
            keyboard[VK_CONTROL] = keyboard[VK_LCONTROL] = keyboard[VK_RCONTROL] = 0;
            if (haveState &&
                ToUnicode(static_cast<UINT>(wParam), static_cast<UINT>((lParam >> 16) & 0xFF), keyboard, text, 4,
                          0) == 1 &&
                text[0] >= 32 && text[0] < 127)
                code.character = text[0];
        }
        code.modifier = static_cast<unsigned char>((GetKeyState(VK_SHIFT) < 0 ? vkey::kModifierShift : 0) |
                                                   (GetKeyState(VK_MENU) < 0 ? vkey::kModifierAlternate : 0) |
                                                   (GetKeyState(VK_CONTROL) < 0 ? vkey::kModifierControl : 0));
        bool used = false;
        if (code.virt != 0 || code.character != 0) {
            // A control's answer may lead the host to close the editor, and
            // so delete this window, before the frame returns.
            bool deleted = false;
            deletedFlag = &deleted;
            used = press ? sink.handleKeyDown(code) : sink.handleKeyUp(code);
            if (deleted)
                return;
            deletedFlag = nullptr;
        }
        // Keys the window does not use belong to the host (its shortcuts);
        // a release goes on only when its press went on too.
        const std::size_t index = wParam & 0xFFu;
        const bool forwardIt = !used && (press || forwardedKeys.test(index));
        forwardedKeys.set(index, press && forwardIt);
        if (forwardIt) {
            if (HWND parent = GetParent(hwnd))
                PostMessageW(parent, message, wParam, lParam);
        }
    }

    HINSTANCE module;
    HWND hwnd = nullptr;
    const PixelSurface& buffer;
    EventSink& sink;
    bool trackingLeave = false;
    bool releasingCapture = false;
    CPoint lastPoint;
    std::bitset<256> forwardedKeys;
    bool* deletedFlag = nullptr; // set while the frame handles a key
};

LRESULT Win32Window::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        if (dc != nullptr) {
            copyToScreen(dc, CRect(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
                                   paint.rcPaint.bottom));
            EndPaint(hwnd, &paint);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // every pixel comes from the back buffer
    case WM_LBUTTONDOWN:
        buttonDown(kLButton, wParam, lParam);
        return 0;
    case WM_MBUTTONDOWN:
        buttonDown(kMButton, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        buttonDown(kRButton, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        buttonUp(kLButton, wParam, lParam);
        return 0;
    case WM_MBUTTONUP:
        buttonUp(kMButton, wParam, lParam);
        return 0;
    case WM_RBUTTONUP:
        buttonUp(kRButton, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (!trackingLeave) {
            // The first move after the pointer came in is the entry; ask to
            // hear when it leaves again.
            TRACKMOUSEEVENT track{};
            track.cbSize = sizeof track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = hwnd;
            trackingLeave = TrackMouseEvent(&track) != FALSE;
        }
        lastPoint = pointOf(lParam);
        sink.handleMouseMoved(lastPoint, heldButtons(wParam) | modifierFlags(wParam));
        return 0;
    case WM_MOUSELEAVE:
        trackingLeave = false;
        sink.handleMouseLeft();
        return 0;
    case WM_CAPTURECHANGED:
        // Capture taken away while a button is held (another window took
        // it, a system dialog): end the gesture where the pointer was, so
        // that the control finishes its edit.
        if (!releasingCapture && reinterpret_cast<HWND>(lParam) != hwnd) {
            const CButtonState held = (GetKeyState(VK_LBUTTON) < 0 ? kLButton : 0) |
                                      (GetKeyState(VK_MBUTTON) < 0 ? kMButton : 0) |
                                      (GetKeyState(VK_RBUTTON) < 0 ? kRButton : 0);
            if (held != 0)
                sink.handleMouseUp(lastPoint, held | modifierFlags());
        }
        return 0;
    case WM_MOUSEWHEEL: {
        // Screen coordinates; one notch (WHEEL_DELTA) is a distance of 1,
        // positive away from the user.
        POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &screen);
        const float distance = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
        sink.handleWheel(CPoint(screen.x, screen.y), distance,
                         heldButtons(GET_KEYSTATE_WPARAM(wParam)) | modifierFlags(GET_KEYSTATE_WPARAM(wParam)));
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        key(message, wParam, lParam);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_DESTROY:
        // The host destroyed its window, and ours with it: nothing more
        // to draw into, and nothing to destroy later.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        hwnd = nullptr;
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        if (auto* created = static_cast<Win32Window*>(create->lpCreateParams))
            created->attach(hwnd);
    }
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (window == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return window->handle(message, wParam, lParam);
}

} // namespace

std::unique_ptr<PlatformWindow> createWin32Window(void* parent, const PixelSurface& buffer, EventSink& sink)
{
    HWND parentWindow = static_cast<HWND>(parent);
    if (parentWindow == nullptr || !IsWindow(parentWindow) || buffer.width <= 0 || buffer.height <= 0)
        return nullptr;
    HINSTANCE module = ownModule();
    if (module == nullptr || !acquireClass(module))
        return nullptr;
    auto window = std::make_unique<Win32Window>(module, buffer, sink); // releases the class if dropped
    if (!window->create(parentWindow))
        return nullptr;
    return window;
}

} // namespace tessarel::gui
