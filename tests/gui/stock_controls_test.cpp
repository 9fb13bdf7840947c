// Kick button, movie button, vertical switch, movie bitmap and splash
// screen, driven through an offscreen frame.
#include <gtest/gtest.h>

#include "gui_test_support.h"
#include "guikit/kick_button.h"
#include "guikit/movie_bitmap.h"
#include "guikit/movie_button.h"
#include "guikit/splash_screen.h"
#include "guikit/vertical_switch.h"

using namespace guitest;

namespace {
// A vertical strip of `count` pictures w x h; picture k is grey level 10 k.
CBitmap* greyStrip(int32_t w, int32_t h, int32_t count)
{
    return makeBitmap(w, h * count, [h](int32_t, int32_t y) {
        // Integer division turns a row into its picture number: with h = 18, row 20 lies in
        // picture 1 and gets level 10. The level has to fit one colour byte, so picture 25 (250)
        // is the last that works. Picture 26 would give 260 and spill into the next channel.
        const uint32_t level = static_cast<uint32_t>(10 * (y / h));
        return 0xFF000000u | level << 16 | level << 8 | level;
    });
}
// The expected pixel for picture k. The top byte stays zero because gt::pixel is compared as plain
// 24-bit colour, while the strips carry 0xFF there.
uint32_t grey(uint32_t k)
{
    return (10 * k) << 16 | (10 * k) << 8 | (10 * k);
}

// Keeps the order of arrival and drops the tags, so one comparison checks the count, the order and
// the values together.
std::vector<float> values(const RecordingListener& l)
{
    std::vector<float> v;
    for (const Notification& n : l.events)
        v.push_back(n.value);
    return v;
}
} // namespace

TEST(KickButton, ClickReleasedInsideReportsOneThenZero)
{
    FrameFixture f;
    BitmapRef strip(greyStrip(36, 18, 2));
    auto* button = new CKickButton(CRect(9, 9, 45, 27), &f.listener, 1006, 18, strip);
    f.frame->addView(button);
    f.frame->idle();
    EXPECT_EQ(gt::pixel(*f.frame, 20, 20), grey(0));

    gt::mouseDown(*f.frame, 20, 20, kLButton);
    EXPECT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(gt::pixel(*f.frame, 20, 20), grey(1)); // drawn pressed at once
    // The press changes the value and the picture but tells the listener nothing. Both
    // notifications come with the release, inside a single begin/end pair.
    EXPECT_TRUE(f.listener.events.empty());
    gt::mouseUp(*f.frame, 20, 20, kLButton);
    EXPECT_EQ(values(f.listener), (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(gt::pixel(*f.frame, 20, 20), grey(0));
    EXPECT_EQ(f.effect->gestures, (std::vector<std::pair<char, int32_t>>{{'b', 1006}, {'e', 1006}}));
}

TEST(KickButton, PressReleasedOutsideReportsOnlyZero)
{
    FrameFixture f;
    auto* button = new CKickButton(CRect(9, 9, 45, 27), &f.listener, 1006, 18, nullptr);
    f.frame->addView(button);
    gt::mouseDown(*f.frame, 20, 20, kLButton);
    // The control spans x 9 to 45, so 80 is outside it and 30 is inside. The button still follows
    // these moves because the press began on it.
    gt::mouseMove(*f.frame, 80, 20, kLButton);
    EXPECT_EQ(button->getValue(), 0.0f);
    gt::mouseMove(*f.frame, 30, 20, kLButton); // back inside: pressed again
    EXPECT_EQ(button->getValue(), 1.0f);
    gt::mouseMove(*f.frame, 80, 20, kLButton);
    gt::mouseUp(*f.frame, 80, 20, kLButton);
    // Leaving, coming back and leaving again changed the value three times without a notification.
    // Only the release reports, and outside the button it sends just the 0.
    EXPECT_EQ(values(f.listener), (std::vector<float>{0.0f}));
}

TEST(KickButton, RightPressAndWheel)
{
    FrameFixture f;
    auto* button = new CKickButton(CRect(9, 9, 45, 27), &f.listener, 1006, 18, nullptr);
    f.frame->addView(button);
    gt::mouseDown(*f.frame, 20, 20, kRButton);
    gt::mouseUp(*f.frame, 20, 20, kRButton);
    EXPECT_TRUE(f.listener.events.empty());
    gt::wheel(*f.frame, 20, 20, 1.0f);
    gt::wheel(*f.frame, 20, 20, -1.0f);
    EXPECT_EQ(values(f.listener), (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f})); // fires once per notch
    EXPECT_EQ(f.effect->count('b'), 2);
    // With the mouse disabled the handler must return false. It is called directly here, so the
    // result does not depend on how the frame routes the wheel.
    button->setMouseEnabled(false);
    EXPECT_FALSE(button->onWheel(CPoint(20, 20), 1.0f, 0));
}

TEST(MovieButton, PressTogglesAndDraggingOutsideTakesItBack)
{
    FrameFixture f;
    BitmapRef strip(greyStrip(18, 36, 2));
    auto* button = new CMovieButton(CRect(189, 18, 207, 54), &f.listener, 5, 36, strip);
    f.frame->addView(button);
    f.frame->idle();
    gt::mouseDown(*f.frame, 195, 30, kLButton);
    EXPECT_EQ(button->getValue(), 1.0f);
    EXPECT_EQ(gt::pixel(*f.frame, 195, 30), grey(1));
    gt::mouseMove(*f.frame, 196, 31, kLButton); // no change: no notification
    gt::mouseMove(*f.frame, 300, 30, kLButton);
    EXPECT_EQ(button->getValue(), 0.0f);
    gt::mouseMove(*f.frame, 195, 30, kLButton);
    gt::mouseUp(*f.frame, 195, 30, kLButton);
    // Unlike the kick button, this one reports while the mouse is still down: 1 for the press, 0
    // for leaving, 1 for returning. The release adds nothing.
    EXPECT_EQ(values(f.listener), (std::vector<float>{1.0f, 0.0f, 1.0f}));
    // A second click switches it off.
    gt::click(*f.frame, 195, 30);
    EXPECT_EQ(button->getValue(), 0.0f);
    // Gestures count presses, not values: the first drag sent three values in one pair, and the
    // second click makes the other.
    EXPECT_EQ(f.effect->count('b'), 2);
    EXPECT_EQ(f.effect->count('e'), 2);
}

TEST(MovieButton, WheelAwayTakesOneTowardTakesZero)
{
    FrameFixture f;
    auto* button = new CMovieButton(CRect(189, 18, 207, 54), &f.listener, 6, 36, nullptr);
    f.frame->addView(button);
    gt::wheel(*f.frame, 195, 30, 1.0f);
    EXPECT_EQ(button->getValue(), 1.0f);
    gt::wheel(*f.frame, 195, 30, 1.0f); // already 1
    gt::wheel(*f.frame, 195, 30, -1.0f);
    EXPECT_EQ(button->getValue(), 0.0f);
    EXPECT_EQ(values(f.listener), (std::vector<float>{1.0f, 0.0f}));
}

TEST(VerticalSwitch, PointerHeightPicksThePosition)
{
    FrameFixture f;
    BitmapRef strip(greyStrip(36, 54, 3));
    auto* sw = new CVerticalSwitch(CRect(612, 18, 648, 72), &f.listener, 3, 3, 54, 3, strip);
    f.frame->addView(sw);
    f.frame->idle();
    // y is in frame coordinates and the control starts at 18, so y = 53 gives (53 - 18) / 18 = 1,
    // the middle position with value 0.5, and y = 54 gives 2, value 1.0.
    struct Case {
        CCoord y;
        float value;
    };
    // Bands of 18 pixels; above and below the control clamp.
    const Case cases[] = {{18, 0.0f}, {35, 0.0f}, {36, 0.5f}, {53, 0.5f}, {54, 1.0f}, {71, 1.0f}, {0, 0.0f}, {200, 1.0f}};
    sw->setValue(0.5f);
    for (const Case& c : cases) {
        // The press has to land on the control, since y = 0 and y = 200 lie outside it and are
        // reached only by dragging. The move then decides the value.
        gt::mouseDown(*f.frame, 620, 40, kLButton); // middle
        gt::mouseMove(*f.frame, 620, c.y, kLButton);
        gt::mouseUp(*f.frame, 620, c.y, kLButton);
        EXPECT_EQ(sw->getValue(), c.value) << c.y;
    }
    f.frame->idle();
    EXPECT_EQ(gt::pixel(*f.frame, 620, 40), grey(2));
}

TEST(VerticalSwitch, WheelMovesOnePositionAndDrawsTheMatchingPicture)
{
    FrameFixture f;
    BitmapRef strip(greyStrip(36, 54, 3));
    auto* sw = new CVerticalSwitch(CRect(612, 18, 648, 72), &f.listener, 3, 3, 54, 3, strip);
    f.frame->addView(sw);
    const float expected[] = {0.5f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f};
    const float turns[] = {1, 1, 1, -1, -1, -1};
    for (int i = 0; i < 6; ++i) {
        gt::wheel(*f.frame, 620, 40, turns[i]);
        EXPECT_EQ(sw->getValue(), expected[i]) << i;
    }
    // Six notches give four notifications: the third and the sixth push against an end and change
    // nothing.
    EXPECT_EQ(values(f.listener), (std::vector<float>{0.5f, 1.0f, 0.5f, 0.0f}));
    sw->setValue(0.74f); // picture (int)(0.74 * 2 + 0.5) = 1
    f.frame->idle();
    EXPECT_EQ(gt::pixel(*f.frame, 620, 40), grey(1));
    // 0.75 * 2 + 0.5 is exactly 2, so this is the lowest value that shows the last picture.
    sw->setValue(0.75f);
    f.frame->idle();
    EXPECT_EQ(gt::pixel(*f.frame, 620, 40), grey(2));
}

TEST(MovieBitmap, ShowsTheRoundedPictureAndTakesNoMouse)
{
    FrameFixture f;
    BitmapRef strip(greyStrip(54, 54, 20));
    auto* movie = new CMovieBitmap(CRect(648, 18, 702, 72), &f.listener, 1005, 20, 54, strip);
    f.frame->addView(movie);
    struct Case {
        float value;
        uint32_t picture;
    };
    // The expected pictures follow (int)(value * 19 + 0.5) after clamping to 0..1: 0.52 gives
    // 10.38, picture 10, and 0.56 gives 11.14, picture 11.
    const Case cases[] = {{0.0f, 0}, {-3.0f, 0}, {1.0f, 19}, {7.0f, 19}, {0.5f, 10}, {0.52f, 10}, {0.56f, 11}};
    for (const Case& c : cases) {
        movie->setValue(c.value);
        f.frame->idle();
        EXPECT_EQ(gt::pixel(*f.frame, 660, 30), grey(c.picture)) << c.value;
    }
    gt::click(*f.frame, 660, 30);
    gt::wheel(*f.frame, 660, 30, 1.0f);
    // This also covers the setValue calls in the loop: setting a value from code does not notify
    // the listener.
    EXPECT_TRUE(f.listener.events.empty());
}

TEST(SplashScreen, ClickShowsTheAboutViewModallyAndTheNextClickOnItRemovesIt)
{
    FrameFixture f;
    BitmapRef back(solidBitmap(720, 90, 0xFF202020u));
    f.frame->setBackground(back);
    // The picture is 72 high but its view is 90, which leaves 18 rows where the window shows
    // through. The ten white columns at the left reveal where the picture was placed.
    BitmapRef about(makeBitmap(720, 72, [](int32_t x, int32_t) { return x < 10 ? 0xFFFFFFFFu : 0xFF0000FFu; }));
    // Placed under the point (110, 80), below the about picture but still within the modal view's
    // rectangle.
    auto* under = new CMovieButton(CRect(100, 75, 120, 90), &f.listener, 5, 15, nullptr);
    auto* splash = new CSplashScreen(CRect(216, 36, 459, 54), &f.listener, 1011, about, CRect(0, 0, 720, 90));
    f.frame->addView(under);
    f.frame->addView(splash);
    f.frame->idle();
    EXPECT_EQ(gt::pixel(*f.frame, 300, 45), 0x202020u); // the control itself shows nothing

    gt::click(*f.frame, 300, 45);
    EXPECT_EQ(f.frame->getModalView(), splash->getSplashView());
    EXPECT_EQ(splash->getValue(), 1.0f);
    EXPECT_EQ(gt::pixel(*f.frame, 5, 5), 0xFFFFFFu); // the about picture at the top left
    EXPECT_EQ(gt::pixel(*f.frame, 300, 45), 0x0000FFu);
    EXPECT_EQ(gt::pixel(*f.frame, 300, 80), 0x202020u); // below the picture: the window

    gt::click(*f.frame, 110, 80); // lands on the modal view, not on the button under it
    EXPECT_EQ(under->getValue(), 0.0f);
    EXPECT_EQ(f.frame->getModalView(), nullptr);
    EXPECT_EQ(splash->getValue(), 0.0f);
    EXPECT_EQ(gt::pixel(*f.frame, 300, 45), 0x202020u);
    // One notification for showing and one for removing. The assertion stops the test before the
    // indexing below could run past the end.
    ASSERT_EQ(f.listener.events.size(), 2u);
    EXPECT_EQ(f.listener.events[0].tag, 1011);
    EXPECT_EQ(f.listener.events[0].value, 1.0f);
    EXPECT_EQ(f.listener.events[1].value, 0.0f);
    // The splash screen reports its values without opening an edit gesture, unlike the two
    // buttons.
    EXPECT_TRUE(f.effect->gestures.empty());

    gt::click(*f.frame, 300, 45); // shown again; the frame is deleted with it up
    EXPECT_NE(f.frame->getModalView(), nullptr);
}

TEST(StockControls, CopiesKeepSettingsAndTypeQueriesNameTheBases)
{
    BitmapRef strip(greyStrip(36, 18, 2));
    CKickButton kick(CRect(0, 0, 36, 18), nullptr, 7, 18, strip);
    // A value no click produces, so finding it in the copy shows that it was carried over.
    kick.setValue(0.25f);
    std::unique_ptr<CView> copy(kick.newCopy());
    auto* copied = dynamic_cast<CKickButton*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getTag(), 7);
    EXPECT_EQ(copied->getValue(), 0.25f);
    EXPECT_EQ(copied->getBackground(), strip.get());
    // One reference each for strip, kick and the copy: copying shares the bitmap instead of
    // duplicating it.
    EXPECT_EQ(strip.get()->getNbReference(), 3);
    EXPECT_TRUE(kick.isTypeOf("CKickButton"));
    EXPECT_TRUE(kick.isTypeOf("CControl"));
    EXPECT_TRUE(kick.isTypeOf("CView"));
    EXPECT_FALSE(kick.isTypeOf("CKnob"));
    EXPECT_FALSE(kick.isTypeOf(nullptr));
}
