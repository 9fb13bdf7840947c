// A small Windows host that opens the plug-in's editor in a real Win32
// window and uses it with real input (SendInput: the system's own mouse
// and keyboard path, hit testing and capture included):
//   tessarel_editor_host [--plugin PATH] [--shot-ready FILE --shot-taken FILE] [--scale S]
// It clicks a gate cell, turns cells with the wheel, drags a knob past the
// window's edge, drags another with Shift held, and checks every parameter
// change and edit gesture the host hears. With --shot-ready it then writes
// FILE (the window's screen position, the frames the knobs must show and
// every parameter's value),
// waits for the file named by --shot-taken (the screenshot was taken)
// while it keeps serving the window, and goes on to close, reopen and
// close the editor and the effect.
// With --scale S it is a per-monitor DPI aware host on a desktop of 96 x S
// dpi instead: the editor must ask for 720 x 90 times S, open a window of
// that size (not stretched by Windows), take real clicks and drags in
// window pixels times S on the same cells and by the same amounts, and
// then report for the screenshot as above.
// Exit status 0 when every check held; each failed check is printed.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_host.h"
#include "tests/support/win32_host_window.h"
#include "tests/windows/windows_paths.h"

namespace {

using tessarel::testing::HostCall;
using tessarel::testing::TestHost;

int failures = 0;

void check(bool ok, const char* what, double got = 0.0, double want = 0.0)
{
    if (!ok) {
        ++failures;
        std::printf("FAIL %s (got %.6g, want %.6g)\n", what, got, want);
    } else {
        std::printf("ok   %s\n", what);
    }
    std::fflush(stdout);
}

LRESULT CALLBACK hostWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class EditorSession {
public:
    explicit EditorSession(TestHost& h) : host(h) {}

    // Runs the host's side for `ms` milliseconds: its message loop, and
    // effEditIdle about every 20 ms, as a host's idle timer does.
    void serve(int ms)
    {
        const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
        do {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            host.dispatch(effEditIdle);
            Sleep(20);
        } while (static_cast<LONG>(end - GetTickCount()) > 0);
    }

    bool openWindow()
    {
        ERect* rect = nullptr;
        host.dispatch(effEditGetRect, 0, 0, &rect);
        if (rect == nullptr)
            return false;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        parent = tessarel::testing::makeHostWindow(L"TessarelTestHost", hostWindowProcedure, 100, 100, width, height);
        return parent != nullptr;
    }

    POINT origin() const
    {
        POINT p{0, 0};
        ClientToScreen(editorWindow(), &p);
        return p;
    }
    HWND editorWindow() const { return GetWindow(parent, GW_CHILD); }

    // Real input, in window coordinates.
    void moveTo(int x, int y)
    {
        const POINT o = origin();
        const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        // Normalised 0..65535; rounded up so that the pixel it maps back to is exact.
        input.mi.dx = static_cast<LONG>(((o.x + x) * 65536LL + screenW - 1) / screenW);
        input.mi.dy = static_cast<LONG>(((o.y + y) * 65536LL + screenH - 1) / screenH);
        SendInput(1, &input, sizeof input);
        serve(30);
    }
    void button(DWORD flags, DWORD data = 0)
    {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;
        input.mi.mouseData = data;
        SendInput(1, &input, sizeof input);
        serve(30);
    }
    void key(WORD virtualKey)
    {
        INPUT input[2] = {};
        input[0].type = input[1].type = INPUT_KEYBOARD;
        input[0].ki.wVk = input[1].ki.wVk = virtualKey;
        input[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof input[0]);
        serve(50);
    }
    // A key with a modifier held (VK_CONTROL, VK_SHIFT), as a user types it.
    void chord(WORD modifier, WORD virtualKey)
    {
        INPUT input[4] = {};
        for (INPUT& i : input)
            i.type = INPUT_KEYBOARD;
        input[0].ki.wVk = input[3].ki.wVk = modifier;
        input[1].ki.wVk = input[2].ki.wVk = virtualKey;
        input[2].ki.dwFlags = input[3].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(4, input, sizeof input[0]);
        serve(80);
    }
    void rightClick(int x, int y)
    {
        moveTo(x, y);
        button(MOUSEEVENTF_RIGHTDOWN);
        button(MOUSEEVENTF_RIGHTUP);
    }
    void click(int x, int y)
    {
        moveTo(x, y);
        button(MOUSEEVENTF_LEFTDOWN);
        button(MOUSEEVENTF_LEFTUP);
    }
    // Press at the start, move in steps of 5 pixels, release at the end.
    void drag(int x, int y0, int y1)
    {
        moveTo(x, y0);
        button(MOUSEEVENTF_LEFTDOWN);
        const int step = y1 > y0 ? 5 : -5;
        for (int y = y0 + step; step > 0 ? y <= y1 : y >= y1; y += step)
            moveTo(x, y);
        button(MOUSEEVENTF_LEFTUP);
    }
    // Window messages straight to the editor's window, with key flags.
    void post(UINT message, WPARAM keys, int x, int y)
    {
        PostMessageW(editorWindow(), message, keys, MAKELPARAM(x, y));
        serve(30);
    }
    void postDrag(int x, int y0, int y1, WPARAM keys)
    {
        post(WM_LBUTTONDOWN, MK_LBUTTON | keys, x, y0);
        const int step = y1 > y0 ? 5 : -5;
        for (int y = y0 + step; step > 0 ? y <= y1 : y >= y1; y += step)
            post(WM_MOUSEMOVE, MK_LBUTTON | keys, x, y);
        post(WM_LBUTTONUP, keys, x, y1);
    }
    void postClick(int x, int y, WPARAM keys)
    {
        post(WM_LBUTTONDOWN, MK_LBUTTON | keys, x, y);
        post(WM_LBUTTONUP, keys, x, y);
    }
    void wheel(int x, int y, int notches)
    {
        moveTo(x, y);
        button(MOUSEEVENTF_WHEEL, static_cast<DWORD>(notches * WHEEL_DELTA));
    }

    // What the editor's window shows in a rectangle, read back from it.
    std::vector<uint32_t> capture(int left, int top, int right, int bottom)
    {
        const int w = right - left, h = bottom - top;
        std::vector<uint32_t> pixels(static_cast<std::size_t>(w * h));
        HWND window = editorWindow();
        HDC windowDc = GetDC(window);
        HDC memory = CreateCompatibleDC(windowDc);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, w, h, windowDc, left, top, SRCCOPY);
        GdiFlush();
        std::memcpy(pixels.data(), bits, pixels.size() * sizeof(uint32_t));
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(window, windowDc);
        return pixels;
    }
    std::vector<uint32_t> statusLine() { return capture(220, 40, 467, 52); }

    std::vector<HostCall> automationOf(int32_t index) const
    {
        std::vector<HostCall> out;
        for (const HostCall& c : host.callsOf(audioMasterAutomate)) {
            if (c.index == index)
                out.push_back(c);
        }
        return out;
    }
    bool gestureFor(int32_t index) const
    {
        bool begun = false, ended = false;
        for (const HostCall& c : host.calls()) {
            begun = begun || (c.opcode == audioMasterBeginEdit && c.index == index);
            ended = ended || (c.opcode == audioMasterEndEdit && c.index == index && begun);
        }
        return begun && ended;
    }

    TestHost& host;
    HWND parent = nullptr;
    int width = 0, height = 0;
};

// Gate row 0: cells of 18 pixels from x 216, y 18 to 36.
constexpr int kGateRowLeft = 216, kGateRowY = 27, kCell = 18;
int cellCentre(int cell)
{
    return kGateRowLeft + cell * kCell + kCell / 2;
}

int knobFrame(float value, int frames)
{
    if (value <= 0.0f)
        return 0;
    return static_cast<int>(std::fmin(value, 1.0f) * static_cast<float>(frames - 1) + 0.5f);
}

bool fileExists(const std::string& path)
{
    return GetFileAttributesW(tessarel::testing::windowsPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Tells the screenshot side where the window is, what the knobs show and
// every parameter, then serves the window until the picture is taken.
void reportForScreenshot(EditorSession& session, TestHost& host, const std::string& shotReady,
                         const std::string& shotTaken, int pointerX, int pointerY)
{
    const POINT o = session.origin();
    if (std::FILE* ready = std::fopen(shotReady.c_str(), "wb")) {
        std::fprintf(ready, "origin %ld %ld\nswing-frame %d\nmix-frame %d\npointer %d %d\n", o.x, o.y,
                     knobFrame(host.getParameter(2), 55), knobFrame(host.getParameter(0), 55), pointerX, pointerY);
        // Every parameter, to the bit, for drawing the same window elsewhere.
        for (int32_t i = 0; i < 71; ++i)
            std::fprintf(ready, "param %d %.9g\n", i, static_cast<double>(host.getParameter(i)));
        std::fprintf(ready, "gate-cell 5\n"); // last line: the file is complete
        std::fclose(ready);
    }
    const DWORD deadline = GetTickCount() + 30000;
    while (!fileExists(shotTaken) && static_cast<LONG>(deadline - GetTickCount()) > 0)
        session.serve(50);
    check(fileExists(shotTaken), "the screenshot was taken");
}

// A host that declares itself per-monitor DPI aware, as current Windows
// hosts do (looked up at run time: older Windows lacks it).
void becomeDpiAware()
{
    using SetAwareness = BOOL(WINAPI*)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto set = reinterpret_cast<SetAwareness>(
            reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    const bool aware = set != nullptr && set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));
    check(aware || SetProcessDPIAware(), "the host is DPI aware");
}

int runScaled(const std::string& plugin, int scale, const std::string& shotReady, const std::string& shotTaken)
{
    becomeDpiAware();
    TestHost host(plugin);
    check(host.loaded(), "the plug-in loads");
    if (!host.loaded())
        return 1;
    host.resume();
    EditorSession session(host);
    check(session.openWindow(), "the host window opens");
    check(session.width == 720 * scale && session.height == 90 * scale, "the editor asks for its size at the scale",
          session.width * 1000 + session.height, 720 * scale * 1000 + 90 * scale);
    check(host.dispatch(effEditOpen, 0, 0, session.parent) == 1, "effEditOpen answers 1");
    session.serve(300);
    RECT client{};
    GetClientRect(session.editorWindow(), &client);
    check(client.right == 720 * scale && client.bottom == 90 * scale, "its window has that size, unstretched",
          client.right * 1000 + client.bottom, 720 * scale * 1000 + 90 * scale);

    // The same cells and the same drag as at 1, in window pixels times the scale.
    const float gateBefore = host.getParameter(12);
    session.click(scale * cellCentre(5), scale * kGateRowY);
    check(host.getParameter(12) == (gateBefore > 0.5f ? 0.0f : 1.0f), "a click on gate cell 5 toggles parameter 12",
          host.getParameter(12), gateBefore > 0.5f ? 0.0f : 1.0f);
    if (host.getParameter(12) < 0.5f)
        session.click(scale * cellCentre(5), scale * kGateRowY);
    const float swingBefore = host.getParameter(2);
    const bool down = swingBefore > 0.5f;
    session.drag(scale * 567, scale * 45, scale * (down ? 45 + 40 : 45 - 40));
    const float swingWant = swingBefore + (down ? -0.2f : 0.2f);
    check(std::fabs(host.getParameter(2) - swingWant) < 0.011f, "dragging Swing 40 window pixels moves it 0.2",
          host.getParameter(2), swingWant);

    session.moveTo(scale * 4, scale * 4);
    session.moveTo(scale * 81, scale * 45);
    session.serve(200);
    if (!shotReady.empty())
        reportForScreenshot(session, host, shotReady, shotTaken, 81, 45);
    host.dispatch(effEditClose);
    session.serve(50);
    DestroyWindow(session.parent);
    return 0;
}

uint32_t gatesOf(TestHost& host)
{
    uint32_t bits = 0;
    for (int i = 0; i < 32; ++i)
        bits |= host.getParameter(7 + i) > 0.5f ? 1u << i : 0u;
    return bits;
}

void setPattern(TestHost& host, uint32_t gates)
{
    host.setParameter(5, 1.0f); // LINK
    for (int i = 0; i < 32; ++i) {
        host.setParameter(7 + i, (gates >> i) & 1u ? 1.0f : 0.0f);
        host.setParameter(39 + i, 0.0f);
    }
}

// The pattern menu on a right click, run by the keyboard; undo, rotation and
// copy and paste through the Win32 clipboard by Ctrl keys.
void checkPatternMenuAndKeys(EditorSession& session, TestHost& host)
{
    setPattern(host, 0x00000003u);
    session.moveTo(cellCentre(3), kGateRowY);
    session.serve(100);
    const std::vector<uint32_t> before = session.capture(0, 0, 720, 90);
    host.clearCalls();
    session.rightClick(cellCentre(3), kGateRowY);
    check(session.capture(0, 0, 720, 90) != before, "a right click on a gate row shows the pattern menu");
    check(gatesOf(host) == 0x00000003u && host.callsOf(audioMasterAutomate).empty(),
          "the right click flips no step", gatesOf(host), 0x3);
    session.key(VK_ESCAPE);
    session.serve(100);
    check(session.capture(0, 0, 720, 90) == before, "Escape closes it and the window is as before");

    session.rightClick(cellCentre(3), kGateRowY);
    session.key(VK_DOWN);
    session.key(VK_UP);
    session.key(VK_RETURN); // the first item: Rotate left
    check(gatesOf(host) == 0x80000001u, "Return runs Rotate left", gatesOf(host), 0x80000001u);
    check(session.gestureFor(8) && session.gestureFor(38), "each changed gate (2 and 32) reaches the host as an edit");

    session.chord(VK_CONTROL, 'Z');
    check(gatesOf(host) == 0x00000003u, "Ctrl+Z undoes it", gatesOf(host), 0x3);
    session.chord(VK_CONTROL, 'Y');
    check(gatesOf(host) == 0x80000001u, "Ctrl+Y redoes it", gatesOf(host), 0x80000001u);
    session.chord(VK_CONTROL, VK_RIGHT);
    check(gatesOf(host) == 0x00000003u, "Ctrl+Right rotates the pattern right", gatesOf(host), 0x3);

    session.chord(VK_CONTROL, 'C');
    setPattern(host, 0xF0F0F0F0u);
    session.serve(50);
    session.chord(VK_CONTROL, 'V');
    check(gatesOf(host) == 0x00000003u, "Ctrl+V pastes the copied pattern from the clipboard", gatesOf(host), 0x3);
    std::string text;
    if (OpenClipboard(nullptr)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                for (const wchar_t* c = chars; *c != L'\0'; ++c)
                    text.push_back(static_cast<char>(*c));
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    check(text.rfind("Tessarel pattern\ngates xx......", 0) == 0, "the clipboard holds the pattern as text");
}

int run(const std::string& plugin, const std::string& shotReady, const std::string& shotTaken)
{
    TestHost host(plugin);
    check(host.loaded(), "the plug-in loads");
    if (!host.loaded())
        return 1;
    check((host.effect()->flags & effFlagsHasEditor) != 0, "the effect has an editor");
    // The editor started OLE on this thread when the effect was made: the
    // thread is a single-threaded apartment now.
    const HRESULT multiThreaded = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    check(multiThreaded == RPC_E_CHANGED_MODE, "OLE is started while the effect exists", multiThreaded,
          RPC_E_CHANGED_MODE);
    if (SUCCEEDED(multiThreaded))
        CoUninitialize();

    host.resume();
    EditorSession session(host);
    check(session.openWindow(), "the host window opens");
    check(session.width == 720 && session.height == 90, "the editor asks for 720 x 90", session.width * 1000 + session.height,
          720090);
    check(host.dispatch(effEditOpen, 0, 0, session.parent) == 1, "effEditOpen answers 1");
    session.serve(300);

    HWND child = session.editorWindow();
    check(child != nullptr, "the editor's window is a child of the host's window");
    RECT client{};
    GetClientRect(child, &client);
    check(client.right == 720 && client.bottom == 90, "its client area is 720 x 90", client.right * 1000 + client.bottom,
          720090);
    check((GetWindowLongW(child, GWL_STYLE) & WS_CHILD) != 0 && IsWindowVisible(child), "it is a visible WS_CHILD");
    wchar_t className[128] = {};
    GetClassNameW(child, className, 128);
    HMODULE dll = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(host.effect()->dispatcher), &dll);

    // The pointer resting on a control shows that control's text in the
    // status line: the window reports the pointer entering each control.
    session.moveTo(567, 45); // Swing knob
    const std::vector<uint32_t> overSwing = session.statusLine();
    session.moveTo(cellCentre(5), kGateRowY);
    const std::vector<uint32_t> overGate = session.statusLine();
    session.moveTo(153, 45); // Rate knob
    const std::vector<uint32_t> overRate = session.statusLine();
    check(overSwing != overGate && overGate != overRate && overSwing != overRate,
          "the status line changes as the pointer moves from control to control");

    // A click on gate cell 5 of the first row toggles parameter 12.
    const float gateBefore = host.getParameter(12);
    host.clearCalls();
    session.click(cellCentre(5), kGateRowY);
    const float gateAfter = host.getParameter(12);
    check(gateAfter == (gateBefore > 0.5f ? 0.0f : 1.0f), "a click on gate cell 5 toggles parameter 12", gateAfter,
          gateBefore > 0.5f ? 0.0f : 1.0f);
    const auto gateCalls = session.automationOf(12);
    bool allNewValue = !gateCalls.empty();
    for (const HostCall& c : gateCalls)
        allNewValue = allNewValue && c.opt == gateAfter;
    check(allNewValue, "the host hears it as automation of 12 with the new value",
          static_cast<double>(gateCalls.size()), 1);
    // Leave cell 5 on for the picture.
    if (gateAfter < 0.5f)
        session.click(cellCentre(5), kGateRowY);

    // The wheel over a cell: away from the user sets it, towards clears it.
    session.wheel(cellCentre(9), kGateRowY, -1);
    check(host.getParameter(16) == 0.0f, "the wheel towards the user clears gate cell 9", host.getParameter(16), 0);
    session.wheel(cellCentre(9), kGateRowY, +1);
    check(host.getParameter(16) == 1.0f, "the wheel away from the user sets gate cell 9", host.getParameter(16), 1);

    // The Swing knob (531, 9, 603, 81): linear mode, 200 pixels for the
    // whole range. The drag goes 65 pixels, past the window's edge: the
    // mouse stays captured.
    const float swingBefore = host.getParameter(2);
    const bool down = swingBefore > 0.5f;
    host.clearCalls();
    session.drag(567, 45, down ? 45 + 65 : 45 - 65);
    const float swingAfter = host.getParameter(2);
    const float swingWant = std::fmin(1.0f, std::fmax(0.0f, swingBefore + (down ? -0.325f : 0.325f)));
    check(std::fabs(swingAfter - swingWant) < 0.011f, "dragging Swing 65 pixels, out of the window, moves it 0.325",
          swingAfter, swingWant);
    check(!session.automationOf(2).empty(), "the host hears the Swing drag as automation of 2");
    check(session.gestureFor(2), "the Swing drag is one begin-edit / end-edit gesture");

    // The Mix knob (45, 9, 117, 81) with Shift held: five times finer.
    // Modifiers come as window messages with their key flags: Wine takes
    // the modifier state of synthesised input from the X server, which
    // knows nothing of a SendInput Shift.
    const float mixBefore = host.getParameter(0);
    const bool mixDown = mixBefore > 0.5f;
    host.clearCalls();
    session.postDrag(81, 45, mixDown ? 45 + 50 : 45 - 50, MK_SHIFT);
    float mixAfter = host.getParameter(0);
    const float mixWant = mixBefore + (mixDown ? -0.05f : 0.05f);
    check(std::fabs(mixAfter - mixWant) < 0.006f, "a Shift-drag of 50 pixels moves Mix 0.05", mixAfter, mixWant);
    check(session.gestureFor(0), "the Mix drag reaches the host as a gesture on parameter 0");
    // Control-click (kControl | kLButton, as on Linux) restores the default.
    session.postClick(81, 45, MK_CONTROL);
    mixAfter = host.getParameter(0);
    check(mixAfter == 1.0f, "a Control-click puts Mix back to its default 1.0", mixAfter, 1.0);

    // Keys go to the control that was edited last (Mix): one the host
    // forwards (effEditKeyDown: character, virtual key, modifiers), and one
    // typed into the window, which has the focus since the clicks.
    host.clearCalls();
    host.dispatch(effEditKeyDown, 0, 14 /* down */, nullptr, 0.0f);
    session.serve(30);
    const float mixAfterHostKey = host.getParameter(0);
    check(std::fabs(mixAfterHostKey - 0.9f) < 1e-6f, "the down key forwarded by the host turns Mix down 0.1",
          mixAfterHostKey, 0.9);
    check(GetFocus() == session.editorWindow(), "the editor's window has the keyboard focus after a click");
    session.key(VK_DOWN);
    mixAfter = host.getParameter(0);
    check(std::fabs(mixAfter - 0.8f) < 1e-6f, "the down key typed into the window turns Mix down 0.1", mixAfter, 0.8);
    check(session.gestureFor(0), "key changes reach the host as gestures on parameter 0");

    // The pointer rests on the Mix knob for the picture: the status line
    // shows its value.
    session.moveTo(4, 4);
    session.moveTo(81, 45);
    session.serve(200);

    if (!shotReady.empty())
        reportForScreenshot(session, host, shotReady, shotTaken, 81, 45);

    // The pointer leaves the window while the editor is open.
    session.moveTo(-50, 200);
    session.serve(100);

    host.dispatch(effEditClose);
    session.serve(50);
    check(!IsWindow(child), "effEditClose destroys the editor's window");
    check(session.editorWindow() == nullptr, "no child window remains");
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    check(GetClassInfoExW(dll, className, &info) == FALSE, "the window class is gone with the last window");

    // A second opening works the same and shows the current values.
    check(host.dispatch(effEditOpen, 0, 0, session.parent) == 1, "the editor opens a second time");
    session.serve(200);
    check(session.editorWindow() != nullptr, "with a new child window");
    session.click(cellCentre(5), kGateRowY);
    check(host.getParameter(12) == 0.0f, "its gate cell 5 was on and a click turns it off", host.getParameter(12), 0);

    checkPatternMenuAndKeys(session, host);
    host.dispatch(effEditClose);
    session.serve(50);
    DestroyWindow(session.parent);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string plugin = TestHost::defaultPluginPath(), shotReady, shotTaken;
    int scale = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--plugin") == 0)
            plugin = argv[i + 1];
        else if (std::strcmp(argv[i], "--shot-ready") == 0)
            shotReady = argv[i + 1];
        else if (std::strcmp(argv[i], "--shot-taken") == 0)
            shotTaken = argv[i + 1];
        else if (std::strcmp(argv[i], "--scale") == 0)
            scale = std::atoi(argv[i + 1]);
    }
    try {
        if (scale > 0)
            runScaled(plugin, scale, shotReady, shotTaken);
        else
            run(plugin, shotReady, shotTaken);
    } catch (const std::exception& e) {
        std::printf("FAIL %s\n", e.what());
        ++failures;
    }
    // The effect is closed now (TestHost's destructor): OLE must be ended.
    const HRESULT multiThreaded = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    check(SUCCEEDED(multiThreaded), "OLE is ended with the effect", multiThreaded, 0);
    if (SUCCEEDED(multiThreaded))
        CoUninitialize();
    std::printf("%s: %d failed checks\n", failures == 0 ? "PASS" : "FAIL", failures);
    return failures == 0 ? 0 : 1;
}
