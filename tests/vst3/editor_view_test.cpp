// The editor view in a host window under a private Xvfb, pumped only by a
// run loop of the test's own (a host's frame that offers IRunLoop): sized,
// attached, pumped, scaled while attached through the frame, removed from
// inside its own callback, and opened and closed many times.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <limits>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "editor/editor_settings.h"
#include "plugin/vst3/editor_view.h"
#include "tests/vst3/test_run_loop.h"
#include "tests/vst3/view_test_effect.h"

// X11 last: its macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "tests/gui/x11_children.h"
#include "tests/support/x11_host_window.h"

namespace tessarel::vst3 {
namespace {

// Drives the editor view as a host would: a test makes a view over the fixture's effect, sets a
// frame, attaches the view to the host window and calls turns to run the frame's loop, which is
// how changes and clicks get through. Checks are made from outside, on the answers, the reference
// counts, the frame's timers and descriptors, and the X11 children of the parent. A view comes
// with one reference that the test has to give back.
class EditorView : public guitest::HostWindowTest {
protected:
    EditorView() : HostWindowTest(1500) {}

    // The caller owns the returned reference. The check is EXPECT because ASSERT cannot stand in a
    // function that returns a value, so a null view is still handed back.
    IPlugView* makeView()
    {
        IPlugView* view = createEditorView(nullptr, effect.editor);
        EXPECT_NE(view, nullptr);
        return view;
    }
    static IPlugViewContentScaleSupport* scaling(IPlugView* view)
    {
        void* found = nullptr;
        EXPECT_EQ(view->queryInterface(IPlugViewContentScaleSupport::kIid, &found), kResultOk);
        return static_cast<IPlugViewContentScaleSupport*>(found);
    }
    static ViewRect sizeOf(IPlugView* view)
    {
        ViewRect r{};
        EXPECT_EQ(view->getSize(&r), kResultOk);
        return r;
    }
    // Asks the X server, not the view, for the size. Zero or several children give {-1, -1}, which
    // matches no expected size, so a missing or leftover window fails the comparison.
    std::pair<int, int> childSize()
    {
        const std::vector<Window> kids = children();
        if (kids.size() != 1)
            return {-1, -1};
        XWindowAttributes a{};
        XGetWindowAttributes(display, kids[0], &a);
        return {a.width, a.height};
    }

    TestEffect effect;
};

TEST_F(EditorView, EmbedsAFixedSizeWindowPumpedOnlyByTheHostsRunLoop)
{
    IPlugView* view = makeView();
    TestFrame frame;
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
    IPlugViewContentScaleSupport* scale = scaling(view);
    EXPECT_EQ(scale->setContentScaleFactor(1.0f), kResultTrue);
    scale->release();
    ViewRect size = sizeOf(view);
    EXPECT_EQ(size.getWidth(), 720);
    EXPECT_EQ(size.getHeight(), 90);
    EXPECT_EQ(view->canResize(), kResultFalse);
    // A wrong size is met in two ways: onSize refuses it and keeps 720, while checkSizeConstraint
    // accepts the call and rewrites the rectangle in place from 800 to 720.
    ViewRect other{0, 0, 800, 90};
    EXPECT_EQ(view->onSize(&other), kResultFalse);
    EXPECT_EQ(sizeOf(view).getWidth(), 720);
    EXPECT_EQ(view->checkSizeConstraint(&other), kResultTrue);
    EXPECT_EQ(other.getWidth(), 720);
    EXPECT_EQ(other.getHeight(), 90);
    EXPECT_EQ(view->onSize(nullptr), kInvalidArgument);

    // setFrame before attached, as hosts do; nothing registered until then.
    EXPECT_EQ(view->setFrame(&frame), kResultOk);
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_EQ(view->attached(parentHandle(), "HWND"), kInvalidArgument);
    EXPECT_EQ(view->attached(nullptr, "X11EmbedWindowID"), kInvalidArgument);
    ASSERT_EQ(view->attached(parentHandle(), "X11EmbedWindowID"), kResultOk);
    EXPECT_EQ(view->attached(parentHandle(), "X11EmbedWindowID"), kResultFalse);
    EXPECT_EQ(childSize(), std::make_pair(720, 90));
    ASSERT_EQ(frame.timers.size(), 1u);
    EXPECT_EQ(frame.timers[0].value, 20u);
    ASSERT_EQ(frame.fds.size(), 1u);
    EXPECT_GE(frame.fds[0].value, 0u);

    // A change of the effect reaches the window through the loop alone.
    effect.core.setParameter(7, 0.0f); // gate 1 off
    turns(frame, 5);
    // Reads the 18 by 18 square where gate 1 is drawn. The turns before each capture are needed
    // because the change is painted only when the loop runs.
    XImage* before = XGetImage(display, children()[0], 216, 18, 18, 18, AllPlanes, ZPixmap);
    effect.core.setParameter(7, 1.0f);
    turns(frame, 5);
    XImage* after = XGetImage(display, children()[0], 216, 18, 18, 18, AllPlanes, ZPixmap);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    int differing = 0;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            differing += XGetPixel(before, x, y) != XGetPixel(after, x, y);
    XDestroyImage(before);
    XDestroyImage(after);
    EXPECT_GT(differing, 20);

    // A second removed() finds nothing left to undo. The last release() can return 0 only because
    // the scale interface was released earlier.
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->removed(), kResultFalse);
    EXPECT_TRUE(frame.timers.empty());
    EXPECT_TRUE(frame.fds.empty());
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(frame.references, 0); // the run loop was let go
    EXPECT_EQ(view->release(), 0u);
}

TEST_F(EditorView, ContentScaleIsTheNearestSupportedOneAndResizesThroughTheFrameWhileAttached)
{
    IPlugView* view = makeView();
    IPlugViewContentScaleSupport* scale = scaling(view);
    struct Case {
        float factor;
        tresult answer;
        int width;
    };
    // The supported scales are 1, 1.5 and 2. A factor of 1.2 lies 0.2 from 1 and 0.3 from 1.5, so
    // the width is 720; 1.3 lies nearer to 1.5 and gives 1080. The order of the rows matters: a
    // rejected factor keeps the current scale, and the last four expect 720 because the 0.5 row
    // left it there.
    const Case cases[] = {
        {1.5f, kResultTrue, 1080}, {2.0f, kResultTrue, 1440}, {1.2f, kResultTrue, 720},
        {1.3f, kResultTrue, 1080}, {3.0f, kResultTrue, 1440}, {0.5f, kResultTrue, 720},
        {0.0f, kInvalidArgument, 720}, {-2.0f, kInvalidArgument, 720},
        {std::numeric_limits<float>::quiet_NaN(), kInvalidArgument, 720},
        {std::numeric_limits<float>::infinity(), kInvalidArgument, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        EXPECT_EQ(scale->setContentScaleFactor(c.factor), c.answer);
        EXPECT_EQ(sizeOf(view).getWidth(), c.width);
    }

    TestFrame frame;
    view->setFrame(&frame);
    ASSERT_EQ(scale->setContentScaleFactor(1.0f), kResultTrue);
    ASSERT_EQ(view->attached(parentHandle(), "X11EmbedWindowID"), kResultOk);
    EXPECT_TRUE(frame.requests.empty());

    // Attached: the frame is asked first, then the window follows.
    EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultTrue);
    ASSERT_EQ(frame.requests.size(), 1u);
    EXPECT_EQ(frame.requests[0].getWidth(), 1440);
    EXPECT_EQ(frame.requests[0].getHeight(), 180);
    ASSERT_EQ(frame.sizeAnswers.size(), 1u);
    EXPECT_EQ(frame.sizeAnswers[0], kResultTrue); // the host's onSize of the new size
    turns(frame, 3);
    EXPECT_EQ(childSize(), std::make_pair(1440, 180));
    EXPECT_EQ(sizeOf(view).getHeight(), 180);

    // The same scale again asks nothing; a refused one changes nothing.
    EXPECT_EQ(scale->setContentScaleFactor(2.1f), kResultTrue);
    EXPECT_EQ(frame.requests.size(), 1u);
    // From here the frame says no. The request is still made, so the count goes to two, but the
    // view and its window must both stay at 1440 and not drift apart.
    frame.acceptResize = false;
    EXPECT_EQ(scale->setContentScaleFactor(1.0f), kResultFalse);
    EXPECT_EQ(frame.requests.size(), 2u);
    turns(frame, 3);
    EXPECT_EQ(childSize(), std::make_pair(1440, 180));
    EXPECT_EQ(sizeOf(view).getWidth(), 1440);

    view->removed();
    scale->release();
    EXPECT_EQ(view->release(), 0u);
}

TEST_F(EditorView, TheUsersScaleChoiceComesBeforeTheHosts)
{
    ASSERT_TRUE(writeEditorSettings(EditorSettings{gui::UiScale::fromStep(2)}));
    IPlugView* view = makeView();
    IPlugViewContentScaleSupport* scale = scaling(view);
    EXPECT_EQ(scale->setContentScaleFactor(1.0f), kResultTrue);
    EXPECT_EQ(sizeOf(view).getWidth(), 1440);
    scale->release();
    view->release();
    // Writes the defaults back, since a stored step 2 would also overrule the host's factor in
    // views made later.
    ASSERT_TRUE(writeEditorSettings(EditorSettings{}));
}

TEST_F(EditorView, TheHostMayRemoveAndReleaseTheViewFromInsideItsOwnCallback)
{
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        GTEST_SKIP() << "no XTest";
    IPlugView* view = makeView();
    TestFrame frame;
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(parentHandle(), "X11EmbedWindowID"), kResultOk);
    // A click on a gate cell is an edit; the host closes the window on the
    // spot, from inside the callback that delivered the click.
    bool closed = false;
    // Runs inside turns(), while the view is still delivering the click. closed is set before
    // anything else, so a further edit returns at once and the view is not removed and released
    // twice. The release gives up the test's only reference, so nothing after it touches the view.
    effect.onEdit = [&] {
        if (closed)
            return;
        closed = true;
        EXPECT_EQ(view->removed(), kResultOk);
        EXPECT_TRUE(frame.timers.empty());
        EXPECT_TRUE(frame.fds.empty());
        view->release();
    };
    // Gives x 315 and y 27, the middle of the sixth cell in the row that starts at 216, 18. XTest
    // counts from the corner of the screen, so the host window has to lie at the top left.
    XTestFakeMotionEvent(display, -1, 216 + 5 * 18 + 9, 18 + 9, CurrentTime);
    turns(frame, 4);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    // Bounded, so a click that never becomes an edit ends in a failed check, not an endless loop.
    for (int i = 0; i < 100 && !closed; ++i)
        turns(frame, 1);
    EXPECT_TRUE(closed);
    EXPECT_GE(effect.edits, 1);
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(frame.references, 0);
    // The lambda refers to view, frame and closed, which end with this function, while effect
    // lives on in the fixture.
    effect.onEdit = nullptr;
}

TEST_F(EditorView, OpensAndClosesManyTimesLeavingNothingBehind)
{
    // The count includes the two dot entries and the descriptor that opendir itself uses. They are
    // the same on each call, so only a comparison of two counts means something.
    auto openDescriptors = [] {
        int count = 0;
        if (DIR* dir = opendir("/proc/self/fd")) {
            while (readdir(dir) != nullptr)
                ++count;
            closedir(dir);
        }
        return count;
    };
    // One round first: what the toolkit keeps for the process (pictures).
    TestFrame frame;
    IPlugView* view = makeView();
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(parentHandle(), "X11EmbedWindowID"), kResultOk);
    view->removed();
    view->release();
    const int descriptors = openDescriptors();
    for (int round = 0; round < 25; ++round) {
        view = makeView();
        ASSERT_NE(view, nullptr);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(parentHandle(), "X11EmbedWindowID"), kResultOk);
        turns(frame, 1);
        // Even rounds, 13 of the 25, call removed() first; in the 12 odd ones release() alone has
        // to unregister everything and take the window down.
        if (round % 2 == 0) { // else released while attached
            EXPECT_EQ(view->removed(), kResultOk);
        }
        EXPECT_EQ(view->release(), 0u);
        EXPECT_TRUE(frame.timers.empty());
        EXPECT_TRUE(frame.fds.empty());
    }
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(frame.references, 0);
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(EditorView, WithoutARunLoopTheWindowStillOpensAndCloses)
{
    IPlugView* view = makeView();
    TestFrame frame(false);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(parentHandle(), "X11EmbedWindowID"), kResultOk);
    EXPECT_EQ(childSize(), std::make_pair(720, 90));
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(children().empty());
    view->release();
}

TEST_F(EditorView, OneViewAtATimeShowsTheEditor)
{
    IPlugView* first = makeView();
    // Calls createEditorView directly because makeView expects a view. Releasing the first view is
    // enough to free the editor for the next one.
    EXPECT_EQ(createEditorView(nullptr, effect.editor), nullptr);
    first->release();
    IPlugView* second = makeView();
    ASSERT_NE(second, nullptr);
    second->release();
}

} // namespace
} // namespace tessarel::vst3
