#pragma once
// A host window under a private Xvfb, made anew for each test: where the
// embedding tests put the editor. The server starts once per test program;
// without it the tests are skipped. Include after the plug-in headers: Xlib
// defines macros that clash with their names.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "tests/gui/xvfb_server.h"

#include <X11/Xlib.h>

#include "tests/gui/x11_children.h"

namespace guitest {

class HostWindowTest : public ::testing::Test {
protected:
    explicit HostWindowTest(unsigned width, unsigned height = 200) : width_(width), height_(height) {}

    static void SetUpTestSuite()
    {
        if (server == nullptr)
            server = new XvfbServer();
    }
    void SetUp() override
    {
        if (!server->running())
            GTEST_SKIP() << "no Xvfb: " << server->failure();
        display = XOpenDisplay(server->display().c_str());
        ASSERT_NE(display, nullptr);
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width_, height_, 0, 0, 0);
        XMapWindow(display, parent);
        XSync(display, False);
    }
    void TearDown() override
    {
        if (display != nullptr) {
            XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
    }

    // n turns of the host's loop, 5 ms apart, the X server's work done
    // before each.
    template <class Loop>
    void turns(Loop& loop, int n)
    {
        for (int i = 0; i < n; ++i) {
            XSync(display, False);
            loop.turn();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    void* parentHandle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(parent)); }
    std::vector<Window> children()
    {
        XSync(display, False);
        return childWindows(display, parent);
    }

    inline static XvfbServer* server = nullptr;
    Display* display = nullptr;
    Window parent = 0;

private:
    unsigned width_;
    unsigned height_;
};

} // namespace guitest
