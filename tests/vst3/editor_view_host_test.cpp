// The editor as a host reaches it: Tessarel.vst3 loaded from the built
// bundle, its component made through the factory, createView("editor")
// attached to a window under a private Xvfb and pumped by a run loop of the
// test's own; host changes drawn, the scale changed while attached, and the
// view made and dropped many times with the component alive.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "plugin/vst3/vst3_abi.h"
#include "tests/vst3/test_run_loop.h"

// X11 last: its macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/gui/x11_children.h"
#include "tests/support/x11_host_window.h"

namespace tessarel::vst3 {
namespace {

class HostEditorView : public guitest::HostWindowTest {
protected:
    HostEditorView() : HostWindowTest(1500) {}

    void SetUp() override
    {
        module = dlopen(TESSAREL_VST3_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        using GetFactory = IPluginFactory* (*)();
        auto getFactory = reinterpret_cast<GetFactory>(dlsym(module, "GetPluginFactory"));
        ASSERT_NE(getFactory, nullptr);
        factory = getFactory();
        ASSERT_NE(factory, nullptr);
        PClassInfo info{};
        ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
        void* made = nullptr;
        ASSERT_EQ(factory->createInstance(reinterpret_cast<const char*>(info.cid.bytes),
                                          reinterpret_cast<const char*>(IEditController::kIid.bytes), &made),
                  kResultOk);
        controller = static_cast<IEditController*>(made);
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        HostWindowTest::SetUp();
    }
    void TearDown() override
    {
        if (controller != nullptr) {
            controller->terminate();
            EXPECT_EQ(controller->release(), 0u); // no view holds it any more
        }
        if (factory != nullptr)
            factory->release();
        if (module != nullptr)
            dlclose(module);
        HostWindowTest::TearDown();
    }

    // The colours of the cell of gate 1 (the first of the top row).
    std::vector<unsigned long> gateCell()
    {
        std::vector<unsigned long> pixels;
        const std::vector<Window> kids = children();
        if (kids.size() != 1)
            return pixels;
        XImage* image = XGetImage(display, kids[0], 216, 18, 18, 18, AllPlanes, ZPixmap);
        if (image == nullptr)
            return pixels;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 18; ++x)
                pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return pixels;
    }

    void* module = nullptr;
    IPluginFactory* factory = nullptr;
    IEditController* controller = nullptr;
};

TEST_F(HostEditorView, TheEditorViewInAHostWindowFollowsTheHostAndItsScale)
{
    EXPECT_EQ(controller->createView("other"), nullptr);
    EXPECT_EQ(controller->createView(nullptr), nullptr);
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    TestFrame frame;
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 720);
    EXPECT_EQ(size.getHeight(), 90);
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ASSERT_EQ(view->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_EQ(children().size(), 1u);
    EXPECT_EQ(frame.timers.size(), 1u);
    EXPECT_EQ(frame.fds.size(), 1u);

    // A host change of gate 1 is drawn from the host's loop.
    ASSERT_EQ(controller->setParamNormalized(7, 0.0), kResultOk);
    turns(frame, 5);
    const std::vector<unsigned long> off = gateCell();
    ASSERT_EQ(controller->setParamNormalized(7, 1.0), kResultOk);
    turns(frame, 5);
    EXPECT_NE(gateCell(), off);

    void* found = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::kIid, &found), kResultOk);
    auto* scale = static_cast<IPlugViewContentScaleSupport*>(found);
    EXPECT_EQ(scale->setContentScaleFactor(1.5f), kResultTrue);
    ASSERT_EQ(frame.requests.size(), 1u);
    EXPECT_EQ(frame.requests[0].getWidth(), 1080);
    EXPECT_EQ(frame.requests[0].getHeight(), 135);
    turns(frame, 2);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, children()[0], &attributes);
    EXPECT_EQ(attributes.width, 1080);
    EXPECT_EQ(attributes.height, 135);
    scale->release();

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_TRUE(frame.fds.empty());
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(view->release(), 0u);
}

TEST_F(HostEditorView, ViewsComeAndGoWhileTheComponentStays)
{
    TestFrame frame;
    for (int round = 0; round < 10; ++round) {
        IPlugView* view = controller->createView("editor");
        ASSERT_NE(view, nullptr);
        // One view at a time shows the one editor.
        EXPECT_EQ(controller->createView("editor"), nullptr);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
        turns(frame, 1);
        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_EQ(view->release(), 0u);
    }
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(frame.references, 0);
}

// Counts the restarts that say parameter values changed.
class RestartCounter final : public IComponentHandler {
public:
    tresult queryInterface(const TUID& iid, void** obj) override
    {
        const bool known = iid == FUnknown::kIid || iid == IComponentHandler::kIid;
        *obj = known ? this : nullptr;
        return known ? kResultOk : kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    tresult beginEdit(ParamID) override { return kResultOk; }
    tresult performEdit(ParamID, ParamValue) override { return kResultOk; }
    tresult endEdit(ParamID) override { return kResultOk; }
    tresult restartComponent(int32_t flags) override
    {
        valueRestarts += (flags & kParamValuesChanged) != 0 ? 1 : 0;
        return kResultOk;
    }
    int valueRestarts = 0;
};

TEST_F(HostEditorView, TheOpenEditorsIdleTellsTheHostOfAProgramChange)
{
    RestartCounter handler;
    ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    TestFrame frame;
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    // Not from inside the host's own call, but from its run loop after it,
    // with no further call of the host's.
    ASSERT_EQ(controller->setParamNormalized(0x10001, 5 / 59.0), kResultOk);
    EXPECT_EQ(handler.valueRestarts, 0);
    turns(frame, 2);
    EXPECT_EQ(handler.valueRestarts, 1);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->release(), 0u);
    controller->setComponentHandler(nullptr);
}

} // namespace
} // namespace tessarel::vst3
