// The toolkit in real X11 windows under Xvfb: several instances embedded in
// "host" windows at once, driven by real pointer events (XTest), checked on
// the controls' values and on the pixels the X server shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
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
    int pixelsDifferingFromBackBuffer(const Instance& i) { return pixelsDiffering(i.window(), *i.frame); }
    int pixelsDiffering(Window window, const CFrame& frame)
    {
        const PixelSurface& buffer = frame.getBackBuffer();
        XImage* image = XGetImage(host, window, 0, 0, static_cast<unsigned>(buffer.width),
                                  static_cast<unsigned>(buffer.height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return -1;
        int differing = 0;
        for (int y = 0; y < buffer.height; ++y)
            for (int x = 0; x < buffer.width; ++x)
                differing += (XGetPixel(image, x, y) & 0xFFFFFF) != gt::pixel(frame, x, y) ? 1 : 0;
        XDestroyImage(image);
        return differing;
    }
    std::pair<int, int> windowSize(Window window)
    {
        XWindowAttributes a{};
        if (XGetWindowAttributes(host, window, &a) == 0)
            return {0, 0};
        return {a.width, a.height};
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

// ---- the editor at the desktop's scale ------------------------------------

namespace {

// Sets the server's resource database as xrdb does for a desktop (and
// clears it again at the end). False when xrdb is not installed.
struct ServerResources {
    explicit ServerResources(const std::string& lines)
    {
        const std::string command = "printf '" + lines + "\\n' | DISPLAY=" + server->display() +
                                    " xrdb -merge 2>/dev/null";
        ok = std::system(command.c_str()) == 0;
    }
    ~ServerResources()
    {
        const std::string command = "DISPLAY=" + server->display() + " xrdb -remove 2>/dev/null";
        static_cast<void>(std::system(command.c_str()));
    }
    bool ok = false;
};

// An editor like the plug-in's on the toolkit: background, Link button, a
// gate row and the Mix knob, opened in a host window; its host is a VST 2.4
// callback that records audioMasterSizeWindow.
std::vector<std::pair<int32_t, intptr_t>> sizeRequests;
intptr_t VSTCALLBACK recordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void*, float)
{
    if (opcode == audioMasterSizeWindow) {
        sizeRequests.emplace_back(index, value);
        return 1;
    }
    return opcode == audioMasterVersion ? 2400 : 0;
}

class SmallPluginEditor : public AEffGUIEditor {
public:
    explicit SmallPluginEditor(AudioEffect* e) : AEffGUIEditor(e) { rect = CRect(0, 0, 720, 90); }
    bool open(void* parent) override
    {
        AEffGUIEditor::open(parent);
        frame = new CFrame(CRect(0, 0, 720, 90), parent, this);
        if (!frame->hasWindow()) {
            AEffGUIEditor::close();
            return false;
        }
        setKnobMode(kLinearMode);
        BitmapRef back(new CBitmap(128)), link(new CBitmap(135)), cells(new CBitmap(136)), mix(new CBitmap(133));
        frame->setBackground(back);
        frame->addView(new CMovieButton(CRect(189, 18, 207, 54), &listener, 5, 36, link));
        row = new CRadioButtons(CRect(216, 18, 504, 36), &listener, 1001, cells, 0);
        frame->addView(row);
        knob = new CAnimKnob(CRect(45, 9, 117, 81), &listener, 100, mix);
        knob->setValue(0.3f);
        frame->addView(knob);
        confirmWindowSize();
        return true;
    }
    RecordingListener listener;
    CRadioButtons* row = nullptr;
    CAnimKnob* knob = nullptr;
};

class X11Scale : public X11Window {
protected:
    void SetUp() override
    {
        X11Window::SetUp();
        if (IsSkipped())
            return;
        hostWindow = XCreateSimpleWindow(host, DefaultRootWindow(host), 0, 0, 1440, 180, 0, 0, 0);
        XMapWindow(host, hostWindow);
        XSync(host, False);
        sizeRequests.clear();
        effect = std::make_unique<AudioEffect>(recordingHost, 1, 1);
        editor = new SmallPluginEditor(effect.get()); // owned by the effect
    }
    void TearDown() override
    {
        effect.reset();
        if (hostWindow != 0)
            XDestroyWindow(host, hostWindow);
        X11Window::TearDown();
    }
    bool openEditor()
    {
        if (!editor->open(reinterpret_cast<void*>(hostWindow)))
            return false;
        return idleUntilEditor([&] { return shown(); });
    }
    bool shown()
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(host, editorWindow(), &a) != 0 && a.map_state == IsViewable;
    }
    Window editorWindow() const { return static_cast<Window>(editor->getFrame()->getSystemWindow()); }
    bool idleUntilEditor(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            editor->idle();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void settle()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        idleUntilEditor([&] { return std::chrono::steady_clock::now() >= end; });
    }
    // The same window drawn offscreen at `scale`: its back buffer must be
    // what the server shows.
    int pixelsDifferingFromOffscreen(int32_t step)
    {
        AudioEffect quiet(nullptr, 1, 1);
        auto* offscreen = new SmallPluginEditor(&quiet);
        offscreen->setHostScale(tessarel::gui::UiScale::fromStep(step).value());
        offscreen->open(nullptr);
        offscreen->knob->setValue(editor->knob->getValue());
        for (int i = 0; i < 16; ++i)
            offscreen->row->setStep(i, editor->row->getStep(i));
        offscreen->idle();
        return pixelsDiffering(editorWindow(), *offscreen->getFrame());
    }

    Window hostWindow = 0;
    std::unique_ptr<AudioEffect> effect;
    SmallPluginEditor* editor = nullptr;
};

} // namespace

// Xft.dpi 192 in the server's resources: a 1440 x 180 window, told to the
// host by getRect before it opens, showing exactly the offscreen drawing at
// 2; real clicks and drags land on the same cells and move the knob by the
// same amount as at 1.
TEST_F(X11Scale, XftDpiOf192GivesTheWindowAtTwiceItsSize)
{
    ServerResources resources("Xft.dpi:\\t192");
    if (!resources.ok)
        GTEST_SKIP() << "xrdb is not installed (scripts/packages.d/hidpi.txt)";
    ERect* r = nullptr;
    ASSERT_TRUE(editor->getRect(&r));
    EXPECT_EQ(r->right - r->left, 1440);
    EXPECT_EQ(r->bottom - r->top, 180);
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(editor->getScale(), 2.0);
    EXPECT_EQ(windowSize(editorWindow()), std::make_pair(1440, 180));
    settle();
    EXPECT_EQ(pixelsDiffering(editorWindow(), *editor->getFrame()), 0);
    EXPECT_EQ(pixelsDifferingFromOffscreen(2), 0);

    // Cell 5 of the row, and a drag over cells 1 to 3, in device pixels.
    click(2 * (216 + 5 * 18 + 9), 2 * 25);
    ASSERT_TRUE(idleUntilEditor([&] { return editor->row->getStep(5) == 1.0f; }));
    EXPECT_EQ(editor->row->getStepMask(), 1u << 5);
    moveTo(2 * (216 + 18 + 9), 2 * 25);
    button(1, true);
    for (int cell = 2; cell <= 3; ++cell) {
        moveTo(2 * (216 + cell * 18 + 9), 2 * 25);
        settle();
    }
    button(1, false);
    ASSERT_TRUE(idleUntilEditor([&] { return editor->row->getStepMask() == 0x2Eu; }))
            << std::hex << editor->row->getStepMask();
    // 40 window pixels up (80 device pixels): 0.2, as at scale 1.
    moveTo(2 * 80, 2 * 60);
    settle();
    button(1, true);
    settle();
    moveTo(2 * 80, 2 * 20);
    button(1, false);
    ASSERT_TRUE(idleUntilEditor([&] { return editor->knob->getValue() > 0.49f; }));
    EXPECT_NEAR(editor->knob->getValue(), 0.5f, 1e-5);
    settle();
    EXPECT_EQ(pixelsDifferingFromOffscreen(2), 0);
}

// The desktop's DPI changed between the host's size question and the
// opening: the window opens at the desktop's new scale and the host is told.
TEST_F(X11Scale, AWindowOpeningAtAnotherSizeThanAnsweredTellsTheHost)
{
    ERect* r = nullptr;
    ASSERT_TRUE(editor->getRect(&r));
    EXPECT_EQ(r->right - r->left, 720);
    ServerResources resources("Xft.dpi:\\t192");
    if (!resources.ok)
        GTEST_SKIP() << "xrdb is not installed (scripts/packages.d/hidpi.txt)";
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(sizeRequests, (std::vector<std::pair<int32_t, intptr_t>>{{1440, 180}}));
    EXPECT_EQ(windowSize(editorWindow()), std::make_pair(1440, 180));
    ASSERT_TRUE(editor->getRect(&r));
    EXPECT_EQ(r->right - r->left, 1440);
}

// The host's hint counts over the desktop, the user's choice over both; a
// change while the window is open asks the host with audioMasterSizeWindow
// and the window follows.
TEST_F(X11Scale, HostHintAndUserChoiceOverrideTheDesktop)
{
    ServerResources resources("Xft.dpi:\\t192");
    if (!resources.ok)
        GTEST_SKIP() << "xrdb is not installed (scripts/packages.d/hidpi.txt)";
    editor->setHostScale(1.5);
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(windowSize(editorWindow()), std::make_pair(1080, 135));
    EXPECT_TRUE(sizeRequests.empty()) << "the size before opening comes from getRect";
    settle();
    EXPECT_EQ(pixelsDifferingFromOffscreen(1), 0);

    EXPECT_TRUE(editor->setUserScale(tessarel::gui::UiScale::fromStep(0)));
    ASSERT_EQ(sizeRequests.size(), 1u);
    EXPECT_EQ(sizeRequests[0], std::make_pair(720, intptr_t{90}));
    ASSERT_TRUE(idleUntilEditor([&] { return windowSize(editorWindow()) == std::make_pair(720, 90); }));
    settle();
    EXPECT_EQ(pixelsDifferingFromOffscreen(0), 0);
    click(216 + 5 * 18 + 9, 25);
    ASSERT_TRUE(idleUntilEditor([&] { return editor->row->getStep(5) == 1.0f; }));

    editor->setUserScale(std::nullopt); // the host's 1.5 again
    ASSERT_EQ(sizeRequests.size(), 2u);
    EXPECT_EQ(sizeRequests[1], std::make_pair(1080, intptr_t{135}));
    ASSERT_TRUE(idleUntilEditor([&] { return windowSize(editorWindow()) == std::make_pair(1080, 135); }));
    settle();
    EXPECT_EQ(pixelsDifferingFromOffscreen(1), 0);
}
