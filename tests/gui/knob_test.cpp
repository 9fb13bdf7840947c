// CKnob through CAnimKnob-free plain knobs: linear and circular dragging,
// fine adjust, the default-value click, wheel and keys.
#include <gtest/gtest.h>

#include <cmath>

#include "gui_test_support.h"
#include "guikit/knob.h"

using namespace guitest;

namespace {
struct KnobFixture : ::testing::Test {
    FrameFixture f;
    CKnob* knob = nullptr;
    void SetUp() override
    {
        knob = new CKnob(CRect(45, 9, 117, 81), &f.listener, 2, nullptr);
        knob->setZoomFactor(5.0f);
        knob->setDefaultValue(0.5f);
        f.frame->addView(knob);
        f.editor->setKnobMode(kLinearMode);
    }
    // A point on the knob at `degrees` (counter-clockwise from +x), 30 px out.
    static CPoint at(double degrees)
    {
        const double a = degrees * 3.14159265358979 / 180.0;
        return CPoint(81 + static_cast<CCoord>(std::lround(30 * std::cos(a))),
                      45 - static_cast<CCoord>(std::lround(30 * std::sin(a))));
    }
};
} // namespace

TEST_F(KnobFixture, LinearDragUpOrRightRaisesByOnePer200Pixels)
{
    knob->setValue(0.2f);
    gt::mouseDown(*f.frame, 80, 50, kLButton);
    EXPECT_TRUE(f.listener.events.empty()); // the press itself changes nothing
    gt::mouseMove(*f.frame, 80, 30, kLButton); // 20 up
    EXPECT_NEAR(knob->getValue(), 0.3f, 1e-6);
    gt::mouseMove(*f.frame, 100, 30, kLButton); // and 20 right
    EXPECT_NEAR(knob->getValue(), 0.4f, 1e-6);
    gt::mouseMove(*f.frame, 100, 30, kLButton); // same point: ignored
    gt::mouseMove(*f.frame, 80, 500, kLButton); // far down: limited to 0
    EXPECT_EQ(knob->getValue(), 0.0f);
    gt::mouseMove(*f.frame, 80, -400, kLButton);
    EXPECT_EQ(knob->getValue(), 1.0f);
    gt::mouseUp(*f.frame, 80, -400, kLButton);
    EXPECT_EQ(f.listener.events.size(), 4u);
    EXPECT_EQ(f.effect->gestures, (std::vector<std::pair<char, int32_t>>{{'b', 2}, {'e', 2}}));
}

TEST_F(KnobFixture, ShiftDragUsesTheZoomFactorAndReleasingShiftDoesNotJump)
{
    knob->setValue(0.5f);
    gt::mouseDown(*f.frame, 80, 50, kLButton | kShift);
    gt::mouseMove(*f.frame, 80, -50, kLButton | kShift); // 100 up over 1000 pixels
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-5);
    // Shift released: the pixel moved meanwhile still counts at the fine
    // rate, and the drag continues from there at 1/200.
    gt::mouseMove(*f.frame, 80, -51, kLButton);
    EXPECT_NEAR(knob->getValue(), 0.601f, 1e-5);
    gt::mouseMove(*f.frame, 80, -71, kLButton);
    EXPECT_NEAR(knob->getValue(), 0.701f, 1e-5);
    gt::mouseMove(*f.frame, 80, -81, kLButton | kShift); // Shift again: 10 px at 1/200
    EXPECT_NEAR(knob->getValue(), 0.751f, 1e-5);
    gt::mouseMove(*f.frame, 80, -91, kLButton | kShift);
    EXPECT_NEAR(knob->getValue(), 0.761f, 1e-5);
    gt::mouseUp(*f.frame, 80, -91, kLButton);
}

TEST_F(KnobFixture, CtrlClickRestoresTheDefaultAndIgnoresTheRestOfThePress)
{
    knob->setValue(0.9f);
    gt::mouseDown(*f.frame, 80, 50, kControl | kLButton);
    EXPECT_EQ(knob->getValue(), 0.5f);
    gt::mouseMove(*f.frame, 80, 0, kControl | kLButton);
    gt::mouseUp(*f.frame, 80, 0, kControl | kLButton);
    EXPECT_EQ(knob->getValue(), 0.5f);
    ASSERT_EQ(f.listener.events.size(), 1u);
    const std::vector<std::pair<char, int32_t>> nested = {{'b', 2}, {'b', 2}, {'e', 2}, {'e', 2}};
    EXPECT_EQ(f.effect->gestures, nested);

    // Already at the default: nothing to report, the gestures still pair up.
    f.frame->idle();
    f.listener.events.clear();
    gt::mouseDown(*f.frame, 80, 50, kControl | kLButton);
    EXPECT_TRUE(f.listener.events.empty());
    EXPECT_EQ(f.effect->count('b'), f.effect->count('e'));
}

TEST_F(KnobFixture, CtrlShiftClickStartsANormalDrag)
{
    knob->setValue(0.9f);
    gt::mouseDown(*f.frame, 80, 50, kControl | kShift | kLButton);
    EXPECT_EQ(knob->getValue(), 0.9f);
    gt::mouseMove(*f.frame, 80, 40, kControl | kShift | kLButton); // fine: 10 px of 1000
    EXPECT_NEAR(knob->getValue(), 0.91f, 1e-5);
}

TEST_F(KnobFixture, AltSwapsLinearAndCircular)
{
    knob->setValue(0.5f);
    // Linear setting + Alt: circular, the value jumps to the pointer's angle.
    const CPoint left = at(180.0); // 45 degrees into the 270-degree arc
    gt::mouseDown(*f.frame, left.h, left.v, kLButton | kAlt);
    EXPECT_NEAR(knob->getValue(), 1.0f / 6.0f, 0.01);
    gt::mouseUp(*f.frame, left.h, left.v, kLButton | kAlt);
    // Circular setting + Alt: linear.
    f.editor->setKnobMode(kCircularMode);
    knob->setValue(0.5f);
    gt::mouseDown(*f.frame, left.h, left.v, kLButton | kAlt);
    EXPECT_EQ(knob->getValue(), 0.5f);
    gt::mouseMove(*f.frame, left.h, left.v - 20, kLButton | kAlt);
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-5);
}

TEST_F(KnobFixture, CircularModeFollowsTheAngleAndCannotCrossTheGap)
{
    f.editor->setKnobMode(kCircularMode);
    struct Step {
        double degrees;
        float expected;
    };
    // From the top (value 0.5) clockwise to the end of the arc, into the
    // gap's right half (stays 1), across to its left half (still 1), then
    // back onto the arc near the end.
    const Step steps[] = {{90.0, 0.5f}, {0.0, 5.0f / 6.0f}, {-45.0, 1.0f}, {-70.0, 1.0f},
                          {-110.0, 1.0f}, {-20.0, 1.0f - 25.0f / 270.0f}};
    gt::mouseDown(*f.frame, at(90.0).h, at(90.0).v, kLButton);
    for (const Step& s : steps) {
        const CPoint p = at(s.degrees);
        gt::mouseMove(*f.frame, p.h, p.v, kLButton);
        EXPECT_NEAR(knob->getValue(), s.expected, 0.02) << s.degrees;
    }
    gt::mouseUp(*f.frame, 0, 0, kLButton);

    // And from the start: the gap's left half keeps 0.
    gt::mouseDown(*f.frame, at(200.0).h, at(200.0).v, kLButton);
    EXPECT_NEAR(knob->getValue(), 25.0f / 270.0f, 0.02);
    gt::mouseMove(*f.frame, at(250.0).h, at(250.0).v, kLButton);
    EXPECT_EQ(knob->getValue(), 0.0f);
    gt::mouseMove(*f.frame, at(-80.0).h, at(-80.0).v, kLButton);
    EXPECT_EQ(knob->getValue(), 0.0f);
}

TEST_F(KnobFixture, WheelStepsOneTenthAndOneHundredthWithShift)
{
    knob->setValue(0.5f);
    gt::wheel(*f.frame, 80, 50, 1.0f);
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6);
    gt::wheel(*f.frame, 80, 50, -1.0f, kShift);
    EXPECT_NEAR(knob->getValue(), 0.59f, 1e-6);
    gt::wheel(*f.frame, 80, 50, 30.0f);
    EXPECT_EQ(knob->getValue(), 1.0f);
    gt::wheel(*f.frame, 80, 50, 1.0f); // at the end: still reported
    EXPECT_EQ(f.listener.events.size(), 4u);
    EXPECT_EQ(f.effect->count('b'), 4);
    EXPECT_EQ(f.effect->count('e'), 4);

    knob->setMouseEnabled(false);
    EXPECT_FALSE(knob->onWheel(CPoint(80, 50), -1.0f, 0));
    EXPECT_EQ(knob->getValue(), 1.0f);
}

TEST_F(KnobFixture, ArrowKeysMoveTheFocusedKnob)
{
    knob->setValue(0.5f);
    EXPECT_FALSE(gt::keyDown(*f.frame, vkey::kUp)); // not focused yet
    gt::click(*f.frame, 80, 50);                    // began an edit: focused
    struct Case {
        unsigned char key, modifiers;
        float expected;
    };
    const Case cases[] = {{vkey::kUp, 0, 0.6f},    {vkey::kRight, 0, 0.7f},
                          {vkey::kDown, 0, 0.6f},  {vkey::kLeft, vkey::kModifierShift, 0.59f}};
    for (const Case& c : cases) {
        EXPECT_TRUE(gt::keyDown(*f.frame, c.key, c.modifiers));
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-6);
    }
    EXPECT_FALSE(gt::keyDown(*f.frame, vkey::kReturn));
    EXPECT_EQ(f.listener.events.size(), 4u);
}
