// CRadioButtons: presses, drags, wheel, setStep and drawing of the 16 cells.
#include <gtest/gtest.h>

#include <bitset>
#include <cmath>

#include "controls/radio_buttons.h"
#include "gui_test_support.h"

using namespace guitest;

namespace {
// The row covers x 216 to 503 and y 18 to 35, so its 16 cells are 18 pixels wide and high.
constexpr CCoord kLeft = 216, kTop = 18;

// Window x of a pixel inside a cell: dx 0 is the cell's first pixel, 17 its last, and the default
// 9 lies near the middle. cellX(4) is 216 + 72 + 9 = 297.
CCoord cellX(int cell, int dx = 9)
{
    return kLeft + 18 * cell + dx;
}

// Picture of a numbered row: off cells grey level = column, on cells
// 0x80 + column in red.
CBitmap* numberedPictures()
{
    // 288 pixels make 16 columns of 18, and y 18 splits the off half from the on half. Column 3 is
    // 0x030303 when off and 0x830000 when on, so a pixel tells both column and state.
    return makeBitmap(288, 36, [](int32_t x, int32_t y) {
        const auto column = static_cast<uint32_t>(x / 18);
        return y < 18 ? 0xFF000000u | column << 16 | column << 8 | column : 0xFF000000u | (0x80u + column) << 16;
    });
}

struct RowFixture : ::testing::Test {
    FrameFixture f;
    CRadioButtons* row = nullptr;
    void SetUp() override
    {
        // The null bitmap is enough here because these tests check state and notifications, not
        // pixels.
        row = new CRadioButtons(CRect(kLeft, kTop, kLeft + 288, kTop + 18), &f.listener, 1001, nullptr, 0);
        f.frame->addView(row);
    }
    // Cells whose state differs from the mask taken earlier, in ascending order. A cell flipped
    // twice cancels out and is not listed.
    std::vector<int> flippedCells(uint32_t before) const
    {
        std::vector<int> cells;
        const uint32_t changed = before ^ row->getStepMask();
        for (int i = 0; i < 16; ++i)
            if ((changed >> i) & 1u)
                cells.push_back(i);
        return cells;
    }
};
} // namespace

TEST_F(RowFixture, LeftPressFlipsTheCellAndNotifiesTwice)
{
    for (CCoord dx : {72, 89}) { // both ends of cell 4
        // Only the notifications start afresh on each pass. The gestures pile up, which is why the
        // last check expects two begin/end pairs.
        f.listener.events.clear();
        const uint32_t before = row->getStepMask();
        gt::mouseMove(*f.frame, kLeft + dx, kTop + 5);
        gt::mouseDown(*f.frame, kLeft + dx, kTop + 5, kLButton);
        EXPECT_EQ(flippedCells(before), std::vector<int>{4});
        ASSERT_EQ(f.listener.events.size(), 2u);
        // The second notification comes after the flip, so it must match the row's present state:
        // 1 on the first pass, 0 on the second.
        EXPECT_EQ(f.listener.events[1].pointerStep, 4);
        EXPECT_EQ(f.listener.events[1].pointerCell, row->getStep(4));
        EXPECT_EQ(f.listener.events[1].value, row->getStep(4));
        gt::mouseUp(*f.frame, kLeft + dx, kTop + 5, kLButton);
    }
    EXPECT_EQ(row->getStep(4), 0.0f); // flipped twice
    EXPECT_EQ(f.effect->gestures, (std::vector<std::pair<char, int32_t>>{{'b', 1001}, {'e', 1001}, {'b', 1001}, {'e', 1001}}));
}

TEST_F(RowFixture, FirstNotificationStillCarriesTheLastMovesCellAndTheOldValue)
{
    gt::mouseMove(*f.frame, cellX(2), kTop + 5); // hover: pointerStep 2
    // Calling the row directly bypasses the frame, so the pointer step is still 2 from the hover
    // when the press begins.
    row->onMouseDown(CPoint(cellX(7), kTop + 5), kLButton); // pressed without a move first
    ASSERT_EQ(f.listener.events.size(), 2u);
    EXPECT_EQ(f.listener.events[0].pointerStep, 2);
    EXPECT_EQ(f.listener.events[0].value, 0.0f);
    EXPECT_EQ(f.listener.events[1].pointerStep, 7);
    EXPECT_EQ(f.listener.events[1].value, 1.0f);
}

TEST_F(RowFixture, RightPressFlipsNothingButItsReleaseEndsAnEdit)
{
    gt::mouseDown(*f.frame, cellX(9), kTop + 5, kRButton);
    EXPECT_EQ(row->getStepMask(), 0u);
    EXPECT_EQ(row->getPointerStep(), 9);
    EXPECT_TRUE(f.listener.events.empty());
    gt::mouseUp(*f.frame, cellX(9), kTop + 5, kRButton);
    // A right press begins no edit, so the release leaves a lone 'e' without a matching 'b'.
    EXPECT_EQ(f.effect->gestures, (std::vector<std::pair<char, int32_t>>{{'e', 1001}}));
}

TEST_F(RowFixture, DragFlipsEachCellAMoveLandsIn)
{
    struct Case {
        const char* name;
        CCoord from;
        std::vector<CCoord> moves; // x of each move with the button held
        std::vector<int> flips;    // cells flipped an odd number of times
        // Two for the press plus one for each held move, even a move that flips nothing: three
        // moves give 5, five give 7.
        size_t notifications;
    };
    const Case cases[] = {
        {"2 to 5 through 3 and 4", cellX(2), {cellX(3), cellX(4), cellX(5)}, {2, 3, 4, 5}, 5},
        {"and back to 3 flips 4 and 3 again", cellX(2), {cellX(3), cellX(4), cellX(5), cellX(4), cellX(3)}, {2, 5}, 7},
        {"staying in one cell flips nothing more", cellX(6, 1), {cellX(6, 5), cellX(6, 17)}, {6}, 4},
        {"a fast move skips cells", cellX(0), {cellX(9)}, {0, 9}, 3},
        {"40 px past the right end is cell 15 once", cellX(14), {kLeft + 288 + 10, kLeft + 288 + 40}, {14, 15}, 4},
        {"left of the row is cell 0", cellX(1), {kLeft - 5, kLeft - 300}, {0, 1}, 4},
    };
    for (const Case& c : cases) {
        f.listener.events.clear();
        // The row is not reset between cases, so flips are measured against the state the previous
        // case left behind.
        const uint32_t before = row->getStepMask();
        std::vector<CPoint> via;
        for (CCoord x : c.moves)
            via.emplace_back(x, kTop + 60); // y does not matter
        gt::drag(*f.frame, CPoint(c.from, kTop + 5), via);
        EXPECT_EQ(flippedCells(before), c.flips) << c.name;
        EXPECT_EQ(f.listener.events.size(), c.notifications) << c.name;
    }
}

TEST_F(RowFixture, DragNotificationsNameTheCellAndItsState)
{
    gt::drag(*f.frame, CPoint(cellX(2), kTop + 5), {CPoint(cellX(3), kTop + 5)});
    // Entries 0 and 1 belong to the press on cell 2; entry 2 is the move into cell 3.
    ASSERT_EQ(f.listener.events.size(), 3u);
    EXPECT_EQ(f.listener.events[2].pointerStep, 3);
    EXPECT_EQ(f.listener.events[2].pointerCell, 1.0f);
    EXPECT_EQ(row->getValue(), 1.0f);
}

TEST_F(RowFixture, WheelActsOnTheCellOfTheLastMove)
{
    gt::mouseMove(*f.frame, cellX(11), kTop + 5);
    struct Case {
        float distance, expected;
    };
    // A positive distance turns the cell on and zero or a negative one turns it off. It sets
    // rather than flips, so the repeated 1.0 leaves the cell on.
    const Case cases[] = {{1.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        // The wheel's own point is another cell: it does not count.
        EXPECT_TRUE(row->onWheel(CPoint(cellX(3), kTop + 5), c.distance, 0));
        EXPECT_EQ(row->getStep(11), c.expected) << c.distance;
        EXPECT_EQ(row->getStep(3), 0.0f);
    }
    // The hover reported nothing, and each wheel turn reported once, including the repeated 1.0
    // that changed no cell.
    EXPECT_EQ(f.listener.events.size(), 5u);
    EXPECT_EQ(f.effect->count('b'), 5);
    EXPECT_EQ(f.effect->count('e'), 5);

    row->setMouseEnabled(false);
    EXPECT_FALSE(row->onWheel(CPoint(cellX(3), kTop + 5), 1.0f, 0));
    // The 0.0 case left cell 11 off, so an accepted upward turn would show here.
    EXPECT_EQ(row->getStep(11), 0.0f);
    EXPECT_EQ(f.listener.events.size(), 5u);
}

TEST_F(RowFixture, SetStepThresholdAndRange)
{
    struct Case {
        float v, expected;
    };
    // The threshold includes 0.5, NaN counts as off, and 7.0 is stored as plain 1. That last case
    // leaves cell 5 on for the mask check below.
    const Case cases[] = {{0.5f, 1.0f}, {0.49f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {std::nanf(""), 0.0f}, {7.0f, 1.0f}};
    for (const Case& c : cases) {
        row->setStep(5, c.v);
        EXPECT_EQ(row->getStep(5), c.expected) << c.v;
    }
    // Indices outside 0 to 15 are ignored: neither call may disturb the mask, and reading cell 16
    // gives 0.
    row->setStep(16, 1.0f);
    row->setStep(-1, 1.0f);
    EXPECT_EQ(row->getStepMask(), 1u << 5);
    EXPECT_EQ(row->getStep(16), 0.0f);
    EXPECT_TRUE(f.listener.events.empty());
}

TEST_F(RowFixture, PressAndWheelLeaveTheRedrawToSetStep)
{
    // Draws the new row once, so that a dirty flag seen later comes from the press.
    f.frame->idle();
    gt::mouseDown(*f.frame, cellX(3), kTop + 5, kLButton);
    // The press changed the value through the move step (0 -> 1): dirty.
    EXPECT_TRUE(row->isDirty());
    f.frame->idle();
    gt::mouseUp(*f.frame, cellX(3), kTop + 5, kLButton);
    // The point lies outside the row but does not matter: the wheel acts on cell 3, where the
    // press left the pointer step.
    row->onWheel(CPoint(0, 0), -1.0f, 0);
    EXPECT_FALSE(row->isDirty());
    // The wheel already turned cell 3 off, so this repeats the same state and still marks the row
    // dirty.
    row->setStep(3, 0.0f);
    EXPECT_TRUE(row->isDirty());
}

TEST(RadioButtons, NumberedRowDrawsColumnIAndUnnumberedRowColumnZero)
{
    for (int numbered : {1, 0}) {
        FrameFixture f;
        BitmapRef pictures(numbered != 0 ? numberedPictures()
                                         : makeBitmap(18, 36, [](int32_t, int32_t y) {
                                               return y < 18 ? 0xFF000000u : 0xFF800000u;
                                           }));
        auto* row = new CRadioButtons(CRect(kLeft, 0, kLeft + 288, 18), nullptr, 1003, pictures, numbered);
        f.frame->addView(row);
        for (int i = 0; i < 16; i += 3)
            row->setStep(i, 1.0f);
        f.frame->idle();
        for (int i = 0; i < 16; ++i) {
            const uint32_t column = numbered != 0 ? static_cast<uint32_t>(i) : 0u;
            // Pixels are compared without alpha. In the numbered row, cell 3 is on and gives
            // 0x830000, while cell 4 is off and gives 0x040404.
            const uint32_t expected = i % 3 == 0 ? (0x80u + column) << 16 : column << 16 | column << 8 | column;
            // Opposite corners of the cell are sampled, so a picture shifted by one pixel or taken
            // from a neighbouring column is noticed.
            EXPECT_EQ(gt::pixel(*f.frame, cellX(i, 0), 0), expected) << numbered << " cell " << i;
            EXPECT_EQ(gt::pixel(*f.frame, cellX(i, 17), 17), expected);
        }
        EXPECT_FALSE(row->isDirty());
    }
}

TEST(RadioButtons, WithoutABitmapDrawsNothingAndEndsClean)
{
    FrameFixture f;
    BitmapRef back(solidBitmap(720, 90, 0xFF445566u));
    f.frame->setBackground(back);
    auto* row = new CRadioButtons(CRect(kLeft, 0, kLeft + 288, 18), nullptr, 1003, nullptr, 1);
    f.frame->addView(row);
    row->setStep(0, 1.0f);
    f.frame->idle();
    // The dirty flag must clear even though there is no picture to draw, and the background shows
    // through where cell 0 is on.
    EXPECT_FALSE(row->isDirty());
    EXPECT_EQ(gt::pixel(*f.frame, cellX(0), 5), 0x445566u);
}

TEST(RadioButtons, CopyKeepsTheCells)
{
    CRadioButtons row(CRect(0, 0, 288, 18), nullptr, 1002, nullptr, 1);
    row.setStep(3, 1.0f);
    // x 100 falls in cell 5 (100 / 18), which gives the copy a pointer step other than the cell
    // that is on.
    row.onMouseMoved(CPoint(100, 5), 0);
    std::unique_ptr<CView> copy(row.newCopy());
    auto* copied = dynamic_cast<CRadioButtons*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getStepMask(), 1u << 3);
    EXPECT_EQ(copied->getPointerStep(), 5);
    EXPECT_EQ(copied->getTag(), 1002);
    EXPECT_TRUE(row.isTypeOf("CRadioButtons"));
}
