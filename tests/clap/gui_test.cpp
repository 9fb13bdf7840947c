// The editor embedded in a host window under a private Xvfb, through the
// gui extension: created, sized, parented, pumped by the host's timer,
// redrawn after a host change, and taken down again.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <set>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "tests/clap/clap_test_host.h"
#include "tests/gui/x11_children.h"
#include "tests/support/x11_host_window.h"

namespace tessarel::testing {
namespace {

// Exercises the gui extension against a real X11 parent, reading results back both from the
// extension's answers and from the X server through children() and window attributes. Each test
// makes its own ClapTestHost and fetches the extension table; the usual order is create, then
// setParent, then destroy, since a parent is refused before create. Once embedded, the editor
// lives off the host: registered timers or watched descriptors drive it, and its edits come back
// as host requests and output events. Destroy must hand all of that back, so several tests end by
// checking that timers, descriptors or child windows are gone.
class ClapGui : public guitest::HostWindowTest {
protected:
    ClapGui() : HostWindowTest(800) {}
};

TEST_F(ClapGui, EmbedsAFixedSizeWindowInTheHostWindow)
{
    ClapTestHost host;
    const auto* gui = host.extension<clap::PluginGui>(clap::kExtGui);
    ASSERT_NE(gui, nullptr);
    const clap::Plugin* p = host.plugin();
    EXPECT_TRUE(gui->isApiSupported(p, "x11", false));
    EXPECT_FALSE(gui->isApiSupported(p, "x11", true));
    EXPECT_FALSE(gui->isApiSupported(p, "win32", false));
    // Both outputs start at the opposite of the expected answer, so a call that returns true
    // without writing them fails the checks.
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui->getPreferredApi(p, &api, &floating));
    EXPECT_STREQ(api, "x11");
    EXPECT_FALSE(floating);

    // The refused floating request must leave nothing behind that blocks the embedded create right
    // after it.
    EXPECT_FALSE(gui->create(p, "x11", true));
    ASSERT_TRUE(gui->create(p, "x11", false));
    gui->setScale(p, 1.0);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gui->getSize(p, &w, &h));
    EXPECT_EQ(w, 720u);
    EXPECT_EQ(h, 90u);
    EXPECT_FALSE(gui->canResize(p));
    // A fixed size still accepts a request for exactly that size; a different width is refused
    // rather than rounded.
    EXPECT_TRUE(gui->setSize(p, 720, 90));
    EXPECT_FALSE(gui->setSize(p, 800, 90));
    // Unlike setSize, adjustSize accepts an unfit size and replaces it: 100 wide comes back as
    // 720.
    uint32_t aw = 100, ah = 100;
    EXPECT_TRUE(gui->adjustSize(p, &aw, &ah));
    EXPECT_EQ(aw, 720u);

    clap::Window window{};
    window.api = "x11";
    window.x11 = parent;
    ASSERT_TRUE(gui->setParent(p, &window));
    EXPECT_TRUE(gui->show(p));
    ASSERT_EQ(host.timers.size(), 1u);
    // The period is in milliseconds, so the accepted range means between 20 and 100 ticks a
    // second.
    EXPECT_GE(host.lastTimerPeriod, 10u);
    EXPECT_LE(host.lastTimerPeriod, 50u);
    const std::vector<Window> kids = children();
    // Must stop the test on failure, because kids[0] is used from here on.
    ASSERT_EQ(kids.size(), 1u);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, kids[0], &attributes);
    EXPECT_EQ(attributes.width, 720);
    EXPECT_EQ(attributes.height, 90);

    // Host changes while the window is open, drawn from the host's timer.
    ASSERT_TRUE(host.activate(44100.0, 64));
    EventList events;
    events.paramValue(3, 0, 0.2);
    events.paramValue(5, 5, 1.0);
    // One silent buffer serves both channels, in and out, since this block only has to deliver the
    // parameter changes.
    float buffer[64] = {};
    float* io[2] = {buffer, buffer};
    host.process(io, io, 64, &events);
    // The block alone draws nothing the test can rely on; the ticks give the editor its chance to
    // pick up the new values and repaint.
    for (int i = 0; i < 5; ++i)
        host.fireTimers();
    host.serveCallback();
    // The window shows the editor's picture: many colours, not a blank.
    XSync(display, False);
    XImage* image = XGetImage(display, kids[0], 0, 0, 720, 90, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    std::set<unsigned long> colours;
    // Sampling every third pixel gives 240 columns by 30 rows, 7200 samples, of which more than 50
    // must differ in colour.
    for (int y = 0; y < 90; y += 3)
        for (int x = 0; x < 720; x += 3)
            colours.insert(XGetPixel(image, x, y));
    XDestroyImage(image);
    EXPECT_GT(colours.size(), 50u);

    EXPECT_TRUE(gui->hide(p));
    gui->destroy(p);
    // A timer left registered would let the host tick an editor that no longer exists.
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(children().empty());

    // And again, as hosts do when the user reopens the window.
    ASSERT_TRUE(gui->create(p, "x11", false));
    // The same window record is used again, and show is not called this time: setParent alone
    // already creates the child.
    ASSERT_TRUE(gui->setParent(p, &window));
    EXPECT_EQ(children().size(), 1u);
    gui->destroy(p);
}

TEST_F(ClapGui, AClickInTheWindowReachesTheHostAsAnEdit)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        GTEST_SKIP() << "no XTest";
    ClapTestHost host;
    const auto* gui = host.extension<clap::PluginGui>(clap::kExtGui);
    const clap::Plugin* p = host.plugin();
    ASSERT_TRUE(gui->create(p, "x11", false));
    clap::Window window{};
    window.api = "x11";
    window.x11 = parent;
    ASSERT_TRUE(gui->setParent(p, &window));
    // Gate step 6 of the first row (parameter 12), at its cell's centre.
    const uint32_t gate6 = 12;
    const double before = host.value(gate6);
    // Each pass pushes the test's own X requests to the server, ticks the editor, then sleeps 5 ms
    // so events can travel between the two connections. One call therefore takes at least 40 ms.
    auto idle = [&] {
        for (int i = 0; i < 8; ++i) {
            XSync(display, False);
            host.fireTimers();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // Cells are 18 pixels wide from x = 216, so the sixth starts at 216 + 5 * 18 = 306 and its
    // centre is 315, 27. The coordinates are relative to the root window, which only works with
    // the host window at the screen's origin.
    XTestFakeMotionEvent(display, -1, 216 + 5 * 18 + 9, 18 + 9, CurrentTime);
    idle();
    // The idle calls around the press let the editor see motion, press and release as separate
    // steps.
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    idle();
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // The editor's own connection gets the events a moment later.
    for (int i = 0; i < 100 && host.value(gate6) == before; ++i)
        idle();
    // Comparing with 1.0 - before checks a toggle, whichever state the gate starts in.
    EXPECT_EQ(host.value(gate6), 1.0 - before);
    EXPECT_GE(host.flushRequests, 1);
    // This host was never activated, so no process call can carry the edit out; the plug-in asks
    // for a flush and the event leaves through it.
    host.flush();
    bool reported = false;
    // The output may hold other events too, so the loop looks for the one value event that matches
    // instead of expecting a fixed list.
    for (const OutputEvent& e : host.takeOutput())
        reported = reported || (e.type == clap::kEventParamValue && e.paramId == gate6 && e.value == 1.0 - before);
    EXPECT_TRUE(reported);
    gui->destroy(p);
}

TEST_F(ClapGui, ScalesOnlyWhereTheToolkitCan)
{
    ClapTestHost host;
    const auto* gui = host.extension<clap::PluginGui>(clap::kExtGui);
    const clap::Plugin* p = host.plugin();
    ASSERT_TRUE(gui->create(p, "x11", false));
    EXPECT_FALSE(gui->setScale(p, 0.0));
    EXPECT_FALSE(gui->setScale(p, std::nan("")));
    EXPECT_TRUE(gui->setScale(p, 1.0));
    // This is a probe and a change at once: where it succeeds the scale stays at 2, which is what
    // the size check below measures.
    if (!gui->setScale(p, 2.0)) {
        gui->destroy(p);
        GTEST_SKIP() << "this toolkit draws at one scale only";
    }
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gui->getSize(p, &w, &h));
    EXPECT_EQ(w, 1440u);
    EXPECT_EQ(h, 180u);
    // A new scale while the window is open: the host is asked first.
    ASSERT_TRUE(gui->setScale(p, 1.0));
    clap::Window window{};
    window.api = "x11";
    window.x11 = parent;
    ASSERT_TRUE(gui->setParent(p, &window));
    // Drops requests made while opening, so the count below belongs to the scale change alone.
    host.resizeRequests.clear();
    ASSERT_TRUE(gui->setScale(p, 2.0));
    ASSERT_EQ(host.resizeRequests.size(), 1u);
    EXPECT_EQ(host.resizeRequests[0], (std::pair<uint32_t, uint32_t>(1440, 180)));
    const std::vector<Window> kids = children();
    ASSERT_EQ(kids.size(), 1u);
    XWindowAttributes attributes{};
    // No timer is fired between setScale and this read, so the child must already have its new
    // width when setScale returns.
    XGetWindowAttributes(display, kids[0], &attributes);
    EXPECT_EQ(attributes.width, 1440);
    gui->destroy(p);
}

// A host that never calls set_scale leaves the scale to the plug-in: the
// desktop's, as the other formats open at.
TEST_F(ClapGui, WithoutSetScaleTheDesktopDecides)
{
    // Set before either instance exists, so that both start under a desktop scale of 2.
    setenv("GDK_SCALE", "2", 1);
    ClapTestHost host;
    const auto* gui = host.extension<clap::PluginGui>(clap::kExtGui);
    const clap::Plugin* p = host.plugin();
    ASSERT_TRUE(gui->create(p, "x11", false));
    uint32_t w = 0, h = 0;
    const bool scaled = gui->setScale(p, 2.0); // only to learn whether this toolkit scales
    gui->destroy(p);
    if (!scaled) {
        unsetenv("GDK_SCALE");
        GTEST_SKIP() << "this toolkit draws at one scale only";
    }
    // The probe named a scale to the first instance, which can therefore no longer show the
    // default; a second one that has heard nothing is needed. The extension table is reused, as
    // its functions take the plug-in as an argument.
    ClapTestHost fresh;
    const clap::Plugin* q = fresh.plugin();
    ASSERT_TRUE(gui->create(q, "x11", false));
    clap::Window window{};
    window.api = "x11";
    window.x11 = parent;
    ASSERT_TRUE(gui->setParent(q, &window));
    ASSERT_TRUE(gui->getSize(q, &w, &h));
    EXPECT_EQ(w, 1440u);
    EXPECT_EQ(h, 180u);
    // Once the host names a scale, it counts.
    ASSERT_TRUE(gui->setScale(q, 1.0));
    // The host's 1.0 wins over the desktop's 2 even with the window open, so the width falls from
    // 1440 to 720.
    ASSERT_TRUE(gui->getSize(q, &w, &h));
    EXPECT_EQ(w, 720u);
    gui->destroy(q);
    unsetenv("GDK_SCALE");
}

TEST_F(ClapGui, AnswersResizeHintsOfAFixedSize)
{
    ClapTestHost host;
    const auto* gui = host.extension<clap::PluginGui>(clap::kExtGui);
    const clap::Plugin* p = host.plugin();
    ASSERT_TRUE(gui->create(p, "x11", false));
    // The flags start true so that a call which leaves them untouched is caught; the two sevens
    // are not checked afterwards.
    clap::GuiResizeHints hints{true, true, true, 7, 7};
    ASSERT_TRUE(gui->getResizeHints(p, &hints));
    EXPECT_FALSE(hints.canResizeHorizontally);
    EXPECT_FALSE(hints.canResizeVertically);
    EXPECT_FALSE(hints.preserveAspectRatio);
    EXPECT_FALSE(gui->getResizeHints(p, nullptr));
    gui->destroy(p);
}

// Neither timers nor a watch on the display connection: nothing could pump
// the window, so there is none, and the host can say so. The editor is still
// announced: plug-in scanners ask from an instance whose host offers nothing.
TEST_F(ClapGui, RefusesAHostThatCannotPumpTheWindow)
{
    ClapTestHost::Options options;
    options.timers = false;
    options.fds = false;
    ClapTestHost host(options);
    const auto* gui = host.extension<clap::PluginGui>(clap::kExtGui);
    const clap::Plugin* p = host.plugin();
    EXPECT_TRUE(gui->isApiSupported(p, "x11", false));
    EXPECT_FALSE(gui->create(p, "x11", false));
    clap::Window window{};
    window.api = "x11";
    window.x11 = parent;
    // With create refused there is no editor to embed, so a valid parent must be refused as well
    // and get no child.
    EXPECT_FALSE(gui->setParent(p, &window));
    EXPECT_TRUE(children().empty());
}

TEST_F(ClapGui, WithoutATimerTheHostWatchesTheDisplayConnection)
{
    ClapTestHost::Options options;
    options.timers = false;
    options.fds = true;
    ClapTestHost host(options);
    const auto* gui = host.extension<clap::PluginGui>(clap::kExtGui);
    const clap::Plugin* p = host.plugin();
    ASSERT_TRUE(gui->create(p, "x11", false));
    clap::Window window{};
    window.api = "x11";
    window.x11 = parent;
    ASSERT_TRUE(gui->setParent(p, &window));
    EXPECT_EQ(children().size(), 1u);
    if (host.fds.empty())
        GTEST_SKIP() << "this toolkit does not name its display connection";
    const auto* fdSupport = host.extension<clap::PluginPosixFdSupport>(clap::kExtPosixFdSupport);
    // Stands in for the host's poll loop reporting the connection as readable; the test asks only
    // that the call can be handled.
    fdSupport->onFd(p, host.fds[0], clap::kPosixFdRead);
    gui->destroy(p);
    // The watch has to go with the editor, or the host would keep polling a descriptor that is no
    // longer the editor's.
    EXPECT_TRUE(host.fds.empty());
}

TEST_F(ClapGui, RefusesAParentOfAnotherKind)
{
    ClapTestHost host;
    const auto* gui = host.extension<clap::PluginGui>(clap::kExtGui);
    const clap::Plugin* p = host.plugin();
    clap::Window window{};
    window.api = "x11";
    window.x11 = parent;
    EXPECT_FALSE(gui->setParent(p, &window)); // before create
    ASSERT_TRUE(gui->create(p, "x11", false));
    // The window id stays valid here, so the refusal rests on the api name alone; the next case
    // reverses that with the right name and id 0, which in X11 means no window.
    window.api = "win32";
    EXPECT_FALSE(gui->setParent(p, &window));
    window.api = "x11";
    window.x11 = 0;
    EXPECT_FALSE(gui->setParent(p, &window));
    gui->destroy(p);
}

} // namespace
} // namespace tessarel::testing
