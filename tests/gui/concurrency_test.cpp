// The effect moves controls from the host's threads (setValue, setStep,
// setDirty) while the GUI thread handles the mouse and redraws. Run under
// ThreadSanitizer this shows the shared fields are free of data races.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "controls/anim_knob.h"
#include "controls/display.h"
#include "controls/radio_buttons.h"
#include "gui_test_support.h"

using namespace guitest;

TEST(Concurrency, HostThreadChangesWhileTheWindowIdlesAndIsClicked)
{
    FrameFixture f;
    BitmapRef cells(new CBitmap(136));
    BitmapRef mix(new CBitmap(133));
    auto* row = new CRadioButtons(CRect(216, 18, 504, 36), &f.listener, 1001, cells, 0);
    auto* knob = new CAnimKnob(CRect(45, 9, 117, 81), &f.listener, 100, mix);
    f.frame->addView(row);
    f.frame->addView(knob);
    f.editor->setKnobMode(kLinearMode);

    std::atomic<bool> stop{false};
    std::thread host([&] {
        int i = 0;
        while (!stop.load()) {
            row->setStep(8 + i % 8, (i & 1) != 0 ? 1.0f : 0.0f); // cells 8..15 only
            knob->setValue(static_cast<float>(i % 100) / 100.0f);
            knob->setDirty(true);
            ++i;
        }
    });
    for (int i = 0; i < 300; ++i) {
        gt::click(*f.frame, 216 + 18 * (i % 8) + 5, 25); // cells 0..7
        gt::wheel(*f.frame, 80, 40, 1.0f);
        f.frame->idle();
    }
    stop.store(true);
    host.join();
    // 300 clicks over 8 cells flip each of cells 0..3 38 times, 4..7 37 times.
    EXPECT_EQ(row->getStepMask() & 0xFFu, 0xF0u);
}
