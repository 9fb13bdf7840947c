// The built plug-in in a real X11 window under a private Xvfb: a small host
// loads Tessarel.so, embeds the editor in a window of its own through
// effEditOpen, pumps it with effEditIdle as hosts do, and plays with it
// through real pointer events (XTest). Checked: the parameters, the
// automation and gesture callbacks, and the pixels the X server shows.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

#include "tests/support/test_host.h"
#include "tests/support/user_folders.h"
#include "tests/gui/x11_children.h"
#include "xvfb_server.h"

namespace {

using tessarel::testing::TestHost;

guitest::XvfbServer* server = nullptr;

class X11Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("tessarel-editor-x11-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "config");
        tessarel::testing::setUserFolders(folder, folder / "config");
        server = new guitest::XvfbServer(); // sets DISPLAY: the plug-in opens its own connection there
    }
    void TearDown() override
    {
        delete server;
        server = nullptr;
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new X11Environment);

constexpr int kWidth = 720;
constexpr int kHeight = 90;

// One plug-in instance in a host window whose top-left corner is at
// (0, top) on the screen.
struct Instance {
    Instance(Display* display, int screenTop) : x(display), top(screenTop)
    {
        window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, top, kWidth, kHeight, 0, 0, 0);
        XMapWindow(x, window);
        XSync(x, False);
    }
    ~Instance()
    {
        plugin.reset(); // effClose, possibly with the editor still open
        XDestroyWindow(x, window);
        XSync(x, False);
    }
    bool open() { return plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window)) == 1; }
    void idle() { plugin->dispatch(effEditIdle); }
    // The editor's window: the host window's child.
    Window child() const { return guitest::firstChildWindow(x, window); }
    bool viewable() const
    {
        const Window c = child();
        XWindowAttributes a{};
        return c != 0 && XGetWindowAttributes(x, c, &a) != 0 && a.map_state == IsViewable;
    }
    // The host window's pixels as the server shows them (0xRRGGBB).
    std::vector<uint32_t> pixels(int left, int y0, int right, int y1) const
    {
        std::vector<uint32_t> out;
        XImage* image = XGetImage(x, window, left, y0, right - left, y1 - y0, AllPlanes, ZPixmap);
        if (image == nullptr)
            return out;
        for (int y = 0; y < y1 - y0; ++y)
            for (int i = 0; i < right - left; ++i)
                out.push_back(static_cast<uint32_t>(XGetPixel(image, i, y) & 0xFFFFFF));
        XDestroyImage(image);
        return out;
    }
    std::vector<uint32_t> allPixels() const { return pixels(0, 0, kWidth, kHeight); }

    Display* x;
    int top;
    Window window = 0;
    std::unique_ptr<TestHost> plugin = std::make_unique<TestHost>();
};

class X11Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (server == nullptr || !server->running())
            GTEST_SKIP() << (server != nullptr ? server->failure() : "no server");
        x = XOpenDisplay(server->display().c_str());
        ASSERT_NE(x, nullptr);
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor));
    }
    void TearDown() override
    {
        instances.clear();
        if (x != nullptr)
            XCloseDisplay(x);
    }
    Instance& instance(int top)
    {
        instances.push_back(std::make_unique<Instance>(x, top));
        return *instances.back();
    }
    // Every instance's idle every 20 ms, as a host does, until `done` or 3 s.
    bool idleUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            for (auto& i : instances)
                i->idle();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void idleFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        idleUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }
    void moveTo(int px, int py)
    {
        XTestFakeMotionEvent(x, -1, px, py, CurrentTime);
        XSync(x, False);
        idleFor(40);
    }
    void button(unsigned int b, bool down)
    {
        XTestFakeButtonEvent(x, b, down ? True : False, CurrentTime);
        XSync(x, False);
        idleFor(40);
    }

    // A key pressed and released, with Ctrl held when `control`.
    void key(KeySym sym, bool control = false)
    {
        const KeyCode ctrl = XKeysymToKeycode(x, XK_Control_L);
        const KeyCode code = XKeysymToKeycode(x, sym);
        if (control)
            XTestFakeKeyEvent(x, ctrl, True, CurrentTime);
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
        if (control)
            XTestFakeKeyEvent(x, ctrl, False, CurrentTime);
        XSync(x, False);
        idleFor(40);
    }
    static uint32_t gatesOf(TestHost& plugin)
    {
        uint32_t bits = 0;
        for (int i = 0; i < 32; ++i)
            bits |= plugin.getParameter(7 + i) > 0.5f ? 1u << i : 0u;
        return bits;
    }
    static void setGates(TestHost& plugin, uint32_t bits)
    {
        for (int i = 0; i < 32; ++i)
            plugin.setParameter(7 + i, (bits >> i) & 1u ? 1.0f : 0.0f);
    }

    Display* x = nullptr;
    std::vector<std::unique_ptr<Instance>> instances;
};

TEST_F(X11Editor, ClickAGateAndDragTheMixKnobWithRealEvents)
{
    Instance& a = instance(0);
    ERect* rect = nullptr;
    ASSERT_EQ(a.plugin->dispatch(effEditGetRect, 0, 0, &rect), 1); // asked before opening
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 720);
    EXPECT_EQ(rect->bottom - rect->top, 90);
    a.plugin->setParameter(12, 0.0f);
    a.plugin->setParameter(0, 0.5f);
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(idleUntil([&] { return a.viewable(); }));
    idleFor(60);
    const auto before = a.allPixels();
    // Not the black of an unpainted window.
    int black = 0;
    for (uint32_t p : before)
        black += p == 0 ? 1 : 0;
    EXPECT_LT(black, kWidth * kHeight / 2);

    // A click on gate 6: cell 5 of the first gate row.
    const int cellX = 216 + 5 * 18 + 9, cellY = 27;
    const auto cellBefore = a.pixels(cellX - 9, 18, cellX + 9, 36);
    a.plugin->clearCalls();
    moveTo(cellX, cellY);
    button(1, true);
    button(1, false);
    ASSERT_TRUE(idleUntil([&] { return a.plugin->getParameter(12) == 1.0f; }));
    const auto automated = a.plugin->callsOf(audioMasterAutomate);
    ASSERT_FALSE(automated.empty());
    EXPECT_EQ(automated.front().index, 12);
    EXPECT_EQ(automated.front().opt, 1.0f);
    EXPECT_TRUE(a.plugin->callsOf(audioMasterBeginEdit).empty()); // the row names no single parameter
    ASSERT_TRUE(idleUntil([&] { return a.pixels(cellX - 9, 18, cellX + 9, 36) != cellBefore; }));

    // Drag the Mix knob 40 pixels up: +0.2.
    const auto knobBefore = a.pixels(45, 9, 117, 81);
    a.plugin->clearCalls();
    moveTo(80, 60);
    button(1, true);
    moveTo(80, 40);
    moveTo(80, 20);
    button(1, false);
    ASSERT_TRUE(idleUntil([&] { return a.plugin->getParameter(0) > 0.69f; }));
    EXPECT_NEAR(a.plugin->getParameter(0), 0.7f, 1e-5);
    const auto begun = a.plugin->callsOf(audioMasterBeginEdit);
    const auto ended = a.plugin->callsOf(audioMasterEndEdit);
    ASSERT_EQ(begun.size(), 1u);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(begun[0].index, 0); // the Mix knob's parameter, not its tag
    EXPECT_EQ(ended[0].index, 0);
    for (const auto& call : a.plugin->callsOf(audioMasterAutomate))
        EXPECT_EQ(call.index, 0);
    ASSERT_TRUE(idleUntil([&] { return a.pixels(45, 9, 117, 81) != knobBefore; }));

    // The wheel over Swing: one notch away from the user.
    a.plugin->setParameter(2, 0.5f);
    moveTo(567, 45);
    button(4, true);
    button(4, false);
    ASSERT_TRUE(idleUntil([&] { return a.plugin->getParameter(2) > 0.55f; }));
    EXPECT_NEAR(a.plugin->getParameter(2), 0.6f, 1e-5);
}

TEST_F(X11Editor, RightClickOpensThePatternMenuAndRealKeysRunAndUndo)
{
    Instance& a = instance(0);
    a.plugin->setParameter(5, 1.0f); // LINK
    setGates(*a.plugin, 0x00000003u);
    for (int tie = 39; tie <= 70; ++tie)
        a.plugin->setParameter(tie, 0.0f);
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(idleUntil([&] { return a.viewable(); }));
    moveTo(216 + 3 * 18 + 9, 27);
    idleFor(60);
    const auto before = a.allPixels();
    a.plugin->clearCalls();
    button(3, true);
    button(3, false);
    ASSERT_TRUE(idleUntil([&] { return a.allPixels() != before; })) << "the menu shows";
    EXPECT_EQ(gatesOf(*a.plugin), 0x00000003u) << "a right press flips nothing";
    EXPECT_TRUE(a.plugin->callsOf(audioMasterAutomate).empty());
    key(XK_Down);
    key(XK_Up);
    key(XK_Return); // the first item: Rotate left
    ASSERT_TRUE(idleUntil([&] { return gatesOf(*a.plugin) == 0x80000001u; }));
    EXPECT_EQ(a.plugin->callsOf(audioMasterBeginEdit).size(), 2u) << "gates 1 and 32, each an edit";
    EXPECT_EQ(a.plugin->callsOf(audioMasterEndEdit).size(), 2u);
    key(XK_z, true);
    ASSERT_TRUE(idleUntil([&] { return gatesOf(*a.plugin) == 0x00000003u; }));
    key(XK_Right, true);
    ASSERT_TRUE(idleUntil([&] { return gatesOf(*a.plugin) == 0x00000006u; }));
    // Escape closes a menu, and the window is as it was.
    key(XK_z, true);
    ASSERT_TRUE(idleUntil([&] { return gatesOf(*a.plugin) == 0x00000003u; }));
    button(3, true);
    button(3, false);
    ASSERT_TRUE(idleUntil([&] { return a.allPixels() != before; }));
    key(XK_Escape);
    ASSERT_TRUE(idleUntil([&] { return a.allPixels() == before; }));
}

TEST_F(X11Editor, CopyInOneInstanceAndPasteInAnotherThroughTheClipboard)
{
    Instance& a = instance(0);
    Instance& b = instance(200);
    setGates(*a.plugin, 0x11111111u);
    setGates(*b.plugin, 0xFFFF0000u);
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(b.open());
    ASSERT_TRUE(idleUntil([&] { return a.viewable() && b.viewable(); }));
    moveTo(300, 27);
    key(XK_c, true);
    moveTo(300, 200 + 27);
    key(XK_v, true);
    ASSERT_TRUE(idleUntil([&] { return gatesOf(*b.plugin) == 0x11111111u; }));
    EXPECT_EQ(gatesOf(*a.plugin), 0x11111111u);
    // Another client's clipboard text that is no pattern changes nothing.
    Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(x, "CLIPBOARD", False);
    XSetSelectionOwner(x, clipboard, other, CurrentTime);
    XSync(x, False);
    key(XK_v, true);
    // Nobody answers for this test's window: after a second the paste gives up.
    idleFor(1300);
    EXPECT_EQ(gatesOf(*b.plugin), 0x11111111u);
    XDestroyWindow(x, other);
    XSync(x, False);
}

TEST_F(X11Editor, StatusLineShowsTheControlUnderThePointer)
{
    Instance& a = instance(0);
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(idleUntil([&] { return a.viewable(); }));
    idleFor(60);
    const auto product = a.pixels(220, 40, 480, 52);
    moveTo(80, 45); // the Mix knob
    ASSERT_TRUE(idleUntil([&] { return a.pixels(220, 40, 480, 52) != product; }));
    const auto mix = a.pixels(220, 40, 480, 52);
    moveTo(150, 45); // the Rate knob
    ASSERT_TRUE(idleUntil([&] { return a.pixels(220, 40, 480, 52) != mix; }));
}

TEST_F(X11Editor, TwoInstancesSideBySide)
{
    Instance& a = instance(0);
    Instance& b = instance(200);
    for (Instance* i : {&a, &b})
        for (int p = 7; p <= 38; ++p)
            i->plugin->setParameter(p, 0.0f);
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(b.open());
    ASSERT_TRUE(idleUntil([&] { return a.viewable() && b.viewable(); }));
    idleFor(60);
    moveTo(216 + 9, 200 + 63); // b: gate 17
    button(1, true);
    button(1, false);
    ASSERT_TRUE(idleUntil([&] { return b.plugin->getParameter(23) == 1.0f; }));
    moveTo(216 + 15 * 18 + 9, 27); // a: gate 16
    button(1, true);
    button(1, false);
    ASSERT_TRUE(idleUntil([&] { return a.plugin->getParameter(22) == 1.0f; }));
    EXPECT_EQ(a.plugin->getParameter(23), 0.0f);
    EXPECT_EQ(b.plugin->getParameter(22), 0.0f);
}

TEST_F(X11Editor, HostsThatOpenTwiceOrCloseWithTheWindowGone)
{
    Instance& a = instance(0);
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(a.open()); // a second open without close
    ASSERT_TRUE(idleUntil([&] { return a.viewable(); }));
    EXPECT_EQ(guitest::childWindows(x, a.window).size(), 1u); // one editor window, not two
    a.plugin->dispatch(effEditClose);
    EXPECT_EQ(a.child(), 0u);
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(idleUntil([&] { return a.viewable(); }));
    // The host deletes the effect with the editor still open (~Instance).
}

TEST_F(X11Editor, NoWindowPossibleAnswersNoEditorAndAGoodParentWorksAfterwards)
{
    Instance& a = instance(0);
    // A parent the server does not know.
    EXPECT_EQ(a.plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(0x3FFFFFF))), 0);
    // No display to open a connection on.
    const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":4095", 1);
    EXPECT_FALSE(a.open());
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(a.child(), 0u);
    // Nothing was left half-open: closing is harmless, a good parent works.
    a.plugin->dispatch(effEditClose);
    ASSERT_TRUE(a.open());
    ASSERT_TRUE(idleUntil([&] { return a.viewable(); }));
}

} // namespace
