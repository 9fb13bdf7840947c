// The Windows build's editor view in a host's Win32 window (under Wine on a
// private Xvfb in CI): attached to an HWND, pumped by its own window timer
// through the host's message loop, scaled through the frame, removed, and
// opened and closed many times; linked in, and through the bundle's DLL as
// a host reaches it.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "plugin/vst3/editor_view.h"
#include "tests/support/win32_host_window.h"
#include "tests/vst3/view_test_effect.h"
#include "tests/vst3/vst3_test_host.h"

namespace tessarel::vst3 {
namespace {

// A host's frame without a run loop (Windows has none): it records resize
// requests and, as hosts do, tells the view its new size at once.
class TestFrame final : public IPlugFrame {
public:
    tresult queryInterface(const TUID& requested, void** object) override
    {
        if (requested == FUnknown::kIid || requested == IPlugFrame::kIid) {
            *object = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    tresult resizeView(IPlugView* view, ViewRect* size) override
    {
        requests.push_back(*size);
        return view->onSize(size) == kResultTrue ? kResultTrue : kResultFalse;
    }
    std::vector<ViewRect> requests;
};

void pumpMessages(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

// The colour at the centre of gate 1's cell in the editor's window.
COLORREF gateCellColour(HWND child)
{
    HDC dc = GetDC(child);
    const COLORREF c = GetPixel(dc, 216 + 9, 18 + 9);
    ReleaseDC(child, dc);
    return c;
}

std::pair<int, int> clientSize(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

class Win32EditorView : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = testing::makeHostWindow(L"TessarelVst3ViewTestHost", DefWindowProcW, 40, 40, 1500, 200);
        if (parent == nullptr)
            GTEST_SKIP() << "no window station (no display)";
    }
    void TearDown() override
    {
        if (parent != nullptr)
            DestroyWindow(parent);
    }
    TestEffect effect;
    HWND parent = nullptr;
};

TEST_F(Win32EditorView, EmbedsAFixedSizeChildThatItsOwnTimerKeepsUpToDate)
{
    IPlugView* view = createEditorView(nullptr, effect.editor);
    ASSERT_NE(view, nullptr);
    TestFrame frame;
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultFalse);
    EXPECT_EQ(view->canResize(), kResultFalse);
    view->setFrame(&frame);
    EXPECT_EQ(view->attached(parent, "X11EmbedWindowID"), kInvalidArgument);
    ASSERT_EQ(view->attached(parent, "HWND"), kResultOk);
    HWND child = GetWindow(parent, GW_CHILD);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(clientSize(child), std::make_pair(720, 90));

    // A change of the effect, drawn by the view's timer alone: gate 1's cell.
    effect.core.setParameter(7, 0.0f);
    pumpMessages(10);
    const COLORREF off = gateCellColour(child);
    effect.core.setParameter(7, 1.0f);
    pumpMessages(10);
    EXPECT_NE(gateCellColour(child), off);

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
    pumpMessages(3); // a timer message still queued finds nobody
    EXPECT_EQ(view->release(), 0u);
}

TEST_F(Win32EditorView, ContentScaleWhileAttachedResizesThroughTheFrame)
{
    IPlugView* view = createEditorView(nullptr, effect.editor);
    ASSERT_NE(view, nullptr);
    void* found = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::kIid, &found), kResultOk);
    auto* scale = static_cast<IPlugViewContentScaleSupport*>(found);
    TestFrame frame;
    view->setFrame(&frame);
    ASSERT_EQ(scale->setContentScaleFactor(1.0f), kResultTrue);
    ASSERT_EQ(view->attached(parent, "HWND"), kResultOk);
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultTrue);
    ASSERT_EQ(frame.requests.size(), 1u);
    EXPECT_EQ(frame.requests[0].getWidth(), 1440);
    pumpMessages(3);
    EXPECT_EQ(clientSize(GetWindow(parent, GW_CHILD)), std::make_pair(1440, 180));
    view->removed();
    scale->release();
    EXPECT_EQ(view->release(), 0u);
}

TEST_F(Win32EditorView, OpensAndClosesManyTimes)
{
    TestFrame frame;
    for (int round = 0; round < 20; ++round) {
        IPlugView* view = createEditorView(nullptr, effect.editor);
        ASSERT_NE(view, nullptr);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(parent, "HWND"), kResultOk);
        pumpMessages(1);
        if (round % 2 == 0) { // else released while attached
            EXPECT_EQ(view->removed(), kResultOk);
        }
        EXPECT_EQ(view->release(), 0u);
        EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
    }
    pumpMessages(3);
}

TEST_F(Win32EditorView, ThroughTheBundlesDllTheViewEmbedsAndFollowsTheHost)
{
    testing::Vst3TestHost host;
    ASSERT_TRUE(host.loaded()) << host.failure();
    for (int round = 0; round < 3; ++round) {
        IPlugView* view = host.controller->createView("editor");
        ASSERT_NE(view, nullptr);
        TestFrame frame;
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(parent, kPlatformTypeHWND), kResultOk);
        HWND child = GetWindow(parent, GW_CHILD);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(clientSize(child), std::make_pair(720, 90));
        ASSERT_EQ(host.controller->setParamNormalized(7, 0.0), kResultOk);
        pumpMessages(10);
        const COLORREF off = gateCellColour(child);
        ASSERT_EQ(host.controller->setParamNormalized(7, 1.0), kResultOk);
        pumpMessages(10);
        EXPECT_NE(gateCellColour(child), off);
        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
        EXPECT_EQ(view->release(), 0u);
    }
}

} // namespace
} // namespace tessarel::vst3
