// The Windows build's editor embedded in a host's Win32 window (under Wine
// on a private Xvfb in CI), through the gui extension: created, parented,
// pumped by the host's timer and by the window messages, taken down again.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/clap/clap_test_host.h"
#include "tests/support/win32_host_window.h"

namespace tessarel::testing {
namespace {

HWND makeHostWindow()
{
    // The qualified name is needed: an unqualified call would find only the function being defined
    // here, which hides the outer one.
    return tessarel::testing::makeHostWindow(L"TessarelClapTestHost", DefWindowProcW, 40, 40, 800, 200);
}

void pump(ClapTestHost& host)
{
    // Ten rounds with a 5 ms sleep give the editor at least 50 ms of messages and timer calls.
    for (int i = 0; i < 10; ++i) {
        MSG message;
        // The null window takes messages for every window of this thread, the plug-in's child
        // included, and PeekMessageW returns at once when there are none.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        host.fireTimers();
        Sleep(5);
    }
}

TEST(ClapWin32Gui, EmbedsAFixedSizeChildInTheHostWindow)
{
    HWND parent = makeHostWindow();
    if (parent == nullptr)
        GTEST_SKIP() << "no window station (no display)";
    {
        // The inner scope ends the plug-in instance before DestroyWindow below, which would
        // otherwise take any remaining child down with the parent.
        ClapTestHost host;
        ASSERT_TRUE(host.loaded()) << host.failure();
        const auto* gui = host.extension<clap::PluginGui>(clap::kExtGui);
        const clap::Plugin* p = host.plugin();
        EXPECT_TRUE(gui->isApiSupported(p, "win32", false));
        EXPECT_FALSE(gui->isApiSupported(p, "x11", false));
        // The false asks for an embedded window, not a floating one, so a parent must be set next.
        ASSERT_TRUE(gui->create(p, "win32", false));
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(gui->getSize(p, &w, &h));
        EXPECT_EQ(w, 720u);
        EXPECT_EQ(h, 90u);
        clap::Window window{};
        window.api = "win32";
        window.win32 = parent;
        ASSERT_TRUE(gui->setParent(p, &window));
        EXPECT_TRUE(gui->show(p));
        EXPECT_EQ(host.timers.size(), 1u);

        ASSERT_TRUE(host.activate(44100.0, 64));
        EventList events;
        // A parameter change arrives from the audio side while the editor is open, and pump() then
        // lets the editor run with it.
        events.paramValue(0, 0, 0.3);
        float buffer[64] = {};
        float* io[2] = {buffer, buffer};
        host.process(io, io, 64, &events);
        pump(host);

        HWND child = GetWindow(parent, GW_CHILD);
        ASSERT_NE(child, nullptr);
        RECT r{};
        GetClientRect(child, &r);
        EXPECT_EQ(r.right - r.left, 720);
        EXPECT_EQ(r.bottom - r.top, 90);

        gui->destroy(p);
        // Pumps once more after destroy(), so that late messages are handled before the child and
        // the timer are checked to be gone.
        pump(host);
        EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
        EXPECT_TRUE(host.timers.empty());
    }
    DestroyWindow(parent);
}

} // namespace
} // namespace tessarel::testing
