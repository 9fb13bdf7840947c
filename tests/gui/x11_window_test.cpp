// The toolkit in real X11 windows under Xvfb: several instances embedded in
// "host" windows at once, driven by real pointer events (XTest), checked on
// the controls' values and on the pixels the X server shows.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "controls/anim_knob.h"
#include "controls/mouse_observer.h"
#include "controls/radio_buttons.h"
#include "gui_test_support.h"
#include "guikit/movie_button.h"
#include "xvfb_server.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace guitest;

namespace {

XvfbServer* server = nullptr;

class X11Environment : public ::testing::Environment {
public:
    void SetUp() override { server = new XvfbServer(); }
    void TearDown() override
    {
        delete server;
        server = nullptr;
    }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new X11Environment);

// One plug-in instance: a host window at (x, y) with our frame inside it,
// holding the window's background, a Link button, a gate row and the Mix
// knob, drawn from the embedded pictures.
struct Instance {
    Instance(Display* host, int x, int y) : hostDisplay(host)
    {
        hostWindow = XCreateSimpleWindow(host, DefaultRootWindow(host), x, y, 720, 90, 0, 0, 0);
        XMapWindow(host, hostWindow);
        XSync(host, False);
        frame = std::make_unique<CFrame>(CRect(0, 0, 720, 90), reinterpret_cast<void*>(hostWindow), nullptr);
        frame->setKnobMode(kLinearMode);
        frame->setMouseObserver(&observer);
        BitmapRef back(new CBitmap(128)), link(new CBitmap(135)), cells(new CBitmap(136)), mix(new CBitmap(133));
        frame->setBackground(back);
        button = new CMovieButton(CRect(189, 18, 207, 54), &listener, 5, 36, link);
        row = new CRadioButtons(CRect(216, 18, 504, 36), &listener, 1001, cells, 0);
        knob = new CAnimKnob(CRect(45, 9, 117, 81), &listener, 100, mix);
        frame->addView(button);
        frame->addView(row);
        frame->addView(knob);
    }
    ~Instance()
    {
        frame.reset();
        if (hostWindow != 0)
            XDestroyWindow(hostDisplay, hostWindow);
        XSync(hostDisplay, False);
    }
    Window window() const { return static_cast<Window>(frame->getSystemWindow()); }

    Display* hostDisplay;
    Window hostWindow = 0;
    RecordingListener listener;
    CMouseObserver observer;
    std::unique_ptr<CFrame> frame;
    CMovieButton* button = nullptr;
    CRadioButtons* row = nullptr;
    CAnimKnob* knob = nullptr;
};

class X11Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (server == nullptr || !server->running())
            GTEST_SKIP() << (server != nullptr ? server->failure() : "no server");
        host = XOpenDisplay(server->display().c_str());
        ASSERT_NE(host, nullptr);
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(host, &event, &error, &major, &minor));
    }
    void TearDown() override
    {
        instances.clear();
        if (host != nullptr)
            XCloseDisplay(host);
    }

    Instance& open(int x, int y)
    {
        instances.push_back(std::make_unique<Instance>(host, x, y));
        return *instances.back();
    }
    // Runs every instance's idle, as the host does, until `done` or 3 s.
    bool idleUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            for (auto& i : instances)
                i->frame->idle();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void idleFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        idleUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }
    bool viewable(const Instance& i)
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(host, i.window(), &a) != 0 && a.map_state == IsViewable;
    }
    // Real events from the X server, at root coordinates.
    void moveTo(int x, int y)
    {
        XTestFakeMotionEvent(host, -1, x, y, CurrentTime);
        XSync(host, False);
    }
    void button(unsigned int b, bool down)
    {
        XTestFakeButtonEvent(host, b, down ? True : False, CurrentTime);
        XSync(host, False);
    }
    void click(int x, int y)
    {
        moveTo(x, y);
        button(1, true);
        button(1, false);
    }
    // The window's pixels as the X server has them, against the back buffer.
    int pixelsDifferingFromBackBuffer(const Instance& i)
    {
        XImage* image = XGetImage(host, i.window(), 0, 0, 720, 90, AllPlanes, ZPixmap);
        if (image == nullptr)
            return -1;
        int differing = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 720; ++x)
                differing += (XGetPixel(image, x, y) & 0xFFFFFF) != gt::pixel(*i.frame, x, y) ? 1 : 0;
        XDestroyImage(image);
        return differing;
    }

    Display* host = nullptr;
    std::vector<std::unique_ptr<Instance>> instances;
};

} // namespace

TEST_F(X11Window, InstancesEmbedInTheHostWindowAndShowTheirPicture)
{
    Instance& a = open(0, 0);
    Instance& b = open(0, 200);
    ASSERT_FALSE(a.frame->isOffscreen());
    ASSERT_FALSE(b.frame->isOffscreen());
    EXPECT_NE(a.window(), b.window());
    ASSERT_TRUE(idleUntil([&] { return viewable(a) && viewable(b); }));
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(host, a.window(), &root, &parent, &children, &count));
    if (children != nullptr)
        XFree(children);
    EXPECT_EQ(parent, a.hostWindow);
    idleFor(50);
    EXPECT_EQ(pixelsDifferingFromBackBuffer(a), 0);
    EXPECT_EQ(pixelsDifferingFromBackBuffer(b), 0);
    // The background picture is on show, not the initial black.
    BitmapRef back(new CBitmap(128));
    EXPECT_EQ(gt::pixel(*a.frame, 5, 85), back.get()->getPixel(5, 85) & 0xFFFFFF);
}

TEST_F(X11Window, RealClicksDragsAndWheelReachTheRightInstance)
{
    Instance& a = open(0, 0);
    Instance& b = open(0, 200);
    ASSERT_TRUE(idleUntil([&] { return viewable(a) && viewable(b); }));
    idleFor(30);

    // A click on the Link button of the first instance.
    click(195, 30);
    ASSERT_TRUE(idleUntil([&] { return a.button->getValue() == 1.0f; }));
    EXPECT_EQ(b.button->getValue(), 0.0f);

    // A click on cell 5 of the second instance's row.
    click(216 + 5 * 18 + 9, 200 + 25);
    ASSERT_TRUE(idleUntil([&] { return b.row->getStep(5) == 1.0f; }));
    EXPECT_EQ(a.row->getStepMask(), 0u);
    EXPECT_EQ(b.row->getPointerStep(), 5);

    // A drag across three cells of the first row, ending outside the window.
    moveTo(216 + 9, 25);
    button(1, true);
    for (int cell = 1; cell <= 3; ++cell) {
        moveTo(216 + cell * 18 + 9, 25);
        idleFor(20);
    }
    moveTo(216 + 3 * 18 + 9, 150); // below the window: still captured
    button(1, false);
    ASSERT_TRUE(idleUntil([&] { return a.row->getStepMask() == 0xFu; })) << std::hex << a.row->getStepMask();

    // Dragging the knob 40 pixels up turns it by 0.2; the wheel adds 0.1.
    a.knob->setValue(0.3f);
    moveTo(80, 60);
    idleFor(20);
    button(1, true);
    idleFor(20);
    moveTo(80, 20);
    button(1, false);
    ASSERT_TRUE(idleUntil([&] { return a.knob->getValue() > 0.49f; }));
    EXPECT_NEAR(a.knob->getValue(), 0.5f, 1e-5);
    moveTo(80, 40);
    button(4, true);
    button(4, false);
    ASSERT_TRUE(idleUntil([&] { return a.knob->getValue() > 0.59f; }));
    EXPECT_NEAR(a.knob->getValue(), 0.6f, 1e-5);
    button(5, true);
    button(5, false);
    ASSERT_TRUE(idleUntil([&] { return a.knob->getValue() < 0.51f; }));
    EXPECT_NEAR(b.knob->getValue(), 0.0f, 0.0f);

    // Keys go to the control that began the last edit (the knob). A key it
    // does not use goes on to the host's window.
    XSelectInput(host, a.hostWindow, KeyPressMask);
    XSync(host, False);
    moveTo(80, 40);
    const float before = a.knob->getValue();
    XTestFakeKeyEvent(host, XKeysymToKeycode(host, XK_Up), True, CurrentTime);
    XTestFakeKeyEvent(host, XKeysymToKeycode(host, XK_Up), False, CurrentTime);
    XSync(host, False);
    ASSERT_TRUE(idleUntil([&] { return a.knob->getValue() > before + 0.05f; }));
    EXPECT_NEAR(a.knob->getValue(), before + 0.1f, 1e-5);
    XTestFakeKeyEvent(host, XKeysymToKeycode(host, XK_space), True, CurrentTime);
    XTestFakeKeyEvent(host, XKeysymToKeycode(host, XK_space), False, CurrentTime);
    XSync(host, False);
    bool hostGotSpace = false;
    ASSERT_TRUE(idleUntil([&] {
        XEvent e;
        while (XCheckWindowEvent(host, a.hostWindow, KeyPressMask, &e))
            hostGotSpace = hostGotSpace || XLookupKeysym(&e.xkey, 0) == XK_space;
        return hostGotSpace;
    }));

    // Hover: the observer hears the control under the pointer.
    moveTo(560, 45);
    moveTo(216 + 9 * 18 + 3, 25);
    ASSERT_TRUE(idleUntil([&] { return a.row->getPointerStep() == 9; }));
    EXPECT_EQ(a.observer.lastTag, 1001);

    // What the server shows matches the back buffer: on and off cells and
    // the turned knob.
    idleFor(50);
    EXPECT_EQ(pixelsDifferingFromBackBuffer(a), 0);
    EXPECT_EQ(pixelsDifferingFromBackBuffer(b), 0);
    BitmapRef cells(new CBitmap(136));
    EXPECT_EQ(gt::pixel(*a.frame, 216 + 9, 18 + 9), cells.get()->getPixel(9, 18 + 9) & 0xFFFFFF);
    EXPECT_EQ(gt::pixel(*a.frame, 216 + 4 * 18 + 9, 18 + 9), cells.get()->getPixel(9, 9) & 0xFFFFFF);
}

TEST_F(X11Window, ReopeningAndAStaleParentAreSafe)
{
    for (int round = 0; round < 3; ++round) {
        Instance& a = open(0, 0);
        ASSERT_TRUE(idleUntil([&] { return viewable(a); }));
        instances.clear();
    }
    // The host destroys its window (and so ours) before closing the editor:
    // drawing and closing afterwards must not end the process with an X error.
    Instance& gone = open(0, 0);
    ASSERT_TRUE(idleUntil([&] { return viewable(gone); }));
    XDestroyWindow(host, gone.hostWindow);
    gone.hostWindow = 0;
    XSync(host, False);
    gone.knob->setValue(0.9f);
    gone.row->setStep(3, 1.0f);
    idleFor(30);
    gone.knob->invalid();
    instances.clear();

    // A parent id the server does not know: no window (and no X error), so
    // that the editor can tell the host it has none.
    CFrame stale(CRect(0, 0, 720, 90), reinterpret_cast<void*>(static_cast<uintptr_t>(0x3FFFFFF)), nullptr);
    EXPECT_FALSE(stale.hasWindow());
    stale.idle();
}
