// CMouseObserver: the tag of the control entered last, kept on leaving.
#include <gtest/gtest.h>

#include "controls/display.h"
#include "controls/mouse_observer.h"
#include "gui_test_support.h"

using namespace guitest;

TEST(MouseObserver, KeepsTheTagOfTheControlEnteredLast)
{
    FrameFixture f;
    CMouseObserver observer;
    f.frame->setMouseObserver(&observer);
    f.frame->addView(new CDisplay(CRect(220, 40, 467, 52), nullptr, 1000, nullptr, 18));
    f.frame->addView(new CControl(CRect(216, 36, 459, 54), nullptr, 1011)); // above the display's left part
    f.frame->addView(new CControl(CRect(531, 9, 603, 81), nullptr, 2));
    f.frame->addView(new CView(CRect(0, 0, 9, 9))); // a plain view: not a control
    EXPECT_EQ(observer.lastTag, 0); // nothing entered yet
    EXPECT_EQ(observer.lastView, nullptr);

    struct Step {
        CCoord x, y;
        int32_t tag;
    };
    const Step steps[] = {
        {462, 45, 1000}, // the display
        {600, 88, 1000}, // bare background: unchanged
        {300, 45, 1011}, // the control above the display
        {560, 40, 2},
        {4, 4, 2},       // a view that is no control: unchanged
        {100, 85, 2},
    };
    for (const Step& s : steps) {
        gt::mouseMove(*f.frame, s.x, s.y);
        EXPECT_EQ(observer.lastTag, s.tag) << s.x << "," << s.y;
    }
    gt::mouseMove(*f.frame, 560, 40);
    gt::mouseLeave(*f.frame); // out of the window: unchanged
    EXPECT_EQ(observer.getLastTag(), 2);
    EXPECT_EQ(observer.getLastView(), f.frame->getView(2));
}
