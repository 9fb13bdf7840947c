// What the window is made of when it opens, and its life: open, close and
// reopen, a second open, the effect deleted with the window open, parameter
// changes from another thread while the window comes and goes.
#include <atomic>
#include <cstring>
#include <thread>

#include "editor/shape_preview.h"
#include "editor_fixture.h"
#include "guikit/splash_screen.h"

using namespace editortest;
using namespace tessarel::editor;

namespace {

const auto* const environment = ::testing::AddGlobalTestEnvironment(new PrivateConfigFolder);

struct Row {
    const char* className;
    int32_t tag;
    CRect rect;
    int32_t bitmap; // 0: none
};

// Adding order is drawing order: later controls lie above earlier ones.
const Row kLayout[19] = {
    {"CDisplay", 1000, {220, 40, 467, 52}, 145},     {"CKickButton", 1006, {9, 9, 45, 27}, 129},
    {"CKickButton", 1007, {9, 27, 45, 45}, 130},     {"CKickButton", 1008, {9, 45, 45, 63}, 131},
    {"CKickButton", 1009, {9, 63, 45, 81}, 132},     {"CAnimKnob", 100, {45, 9, 117, 81}, 133},
    {"CAnimKnob", 1, {117, 9, 189, 81}, 134},        {"CMovieButton", 5, {189, 18, 207, 54}, 135},
    {"CRadioButtons", 1001, {216, 18, 504, 36}, 136}, {"CRadioButtons", 1002, {216, 54, 504, 72}, 136},
    {"CRadioButtons", 1003, {216, 0, 504, 18}, 137}, {"CRadioButtons", 1004, {216, 72, 504, 90}, 137},
    {"CMovieButton", 1010, {468, 36, 504, 54}, 138}, {"CMovieButton", 6, {513, 36, 531, 72}, 139},
    {"CAnimKnob", 2, {531, 9, 603, 81}, 140},        {"CVerticalSwitch", 3, {612, 18, 648, 72}, 141},
    {"CMovieBitmap", 1005, {648, 18, 702, 72}, 142}, {"CAnimKnob", 4, {648, 18, 702, 72}, 0},
    {"CSplashScreen", 1011, {216, 36, 459, 54}, 143},
};

class Window : public EditorFixture {
protected:
    // A program unlike the factory one, set by the host.
    void setDistinctProgram()
    {
        hostSet(0, 0.3f);
        hostSet(1, 0.5f);
        hostSet(2, 0.7f);
        hostSet(3, 0.5f);
        hostSet(4, 0.25f);
        hostSet(5, 1.0f);
        hostSet(6, 1.0f);
        for (int i = 0; i < 32; ++i) {
            hostSet(7 + i, i % 3 == 0 ? 1.0f : 0.0f);
            hostSet(39 + i, i % 5 == 0 ? 1.0f : 0.0f);
        }
    }
    // Every control shows what the effect holds now.
    void expectControlsFollowEffect()
    {
        EXPECT_EQ(controlOf<CAnimKnob>(100)->getValue(), param(0));
        EXPECT_EQ(controlOf<CAnimKnob>(1)->getValue(), param(1));
        EXPECT_EQ(controlOf<CAnimKnob>(2)->getValue(), param(2));
        EXPECT_EQ(controlOf<CVerticalSwitch>(3)->getValue(), param(3));
        EXPECT_EQ(controlOf<CAnimKnob>(4)->getValue(), param(4));
        EXPECT_EQ(controlOf<CMovieButton>(5)->getValue(), param(5));
        EXPECT_EQ(controlOf<CMovieButton>(6)->getValue(), param(6));
        EXPECT_EQ(controlOf<CMovieBitmap>(1005)->getValue(), previewValue(param(3), param(4)));
        for (int row = 0; row < 4; ++row)
            for (int cell = 0; cell < 16; ++cell)
                EXPECT_EQ(controlOf<CRadioButtons>(1001 + row)->getStep(cell), param(stepParameter(row, cell)))
                    << "row " << row << " cell " << cell;
    }
};

TEST_F(Window, EffectReportsTheEditorAndItsRectangleAtAnyTime)
{
    EXPECT_EQ(effect->getAeffect()->flags, 0x1231);
    for (int pass = 0; pass < 2; ++pass) { // before opening and while open
        ERect* r = nullptr;
        ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &r), 1);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->top, 0);
        EXPECT_EQ(r->left, 0);
        EXPECT_EQ(r->bottom, 90);
        EXPECT_EQ(r->right, 720);
        openWindow();
    }
}

TEST_F(Window, NineteenControlsInTableOrder)
{
    openWindow();
    ASSERT_EQ(frame().getNbViews(), 19);
    for (int i = 0; i < 19; ++i) {
        const Row& row = kLayout[i];
        auto* c = dynamic_cast<CControl*>(frame().getView(i));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_STREQ(c->getClassName(), row.className) << i;
        EXPECT_EQ(c->getTag(), row.tag) << i;
        EXPECT_EQ(c->getViewSize(), row.rect) << i;
        EXPECT_EQ(c->getListener(), editor) << i;
        if (row.bitmap == 0) {
            EXPECT_EQ(c->getBackground(), nullptr) << i;
        } else {
            ASSERT_NE(c->getBackground(), nullptr) << i;
            EXPECT_EQ(c->getBackground()->getResourceID(), row.bitmap) << i;
            EXPECT_TRUE(c->getBackground()->isLoaded()) << i;
            // Only the controls hold their pictures (two rows share each row
            // picture, the about view holds the splash's): the editor let go.
            const int holders = row.bitmap == 136 || row.bitmap == 137 || row.bitmap == 143 ? 2 : 1;
            EXPECT_EQ(c->getBackground()->getNbReference(), holders) << i;
        }
    }
    ASSERT_NE(frame().getBackground(), nullptr);
    EXPECT_EQ(frame().getBackground()->getResourceID(), 128);
    EXPECT_EQ(frame().getKnobMode(), kLinearMode);
}

TEST_F(Window, KnobSettingsAndStartValues)
{
    setDistinctProgram();
    openWindow();
    struct Knob {
        int32_t tag;
        float defaultValue;
        int32_t frames;
    };
    for (const Knob k : {Knob{100, 1.0f, 55}, Knob{1, 0.5f, 13}, Knob{2, 0.5f, 55}, Knob{4, 0.5f, 99}}) {
        auto* knob = controlOf<CAnimKnob>(k.tag);
        EXPECT_EQ(knob->getDefaultValue(), k.defaultValue) << k.tag;
        EXPECT_EQ(knob->getZoomFactor(), 5.0f) << k.tag;
        EXPECT_EQ(knob->getFrameCount(), k.frames) << k.tag;
    }
    EXPECT_EQ(controlOf<CAnimKnob>(1)->currentFrame(), 6); // Rate 0.5: 0.5 * 12 + 0.5
    EXPECT_EQ(controlOf<CMovieButton>(1010)->getValue(), 0.0f);
    EXPECT_STREQ(controlOf<CDisplay>(1000)->getText(), "TESSAREL 4.0"); // after the first idle
    expectControlsFollowEffect();
}

TEST_F(Window, StatusLineIsEmptyUntilTheFirstIdle)
{
    ASSERT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 1);
    EXPECT_STREQ(controlOf<CDisplay>(1000)->getText(), "");
}

TEST_F(Window, ReopenTakesValuesFromTheEffectAgain)
{
    openWindow();
    gt::click(frame(), 486, 45); // learn armed
    ASSERT_TRUE(editor->getLearnActive());
    dispatch(effEditClose);
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(dispatch(effEditIdle), 0); // idle with the window closed does nothing
    setDistinctProgram();                 // while closed: no control to move
    openWindow();
    ASSERT_EQ(frame().getNbViews(), 19);
    expectControlsFollowEffect();
    // Learning is still armed, but the new window's button starts off.
    EXPECT_TRUE(editor->getLearnActive());
    EXPECT_EQ(controlOf<CMovieButton>(1010)->getValue(), 0.0f);
    EXPECT_EQ(editor->getHoverObserver()->getLastTag(), 0);
}

TEST_F(Window, SecondOpenWithoutCloseActsAsCloseThenOpen)
{
    openWindow();
    gt::mouseMove(frame(), 80, 45);
    openWindow();
    EXPECT_EQ(frame().getNbViews(), 19);
    EXPECT_EQ(status(), "TESSAREL 4.0"); // a new hover observer
    dispatch(effEditClose);
    dispatch(effEditClose); // a second close is harmless
    EXPECT_EQ(editor->getFrame(), nullptr);
}

TEST_F(Window, RandomStateSurvivesClosing)
{
    const RandomState seeded{0x11111111u, 0x22222222u};
    editor->setRandomState(seeded);
    openWindow();
    dispatch(effEditClose);
    openWindow();
    EXPECT_EQ(editor->getRandomState(), seeded);
}

TEST_F(Window, PreviewIsHiddenFromTheMouseByTheAdjustKnob)
{
    openWindow();
    hostSet(4, 0.5f);
    gt::drag(frame(), {675, 45}, {{675, 25}});
    EXPECT_FLOAT_EQ(param(4), 0.6f);
    EXPECT_EQ(frame().getViewAt({675, 45}), control(4));
}

TEST_F(Window, SplashOverTheStatusLineOpensTheAboutView)
{
    openWindow();
    auto* splash = controlOf<CSplashScreen>(1011);
    gt::click(frame(), 462, 45); // the status line itself: nothing
    EXPECT_FALSE(splash->isSplashShown());
    gt::click(frame(), 300, 45);
    ASSERT_TRUE(splash->isSplashShown());
    EXPECT_EQ(splash->getSplashView()->getViewSize(), CRect(0, 0, 720, 90));
    idle();
    // The about picture covers the window, the step rows included.
    auto* about = new CBitmap(143);
    EXPECT_EQ(gt::pixel(frame(), 300, 30), about->getPixel(300, 30) & 0xFFFFFFu);
    about->forget();
    const auto before = automations().size();
    gt::click(frame(), 315, 27); // goes to the about view, not to gate 6
    EXPECT_FALSE(splash->isSplashShown());
    EXPECT_EQ(automations().size(), before);
}

TEST_F(Window, DeletingTheEffectWithTheWindowOpenClosesItFirst)
{
    openWindow();
    gt::mouseDown(frame(), 80, 45); // in the middle of a knob gesture
    gt::mouseMove(frame(), 80, 40, kLButton);
    effect.reset(); // no leak, no use of freed memory (ASan)
    SUCCEED();
}

TEST_F(Window, ClosingWithTheAboutViewShown)
{
    openWindow();
    gt::click(frame(), 300, 45);
    ASSERT_TRUE(controlOf<CSplashScreen>(1011)->isSplashShown());
    idle();
    dispatch(effEditClose); // the about view goes with the window (ASan)
    openWindow();
    EXPECT_FALSE(controlOf<CSplashScreen>(1011)->isSplashShown());
    gt::click(frame(), 300, 45);
    effect.reset();
}

TEST_F(Window, ParameterChangesFromAnotherThreadWhileTheWindowComesAndGoes)
{
    std::atomic<bool> stop{false};
    std::thread automation([&] {
        for (int n = 0; !stop.load(); ++n)
            hostSet(n % 71, (n % 7) / 6.0f);
    });
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 1);
        idle();
        dispatch(effEditClose);
    }
    stop = true;
    automation.join();
}

} // namespace
