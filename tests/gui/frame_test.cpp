// The frame: mouse routing (capture, overlap, modal view), hover
// notifications, keyboard focus, dirty tracking and the drawing order.
#include <gtest/gtest.h>

#include <string>

#include "gui_test_support.h"

using namespace guitest;

namespace {

// A view that logs what reaches it and answers presses as told.
class ProbeView : public CControl {
public:
    // The sink is held by reference and shared by the views of a test, so one list shows the order
    // of events across views as well as which view got them. The probe has no listener and tag 0,
    // since only the routing matters.
    ProbeView(const CRect& r, std::string n, std::vector<std::string>& sink,
              CMouseEventResult press = kMouseEventHandled)
        : CControl(r, nullptr, 0), name(std::move(n)), log(sink), pressAnswer(press)
    {
    }
    CMouseEventResult onMouseDown(const CPoint& p, CButtonState b) override
    {
        record("down", p, b);
        // The answer decides what the frame does next: kMouseEventHandled starts a capture, while
        // the other two answers used here leave the moves and the release undelivered.
        return pressAnswer;
    }
    CMouseEventResult onMouseMoved(const CPoint& p, CButtonState b) override
    {
        record("move", p, b);
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(const CPoint& p, CButtonState b) override
    {
        record("up", p, b);
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint& p, float d, CButtonState b) override
    {
        record("wheel", p, b);
        return true;
    }
    int32_t onKeyDown(CKeyEvent& k) override
    {
        log.push_back(name + " key " + std::to_string(k.virt));
        // A probe takes whatever key it gets, so a false result from gt::keyDown in these tests
        // means that the key reached no view.
        return 1;
    }
    void draw(CDrawContext* context) override
    {
        ++draws;
        CControl::draw(context);
    }
    void record(const char* what, const CPoint& p, CButtonState b)
    {
        // An entry reads name, event, position and button flags, such as "a down 10,10 2". The
        // last number is the raw flag value: 2 is kLButton, 16 is kShift and 0 is a plain hover.
        log.push_back(name + " " + what + " " + std::to_string(p.h) + "," + std::to_string(p.v) + " " +
                      std::to_string(b));
    }
    std::string name;
    std::vector<std::string>& log;
    CMouseEventResult pressAnswer;
    int draws = 0;
};

// Records hover changes in a list of its own, apart from the mouse events in the probes' log. A
// view that is not a ProbeView is logged as "?".
class HoverLog : public IMouseObserver {
public:
    void onMouseEntered(CView* v, CFrame*) override { log.push_back("enter " + name(v)); }
    void onMouseExited(CView* v, CFrame*) override { log.push_back("exit " + name(v)); }
    static std::string name(CView* v)
    {
        auto* p = dynamic_cast<ProbeView*>(v);
        return p != nullptr ? p->name : "?";
    }
    std::vector<std::string> log;
};

struct RoutingFixture : ::testing::Test {
    FrameFixture f;
    std::vector<std::string> log;
    // Adds a probe above those already in the frame, so the order of the add() calls is the
    // stacking order. The frame keeps the view and the returned pointer is only borrowed; the
    // tests do not use it again after removeView().
    ProbeView* add(const CRect& r, const char* name, CMouseEventResult press = kMouseEventHandled)
    {
        auto* v = new ProbeView(r, name, log, press);
        f.frame->addView(v);
        return v;
    }
};

} // namespace

TEST_F(RoutingFixture, HandledPressCapturesMovesAndReleaseOutsideTheView)
{
    add(CRect(0, 0, 100, 90), "a");
    add(CRect(100, 0, 200, 90), "b");
    CFrame& frame = *f.frame;
    gt::mouseDown(frame, 10, 10, kLButton);
    gt::mouseMove(frame, 150, 10, kLButton);
    // This point lies outside the 720 by 90 frame altogether, and the capturing view still gets it
    // with its coordinates unclipped.
    gt::mouseMove(frame, 900, -40, kLButton);
    gt::mouseUp(frame, 150, 10, kLButton);
    // With the button up the capture is over, so this move goes to b, the view under the pointer,
    // although a received the release at 150,10.
    gt::mouseMove(frame, 150, 20);
    const std::vector<std::string> expected = {"a down 10,10 2",  "a move 150,10 2", "a move 900,-40 2",
                                               "a up 150,10 2",   "b move 150,20 0"};
    EXPECT_EQ(log, expected);
}

TEST_F(RoutingFixture, LaterViewReceivesTheMouseWhereViewsOverlap)
{
    add(CRect(0, 0, 100, 90), "under");
    add(CRect(50, 0, 150, 90), "over");
    gt::mouseDown(*f.frame, 60, 10, kLButton);
    gt::mouseUp(*f.frame, 60, 10, kLButton);
    gt::wheel(*f.frame, 70, 10, 1.0f);
    gt::mouseDown(*f.frame, 20, 10, kLButton);
    // The four entries are press, release and wheel on the upper view, then the press at x = 20,
    // where only the lower view lies. Entry 1, the release, is counted but not compared.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "over down 60,10 2");
    EXPECT_EQ(log[2], "over wheel 70,10 0");
    EXPECT_EQ(log[3], "under down 20,10 2");
}

TEST_F(RoutingFixture, DisabledViewIsTransparentToTheMouse)
{
    add(CRect(0, 0, 100, 90), "under");
    add(CRect(0, 0, 100, 90), "off")->setMouseEnabled(false);
    gt::mouseDown(*f.frame, 10, 10, kLButton);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "under down 10,10 2");
}

TEST_F(RoutingFixture, UncapturedPressLetsNoMoveOrReleaseThrough)
{
    // Pressed where a view declines, or completes the press at once: the
    // moves with the button held and the release reach nobody.
    add(CRect(0, 0, 100, 90), "done", kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    add(CRect(100, 0, 200, 90), "no", kMouseEventNotHandled);
    // x = 10 presses the view that finishes at once, x = 110 the one that declines. Both must
    // leave the same state: one logged press and no mouse-down view.
    for (CCoord x : {10, 110}) {
        log.clear();
        gt::mouseDown(*f.frame, x, 10, kLButton);
        gt::mouseMove(*f.frame, x + 5, 10, kLButton);
        // This point is over "done" in both rounds. A held button must not turn into a hover
        // there, even when the press began on another view.
        gt::mouseMove(*f.frame, 50, 10, kLButton);
        gt::mouseUp(*f.frame, 50, 10, kLButton);
        ASSERT_EQ(log.size(), 1u) << x;
        EXPECT_EQ(f.frame->getMouseDownView(), nullptr);
    }
}

TEST_F(RoutingFixture, HoverMovesArriveWithoutButtonFlagsButWithModifiers)
{
    add(CRect(0, 0, 100, 90), "a");
    gt::mouseMove(*f.frame, 5, 6, kShift);
    ASSERT_EQ(log.size(), 1u);
    // 16 is the Shift flag alone, with no button bit set.
    EXPECT_EQ(log[0], "a move 5,6 16");
}

TEST_F(RoutingFixture, ObserverHearsEnteredAndExitedOfTheInnermostView)
{
    HoverLog hover;
    f.frame->setMouseObserver(&hover);
    add(CRect(0, 0, 100, 90), "a");
    add(CRect(50, 0, 150, 90), "b");
    CFrame& frame = *f.frame;
    gt::mouseMove(frame, 10, 10);  // a
    gt::mouseMove(frame, 20, 10);  // still a: nothing
    gt::mouseMove(frame, 60, 10);  // b lies above a
    gt::mouseMove(frame, 300, 10); // bare background
    gt::mouseMove(frame, 120, 10); // b
    gt::mouseLeave(frame);
    const std::vector<std::string> expected = {"enter a", "exit a", "enter b", "exit b", "enter b", "exit b"};
    EXPECT_EQ(hover.log, expected);
}

TEST_F(RoutingFixture, HoverChangeDuringACaptureIsReportedAtTheRelease)
{
    HoverLog hover;
    f.frame->setMouseObserver(&hover);
    add(CRect(0, 0, 100, 90), "a");
    add(CRect(100, 0, 200, 90), "b");
    gt::mouseMove(*f.frame, 10, 10);
    gt::mouseDown(*f.frame, 10, 10, kLButton);
    gt::mouseMove(*f.frame, 150, 10, kLButton);
    // Neither this nor the move over b may report anything yet. The release then brings the
    // delayed pair in order, exit before enter, for the view under the pointer at that moment.
    gt::mouseLeave(*f.frame); // pointer outside while captured: the drag goes on
    EXPECT_EQ(hover.log, std::vector<std::string>{"enter a"});
    gt::mouseUp(*f.frame, 150, 10, kLButton);
    const std::vector<std::string> expected = {"enter a", "exit a", "enter b"};
    EXPECT_EQ(hover.log, expected);
}

TEST_F(RoutingFixture, ModalViewTakesAllMouseAndKeys)
{
    ProbeView* a = add(CRect(0, 0, 100, 90), "a");
    // The modal view lives on the stack and the frame does not own it, so it has to be taken out
    // with setModalView(nullptr) before the test ends. It covers only y 0 to 50, which leaves the
    // lower part of a uncovered for the press at y = 70.
    ProbeView modal(CRect(0, 0, 720, 50), "modal", log, kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // Without a focused control the key check would prove less: the key must go to the modal view
    // even though a holds the focus.
    a->beginEdit(); // focus on a
    ASSERT_TRUE(f.frame->setModalView(&modal));
    ProbeView other(CRect(0, 0, 10, 10), "other", log);
    // A second modal view is refused while one is set, and the first stays in charge, as the log
    // below shows.
    EXPECT_FALSE(f.frame->setModalView(&other));
    log.clear();
    gt::mouseDown(*f.frame, 10, 10, kLButton);
    gt::mouseDown(*f.frame, 10, 70, kLButton); // below the modal view: nobody
    gt::keyDown(*f.frame, vkey::kUp);
    const std::vector<std::string> expected = {"modal down 10,10 2", "modal key 12"};
    EXPECT_EQ(log, expected);
    ASSERT_TRUE(f.frame->setModalView(nullptr));
    log.clear();
    gt::mouseDown(*f.frame, 10, 10, kLButton);
    // The focus outlives the modal view: a receives the key again without a new beginEdit().
    gt::keyDown(*f.frame, vkey::kUp);
    const std::vector<std::string> after = {"a down 10,10 2", "a key 12"};
    EXPECT_EQ(log, after);
}

TEST_F(RoutingFixture, KeysGoToTheControlThatBeganTheLastEdit)
{
    ProbeView* a = add(CRect(0, 0, 100, 90), "a");
    ProbeView* b = add(CRect(100, 0, 200, 90), "b");
    EXPECT_FALSE(gt::keyDown(*f.frame, vkey::kUp)); // no focus yet
    a->beginEdit();
    b->beginEdit();
    EXPECT_TRUE(gt::keyDown(*f.frame, vkey::kDown));
    EXPECT_EQ(log.back(), "b key 14");
    f.frame->removeView(b);
    // Removing the focused control leaves no focus at all. It does not fall back to a, which began
    // the edit before.
    EXPECT_FALSE(gt::keyDown(*f.frame, vkey::kDown));
}

TEST_F(RoutingFixture, RemovingTheCapturingViewEndsTheCapture)
{
    ProbeView* a = add(CRect(0, 0, 100, 90), "a");
    gt::mouseDown(*f.frame, 10, 10, kLButton);
    f.frame->removeView(a);
    gt::mouseMove(*f.frame, 20, 10, kLButton);
    gt::mouseUp(*f.frame, 20, 10, kLButton);
    // Only the press is logged. The frame must drop its pointer to the captured view on removal,
    // or the move and release would go to a view it no longer holds.
    EXPECT_EQ(log.size(), 1u);
}

// ---- drawing -------------------------------------------------------------

namespace {
struct DrawingFixture : ::testing::Test {
    FrameFixture f;
    // Background: red in the left half, green in the right half.
    BitmapRef back{makeBitmap(720, 90, [](int32_t x, int32_t) { return x < 360 ? 0xFFFF0000u : 0xFF00FF00u; })};
    void SetUp() override { f.frame->setBackground(back); }
    // Gives the pixel as 0xRRGGBB without alpha, so the opaque red 0xFFFF0000 of the background
    // reads as 0xFF0000. CBitmap::getPixel in the screenshot test keeps the alpha byte.
    uint32_t px(CCoord x, CCoord y) const { return gt::pixel(*f.frame, x, y); }
};

// A control drawn from a picture per value: value 0 half-transparent
// blue, value 1 opaque white.
class TwoStateView : public CControl {
public:
    TwoStateView(const CRect& r, CBitmap* b) : CControl(r, nullptr, 0, b) {}
    void draw(CDrawContext* c) override
    {
        // Counted on each call, with or without a picture, so the tests can tell a skipped redraw
        // from one that painted the same pixels.
        ++draws;
        if (background != nullptr)
            background->draw(c, size, CPoint(0, getValue() > 0.5f ? 10 : 0));
        // Drawing has to clear the flag, otherwise each idle() would paint the view again and the
        // check that a clean frame draws nothing would fail.
        setDirty(false);
    }
    int draws = 0;
};
} // namespace

TEST_F(DrawingFixture, FirstIdlePaintsBackgroundAndViews)
{
    BitmapRef white(solidBitmap(10, 10, 0xFFFFFFFFu));
    f.frame->addView(new CView(CRect(400, 40, 410, 50)));
    f.frame->getView(0)->setBackground(white);
    f.frame->idle();
    EXPECT_EQ(px(10, 10), 0xFF0000u);
    EXPECT_EQ(px(700, 10), 0x00FF00u);
    EXPECT_EQ(px(405, 45), 0xFFFFFFu);
}

TEST_F(DrawingFixture, IdleRedrawsOnlyDirtyViewsBackgroundFirst)
{
    // A strip of two pictures of 10 rows each: rows 0 to 9 are blue with alpha 0x80, rows 10 to 19
    // opaque white. TwoStateView picks one by its vertical offset, 0 or 10.
    BitmapRef strip(makeBitmap(10, 20, [](int32_t, int32_t y) { return y < 10 ? 0x800000FFu : 0xFFFFFFFFu; }));
    auto* left = new TwoStateView(CRect(10, 10, 20, 20), strip);
    auto* right = new TwoStateView(CRect(400, 10, 410, 20), strip);
    f.frame->addView(left);
    f.frame->addView(right);
    f.frame->idle();
    const uint32_t blueOnRed = px(15, 15);
    // Alpha 128 of 255 over full red leaves 255 - 128 = 127 of the red and adds 128 of blue. The
    // tolerance of 1 allows for rounding in the blend.
    EXPECT_NEAR(static_cast<int>(blueOnRed >> 16), 127, 1);
    EXPECT_NEAR(static_cast<int>(blueOnRed & 0xFF), 128, 1);
    // The counts are taken after the first paint, so the checks below do not depend on how often
    // that paint calls draw().
    const int leftDraws = left->draws, rightDraws = right->draws;

    f.frame->idle(); // nothing dirty: nothing drawn
    EXPECT_EQ(left->draws, leftDraws);

    left->setValue(1.0f); // a value change makes a control dirty
    EXPECT_TRUE(left->isDirty());
    f.frame->idle();
    EXPECT_EQ(left->draws, leftDraws + 1);
    EXPECT_EQ(right->draws, rightDraws);
    EXPECT_FALSE(left->isDirty());
    EXPECT_EQ(px(15, 15), 0xFFFFFFu);

    // Back to the half-transparent picture: the background is repainted
    // first, so the white does not shine through.
    left->setValue(0.0f);
    f.frame->idle();
    // Blended over the old white instead of the red background, the pixel would be about 0x7F7FFF,
    // so equality proves that the background was restored under the view.
    EXPECT_EQ(px(15, 15), blueOnRed);

    right->setDirty(true); // marked dirty without a value change
    f.frame->idle();
    EXPECT_EQ(right->draws, rightDraws + 1);
}

TEST_F(DrawingFixture, RedrawingALowerViewRepaintsTheViewsAboveIt)
{
    BitmapRef white(solidBitmap(50, 50, 0xFFFFFFFFu));
    BitmapRef blue(solidBitmap(50, 50, 0xFF0000FFu));
    auto* lower = new TwoStateView(CRect(100, 20, 150, 70), white);
    // The upper view covers x 120 to 140 of the lower one's 100 to 150. So x = 110 samples the
    // lower view alone and x = 130 the overlap.
    auto* upper = new CView(CRect(120, 20, 140, 70));
    upper->setBackground(blue);
    f.frame->addView(lower);
    f.frame->addView(upper);
    f.frame->idle();
    // Only the lower view is marked. The upper one is clean, but has to be painted again because
    // the redraw beneath it covers its pixels.
    lower->setDirty(true);
    f.frame->idle();
    EXPECT_EQ(px(110, 30), 0xFFFFFFu);
    EXPECT_EQ(px(130, 30), 0x0000FFu); // the upper view is still on top
}

TEST_F(DrawingFixture, InvalidRedrawsAtOnce)
{
    BitmapRef strip(makeBitmap(10, 20, [](int32_t, int32_t y) { return y < 10 ? 0xFF000000u : 0xFFFFFFFFu; }));
    auto* view = new TwoStateView(CRect(10, 10, 20, 20), strip);
    f.frame->addView(view);
    f.frame->idle();
    EXPECT_EQ(px(15, 15), 0x000000u);
    view->setValue(1.0f);
    // The new value alone only marks the view dirty. This call paints without waiting for idle(),
    // so the pixel is read straight afterwards, and the cleared flag shows that no second redraw
    // is pending.
    view->invalid();
    EXPECT_EQ(px(15, 15), 0xFFFFFFu);
    EXPECT_FALSE(view->isDirty());
}

TEST_F(DrawingFixture, ModalViewStaysOnTopOfRedrawnControls)
{
    BitmapRef white(solidBitmap(10, 10, 0xFFFFFFFFu));
    BitmapRef black(solidBitmap(720, 40, 0xFF000000u));
    auto* view = new TwoStateView(CRect(10, 10, 20, 20), white);
    f.frame->addView(view);
    CView modal(CRect(0, 0, 720, 40));
    modal.setBackground(black);
    f.frame->idle();
    // Setting the modal view paints it immediately, as the next check has no idle() before it.
    // Taking it away at the end likewise uncovers the control at once.
    f.frame->setModalView(&modal);
    EXPECT_EQ(px(15, 15), 0x000000u);
    view->setDirty(true);
    f.frame->idle();
    EXPECT_EQ(px(15, 15), 0x000000u);
    f.frame->setModalView(nullptr);
    EXPECT_EQ(px(15, 15), 0xFFFFFFu);
}

TEST_F(DrawingFixture, ScreenshotMatchesTheBackBuffer)
{
    // The first idle() paints the background into the back buffer, which is what the PNG is
    // compared with.
    f.frame->idle();
    const std::string path = ::testing::TempDir() + "frame_shot.png";
    ASSERT_TRUE(gt::savePng(*f.frame, path));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // One mebibyte is ample, since the raw image is only 720 * 90 * 4 = 259200 bytes. The read
    // happens while the argument of resize() is evaluated, so the buffer still has its full size
    // then and is afterwards cut to the bytes read, giving the decoder the exact file length.
    std::vector<unsigned char> bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    BitmapRef shot(new CBitmap(bytes.data(), bytes.size()));
    ASSERT_EQ(shot.get()->getWidth(), 720);
    ASSERT_EQ(shot.get()->getHeight(), 90);
    // Compared with alpha included: the saved picture must be fully opaque. The two points fall on
    // either side of x = 360, where the background changes from red to green, so swapped colour
    // channels or a mirrored image would show.
    EXPECT_EQ(shot.get()->getPixel(10, 10), 0xFFFF0000u);
    EXPECT_EQ(shot.get()->getPixel(700, 80), 0xFF00FF00u);
    EXPECT_EQ(gt::rgbaPixels(*f.frame).size(), 720u * 90u * 4u);
}
