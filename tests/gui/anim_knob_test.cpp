// CAnimKnob: frames from a horizontal film strip, the rim-point dirty test.
#include <gtest/gtest.h>

#include "controls/anim_knob.h"
#include "gui_test_support.h"

using namespace guitest;

namespace {
// A film strip of `count` frames of 72 x 72; frame k has colour k in blue.
CBitmap* filmStrip(int32_t count)
{
    // Integer division turns x into the frame index, so columns 72 to 143 hold 1. The index has to
    // fit the blue byte, which the strips of 13 and 55 frames do.
    return makeBitmap(72 * count, 72, [](int32_t x, int32_t) { return 0xFF000000u | static_cast<uint32_t>(x / 72); });
}

uint32_t shownFrame(const CFrame& frame)
{
    // The point lies inside the knob at (45, 9, 117, 81); masking leaves blue, which is the frame
    // index itself.
    return gt::pixel(frame, 80, 40) & 0xFF;
}
} // namespace

TEST(AnimKnob, FrameIsTheRoundedValueAlongTheStrip)
{
    struct Case {
        int32_t frames;
        float value;
        uint32_t frame;
    };
    // The frame is value * (frames - 1), rounded and held inside the strip: with 13 frames 0.04
    // gives 0.48 and frame 0, while 0.05 gives 0.6 and frame 1.
    const Case cases[] = {
        {13, 0.5f, 6}, {13, 0.04f, 0}, {13, 0.05f, 1}, {13, 0.0f, 0}, {13, -2.0f, 0}, {13, 1.0f, 12},
        {55, 1.0f, 54}, {55, 0.5f, 27}, {55, 0.009f, 0}, {55, 0.01f, 1},
    };
    for (const Case& c : cases) {
        FrameFixture f;
        BitmapRef strip(filmStrip(c.frames));
        auto* knob = new CAnimKnob(CRect(45, 9, 117, 81), nullptr, 1, strip);
        f.frame->addView(knob);
        EXPECT_EQ(knob->getFrameCount(), c.frames);
        knob->setValue(c.value);
        // Drawing happens in idle, so pixels may only be read after it.
        f.frame->idle();
        EXPECT_EQ(shownFrame(*f.frame), c.frame) << c.frames << " frames, value " << c.value;
    }
}

TEST(AnimKnob, ValueAboveOneIsStoredAsOneWhenDrawn)
{
    FrameFixture f;
    BitmapRef strip(filmStrip(55));
    auto* knob = new CAnimKnob(CRect(45, 9, 117, 81), nullptr, 100, strip);
    f.frame->addView(knob);
    knob->setValue(1.7f);
    // setValue keeps the excess; the limit is applied by the drawing, so a reader between the two
    // still sees 1.7.
    EXPECT_EQ(knob->getValue(), 1.7f);
    f.frame->idle();
    EXPECT_EQ(knob->getValue(), 1.0f);
    EXPECT_EQ(shownFrame(*f.frame), 54u);
}

TEST(AnimKnob, FrameCountAndSizeWithoutABitmap)
{
    // Without a strip to measure, the frame count and size come from the last two arguments, or
    // default to 55 frames.
    CAnimKnob knob(CRect(648, 18, 702, 72), nullptr, 4, nullptr, 99, 54);
    EXPECT_EQ(knob.getFrameCount(), 99);
    EXPECT_EQ(knob.getFrameSize(), 54);
    EXPECT_EQ(knob.getInsetValue(), 0);
    CAnimKnob defaults(CRect(0, 0, 72, 72), nullptr, 1, nullptr);
    EXPECT_EQ(defaults.getFrameCount(), 55);
    EXPECT_EQ(defaults.getLastDrawnPoint(), CPoint(0, 0));
}

TEST(AnimKnob, WithoutABitmapDrawsNothingButTakesTheMouse)
{
    FrameFixture f;
    BitmapRef back(solidBitmap(720, 90, 0xFF334455u));
    BitmapRef preview(solidBitmap(54, 54, 0xFFAA0000u));
    f.frame->setBackground(back);
    // Linear mode makes the value follow vertical travel: the 20 pixels upwards below add 0.1. A
    // circular mode would use the angle around the centre instead.
    f.editor->setKnobMode(kLinearMode);
    auto* below = new CAnimKnob(CRect(648, 18, 702, 72), &f.listener, 1005, preview, 1, 54);
    // Added after the preview at the same place, this knob is on top and gets the mouse first; the
    // tag 4 checked below shows that the click did not reach 1005.
    auto* knob = new CAnimKnob(CRect(648, 18, 702, 72), &f.listener, 4, nullptr, 99, 54);
    f.frame->addView(below);
    f.frame->addView(knob);
    knob->setValue(0.5f);
    f.frame->idle();
    EXPECT_EQ(gt::pixel(*f.frame, 660, 30), 0xAA0000u); // the picture beneath shows
    gt::mouseDown(*f.frame, 660, 30, kLButton);
    gt::mouseMove(*f.frame, 660, 10, kLButton);
    gt::mouseUp(*f.frame, 660, 10, kLButton);
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6);
    ASSERT_FALSE(f.listener.events.empty());
    EXPECT_EQ(f.listener.events.back().tag, 4);
    f.frame->idle();
    EXPECT_EQ(gt::pixel(*f.frame, 660, 30), 0xAA0000u);
}

TEST(AnimKnob, CleanWhileTheRimPointStaysPut)
{
    FrameFixture f;
    auto* knob = new CAnimKnob(CRect(45, 9, 117, 81), nullptr, 2, nullptr);
    f.frame->addView(knob);
    knob->setValue(0.5f);
    f.frame->idle();
    EXPECT_EQ(knob->getLastDrawnPoint(), CPoint(36, 0)); // straight up, radius 36, inset 0
    EXPECT_FALSE(knob->isDirty());

    // The dirty test compares the rim point for the current value with the one last drawn, not the
    // values, so a change too small to move the pointer costs no redraw.
    knob->setValue(0.5005f); // 0.135 degrees: same rim pixel
    EXPECT_FALSE(knob->isDirty());
    knob->setValue(0.52f); // 5.4 degrees: 3 pixels along the rim
    EXPECT_TRUE(knob->isDirty());
    // Back on the drawn rim pixel, so only the explicit mark on the next line can make the knob
    // dirty.
    knob->setValue(0.5005f);
    knob->setDirty(true); // marked explicitly: dirty whatever the rim
    EXPECT_TRUE(knob->isDirty());
    f.frame->idle();
    EXPECT_FALSE(knob->isDirty());

    knob->setValue(0.0f);
    f.frame->idle();
    // 225 degrees: lower left, (36 - 25.46, 36 + 25.46) rounded.
    EXPECT_EQ(knob->getLastDrawnPoint(), CPoint(11, 61));
}

TEST(AnimKnob, WheelAndTypeQuery)
{
    FrameFixture f;
    auto* knob = new CAnimKnob(CRect(45, 9, 117, 81), &f.listener, 2, nullptr);
    f.frame->addView(knob);
    knob->setValue(0.5f);
    // One wheel unit adds a tenth of the range.
    gt::wheel(*f.frame, 80, 40, 1.0f);
    EXPECT_NEAR(knob->getValue(), 0.6f, 1e-6);
    // The query has to answer for the base classes as well as for the knob's own name.
    EXPECT_TRUE(knob->isTypeOf("CAnimKnob"));
    EXPECT_TRUE(knob->isTypeOf("CKnob"));
    EXPECT_TRUE(knob->isTypeOf("CControl"));
}
