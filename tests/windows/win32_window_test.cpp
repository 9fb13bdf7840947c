// The toolkit's Win32 window, driven with window messages: where it sits,
// what it shows, and the mouse flags, capture, wheel, crossing and keys it
// hands to the frame, which must be those of the X11 window. Needs a
// display (Xvfb under Wine in CI); without one every test is skipped.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "guikit/bitmap.h"
#include "guikit/draw_context.h"
#include "guikit/frame.h"
#include "tests/support/win32_host_window.h"

namespace {

// One call as the view got it. Only wheel entries set the distance; the others keep 0.
struct Event {
    std::string kind;
    CPoint where;
    CButtonState buttons;
    float distance = 0.0f;
};

// Records what reaches it; takes every press, wheel and key.
class RecordingView : public CView {
public:
    explicit RecordingView(const CRect& r) : CView(r) {}
    CMouseEventResult onMouseDown(const CPoint& where, CButtonState buttons) override
    {
        events.push_back({"down", where, buttons});
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(const CPoint& where, CButtonState buttons) override
    {
        events.push_back({"move", where, buttons});
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(const CPoint& where, CButtonState buttons) override
    {
        events.push_back({"up", where, buttons});
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint& where, float distance, CButtonState buttons) override
    {
        events.push_back({"wheel", where, buttons, distance});
        return true;
    }
    // Paints one rectangle, x 10 to 29 and y 10 to 19, and leaves the rest alone, so the pixel
    // test has one point with a known colour and one without. The base class is not called, so the
    // dirty flag is cleared here.
    void draw(CDrawContext* context) override
    {
        context->fillRect(CRect(10, 10, 30, 20), 0x3366CC);
        setDirty(false);
    }
    std::vector<Event> events;
};

// Keeps the crossings in order. A null view is recorded with a question mark, which fails the
// comparison in the test instead of crashing in the callback.
class CrossingObserver : public IMouseObserver {
public:
    void onMouseEntered(CView* view, CFrame*) override { seen.push_back(view != nullptr ? "entered" : "entered?"); }
    void onMouseExited(CView* view, CFrame*) override { seen.push_back(view != nullptr ? "exited" : "exited?"); }
    std::vector<std::string> seen;
};

// Global because a window procedure is a plain function with no way to the fixture. The host
// window outlives each test, so SetUp empties this.
std::vector<UINT> keysAtParent;

LRESULT CALLBACK parentProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP)
        keysAtParent.push_back(message);
    // Recorded keys are passed on too, so the host behaves like an ordinary window.
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Null stands for no display, and the callers skip on it.
HWND makeHostWindow()
{
    return tessarel::testing::makeHostWindow(L"Win32WindowTestParent", parentProcedure, 50, 50, 200, 100);
}

class Win32Window : public ::testing::Test {
protected:
    // One host window for the suite: under Wine without a window manager
    // every top-level window takes two seconds to go away.
    static void SetUpTestSuite() { sharedParent = makeHostWindow(); }
    static void TearDownTestSuite()
    {
        if (sharedParent != nullptr)
            DestroyWindow(sharedParent);
        sharedParent = nullptr;
    }

    // Each test gets its own frame and child window inside the shared host. A skip here keeps the
    // test body from running; TearDown still runs, with no frame to delete.
    void SetUp() override
    {
        parent = sharedParent;
        if (parent == nullptr)
            GTEST_SKIP() << "no display";
        frame = std::make_unique<CFrame>(CRect(0, 0, 200, 100), parent, nullptr);
        // Covers the whole frame, so the view's coordinates equal the child window's client
        // coordinates. The fixture never deletes it after handing it to addView.
        view = new RecordingView(CRect(0, 0, 200, 100));
        frame->addView(view);
        frame->setMouseObserver(&observer);
        child = reinterpret_cast<HWND>(frame->getSystemWindow());
        ASSERT_FALSE(frame->isOffscreen());
        ASSERT_NE(child, nullptr);
        // Last, so that keys left from an earlier test do not count.
        keysAtParent.clear();
    }
    // The frame must go here: it was given the address of the observer, which is declared after it
    // and so would be destroyed before it.
    void TearDown() override { frame.reset(); }
    // Empties the queue of this thread for all its windows, host and child alike, and returns
    // without waiting. There is no TranslateMessage, so key presses produce no character messages.
    void pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    // SendMessageW returns once the window has handled the message, so results can be checked
    // without pump. Each coordinate is packed as a signed 16-bit value: -20 and 150 become 0xFFEC
    // and 0x0096.
    LRESULT send(UINT message, WPARAM wParam, int x, int y)
    {
        return SendMessageW(child, message, wParam, MAKELPARAM(static_cast<short>(x), static_cast<short>(y)));
    }

    static inline HWND sharedParent = nullptr;
    HWND parent = nullptr;
    HWND child = nullptr;
    std::unique_ptr<CFrame> frame;
    RecordingView* view = nullptr;
    CrossingObserver observer;
};

TEST_F(Win32Window, IsAVisibleChildOfTheHostWindowOfTheFrameSize)
{
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_NE(GetWindowLongW(child, GWL_STYLE) & WS_CHILD, 0);
    EXPECT_TRUE(IsWindowVisible(child));
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
}

TEST_F(Win32Window, ShowsTheBackBufferPixelForPixel)
{
    // Idle lets the frame draw and present, and pump delivers any paint messages still waiting;
    // only then are the window's pixels worth copying.
    frame->idle();
    pump();
    HDC windowDc = GetDC(child);
    HDC memory = CreateCompatibleDC(windowDc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 200;
    // A negative height stores the top row first, so pixel x, y is at y * 200 + x, the same order
    // as the back buffer's rows.
    info.bmiHeader.biHeight = -100;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, 200, 100, windowDc, 0, 0, SRCCOPY);
    // GDI may batch its calls, and the bits are read directly below, so the copy has to be
    // finished first.
    GdiFlush();
    const auto* shown = static_cast<const uint32_t*>(bits);
    const PixelSurface& buffer = frame->getBackBuffer();
    int differing = 0;
    for (int y = 0; y < 100; ++y) {
        // The top byte is masked off because a 32-bit RGB bitmap gives it no meaning. Counting
        // yields one result instead of up to 20000 failures.
        for (int x = 0; x < 200; ++x)
            differing += (shown[y * 200 + x] & 0xFFFFFFu) != (buffer.row(y)[x] & 0xFFFFFFu);
    }
    EXPECT_EQ(differing, 0);
    // Two empty pictures would also match, so one point inside the view's rectangle (20, 15) and
    // one outside it (100, 50) are checked by value.
    EXPECT_EQ(shown[15 * 200 + 20] & 0xFFFFFFu, 0x3366CCu);
    EXPECT_EQ(shown[50 * 200 + 100] & 0xFFFFFFu, 0u);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(child, windowDc);
}

// Mouse messages and the flags the frame gets: the X11 window's values.
TEST_F(Win32Window, MouseFlagsAreTheToolkitsButtonsAndModifiers)
{
    struct Case {
        UINT message;
        WPARAM keys;
        const char* kind;
        CButtonState buttons;
    };
    // Each press is followed by its release, so no button is still held when the next row starts;
    // keep the pairs together. On a release Windows no longer lists the button in the key flags,
    // so the expected button has to come from the message itself.
    const Case cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, "down", kLButton},
        {WM_LBUTTONUP, 0, "up", kLButton},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, "down", kLButton | kShift},
        {WM_LBUTTONUP, MK_SHIFT, "up", kLButton | kShift},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, "down", 34},
        {WM_LBUTTONUP, MK_CONTROL, "up", kLButton | kControl},
        {WM_RBUTTONDOWN, MK_RBUTTON, "down", kRButton},
        {WM_RBUTTONUP, 0, "up", kRButton},
        {WM_MBUTTONDOWN, MK_MBUTTON, "down", kMButton},
        {WM_MBUTTONUP, 0, "up", kMButton},
        {WM_MOUSEMOVE, 0, "move", 0},
        {WM_MOUSEMOVE, MK_SHIFT | MK_CONTROL, "move", kShift | kControl},
    };
    for (const Case& c : cases) {
        // Without this, front() would be the event of an earlier row.
        view->events.clear();
        send(c.message, c.keys, 40, 30);
        SCOPED_TRACE(c.kind);
        ASSERT_FALSE(view->events.empty());
        const Event& e = view->events.front();
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.buttons, c.buttons);
        EXPECT_EQ(e.where, CPoint(40, 30));
    }
}

TEST_F(Win32Window, APressCapturesTheMouseUntilTheRelease)
{
    send(WM_LBUTTONDOWN, MK_LBUTTON, 40, 30);
    EXPECT_EQ(GetCapture(), child);
    view->events.clear();
    // The point is outside the 200 by 100 window and must arrive unclipped. Read as unsigned, -20
    // would turn into 65516.
    send(WM_MOUSEMOVE, MK_LBUTTON, -20, 150); // outside, to the lower left
    ASSERT_EQ(view->events.size(), 1u);
    EXPECT_EQ(view->events[0].kind, "move");
    EXPECT_EQ(view->events[0].where, CPoint(-20, 150));
    EXPECT_EQ(view->events[0].buttons, kLButton);
    send(WM_LBUTTONUP, 0, -20, 150);
    EXPECT_EQ(view->events.back().kind, "up");
    EXPECT_NE(GetCapture(), child);
}

TEST_F(Win32Window, CaptureTakenAwayWhileHeldEndsTheGesture)
{
    send(WM_LBUTTONDOWN, MK_LBUTTON, 40, 30);
    view->events.clear();
    // The button is still down (as the thread's key state says) when
    // something else takes the mouse: the view hears the release.
    BYTE keys[256] = {};
    // The whole table is read first because SetKeyboardState replaces all 256 keys. The high bit,
    // 0x80, marks a key as down.
    GetKeyboardState(keys);
    keys[VK_LBUTTON] = 0x80;
    SetKeyboardState(keys);
    // Windows tells the window about the lost capture before this call returns, so the button has
    // to look pressed now and can be put back right after.
    ReleaseCapture();
    keys[VK_LBUTTON] = 0;
    SetKeyboardState(keys);
    ASSERT_EQ(view->events.size(), 1u);
    EXPECT_EQ(view->events[0].kind, "up");
    // Losing the capture brings no position with it; the press at 40, 30 is the only one the
    // window has been given.
    EXPECT_EQ(view->events[0].where, CPoint(40, 30));
    EXPECT_EQ(view->events[0].buttons, kLButton);
    // The frame takes new presses.
    send(WM_LBUTTONDOWN, MK_LBUTTON, 41, 31);
    EXPECT_EQ(view->events.back().kind, "down");
    // Ends the second press, so that no capture is carried into the next test.
    send(WM_LBUTTONUP, 0, 41, 31);
}

TEST_F(Win32Window, WheelNotchesAreDistancesOfOneAtThePointer)
{
    POINT screen{60, 40};
    // Wheel messages carry screen coordinates, unlike the other mouse messages here, so the point
    // is converted and the view should get 60, 40 back.
    ClientToScreen(child, &screen);
    SendMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    // Half a notch backwards: -120 / 2 = -60 travels as the word 65476 and, read as signed again,
    // gives -60 / 120 = -0.5.
    SendMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA / 2)),
                 MAKELPARAM(screen.x, screen.y));
    ASSERT_EQ(view->events.size(), 2u);
    EXPECT_EQ(view->events[0].kind, "wheel");
    EXPECT_EQ(view->events[0].where, CPoint(60, 40));
    EXPECT_EQ(view->events[0].distance, 1.0f);
    EXPECT_EQ(view->events[0].buttons, kShift);
    EXPECT_EQ(view->events[1].distance, -0.5f);
}

TEST_F(Win32Window, EnteringAndLeavingReachTheMouseObserver)
{
    // Windows has no message for entering, so the first move has to stand for it.
    send(WM_MOUSEMOVE, 0, 40, 30);
    ASSERT_EQ(observer.seen.size(), 1u);
    EXPECT_EQ(observer.seen[0], "entered");
    SendMessageW(child, WM_MOUSELEAVE, 0, 0);
    ASSERT_EQ(observer.seen.size(), 2u);
    EXPECT_EQ(observer.seen[1], "exited");
}

TEST_F(Win32Window, KeysNoViewTakesGoOnToTheHostWindow)
{
    SendMessageW(child, WM_KEYDOWN, VK_F5, 0);
    // Bits 30 and 31 are set, as in a real key release: the key was down before and is now going
    // up.
    SendMessageW(child, WM_KEYUP, VK_F5, 0xC0000000);
    // Lets the keys arrive whether the child sends them on or posts them.
    pump();
    ASSERT_EQ(keysAtParent.size(), 2u);
    EXPECT_EQ(keysAtParent[0], static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(keysAtParent[1], static_cast<UINT>(WM_KEYUP));
}

TEST(Win32WindowHost, DestroyingItsWindowFirstIsHarmless)
{
    // A window of its own, not the shared one, because the test destroys it.
    HWND host = makeHostWindow();
    if (host == nullptr)
        GTEST_SKIP() << "no display";
    auto frame = std::make_unique<CFrame>(CRect(0, 0, 200, 100), host, nullptr);
    HWND child = reinterpret_cast<HWND>(frame->getSystemWindow());
    ASSERT_TRUE(IsWindow(child));
    // Windows destroys child windows along with their parent, so the frame is left with a handle
    // that no longer names a window.
    DestroyWindow(host);
    EXPECT_FALSE(IsWindow(child));
    frame->idle(); // presents into no window
    frame.reset();
}

TEST_F(Win32Window, TheWindowClassGoesWithTheLastWindow)
{
    wchar_t className[128] = {};
    // The name is copied while the child exists, since it is needed after the window has gone.
    ASSERT_GT(GetClassNameW(child, className, 128), 0);
    WNDCLASSEXW info{};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), className, &info));
    {
        // Lives until the closing brace and so outlasts the fixture's frame, making its window the
        // last of the class.
        CFrame second(CRect(0, 0, 50, 50), parent, nullptr);
        EXPECT_FALSE(second.isOffscreen());
        // The fixture's child handle is dead from here on. The reset in TearDown then finds
        // nothing to delete.
        frame.reset(); // the second window keeps the class
        EXPECT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), className, &info));
    }
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), className, &info));
}

// A parent handle that names no window: no window at all, and the frame
// stays safe to use and delete.
TEST(Win32WindowParent, ANonWindowParentGivesNoWindow)
{
    // The editor then tells the host it has no window.
    CFrame frame(CRect(0, 0, 20, 20), reinterpret_cast<void*>(static_cast<uintptr_t>(0x1234)), nullptr);
    // Having no window is not the same as being offscreen: both answers are false here.
    EXPECT_FALSE(frame.hasWindow());
    EXPECT_FALSE(frame.isOffscreen());
    EXPECT_EQ(frame.getSystemWindow(), 0u);
    frame.idle();
    frame.setScale(tessarel::gui::UiScale::fromStep(2));
}

} // namespace
