// The pattern menu's items in their order, their states, and the
// playing-step watch that decides when the mark shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/pattern_menu.h"
#include "editor/playing_step_watch.h"

using namespace tessarel;
using namespace tessarel::editor;

namespace {

std::vector<std::string> labelsOf(const MenuList& list)
{
    std::vector<std::string> labels;
    for (int32_t i = 0; i < list.size(); ++i)
        labels.push_back(list.at(i).label);
    return labels;
}

TEST(PatternMenu, ItemsInTheirOrderWithUndoAndRedoByState)
{
    // The flags are linked, can undo and can redo, in this order. The false one in the middle is
    // why Undo alone is disabled below.
    const MenuList menu = patternMenuItems({true, false, true});
    EXPECT_EQ(labelsOf(menu),
              (std::vector<std::string>{"Rotate left", "Rotate right", "Reverse", "Invert gates",
                                        "Copy left \u2192 right", "Copy right \u2192 left", "Swap left \u2194 right",
                                        "Euclidean fill", "Random density", "Clear ties", "Undo", "Redo",
                                        "Copy pattern", "Paste pattern"}));
    for (int32_t i = 0; i < menu.size(); ++i) {
        const std::string& label = menu.at(i).label;
        EXPECT_EQ(menu.at(i).enabled, label != "Undo") << label;
        EXPECT_EQ(menu.at(i).submenu != nullptr, label == "Euclidean fill" || label == "Random density") << label;
        EXPECT_FALSE(menu.at(i).checked);
    }
    // The highlight skips the disabled Undo.
    EXPECT_EQ(menu.nextEnabled(10, 1), 11);
    EXPECT_EQ(menu.nextEnabled(10, -1), 9);
}

TEST(PatternMenu, SubmenusListTheirChoicesInRisingOrder)
{
    for (const bool linked : {true, false}) {
        const MenuList menu = patternMenuItems({linked, true, true});
        const MenuList& euclid = *menu.at(7).submenu;
        ASSERT_EQ(euclid.size(), linked ? 32 : 16);
        for (int32_t k = 1; k <= euclid.size(); ++k) {
            EXPECT_EQ(euclid.at(k - 1).label, std::to_string(k));
            // The command carries the pulse count, not the item index: the first item, one pulse,
            // is kMenuFirstEuclid + 1.
            EXPECT_EQ(euclid.at(k - 1).command, kMenuFirstEuclid + k);
        }
        const MenuList& density = *menu.at(8).submenu;
        EXPECT_EQ(labelsOf(density), (std::vector<std::string>{"25 %", "50 %", "75 %"}));
        // The command carries the number of steps on, and 25 % of 32 is 8. Unlike the Euclid list,
        // these three choices are the same with and without link.
        EXPECT_EQ(density.at(0).command, kMenuFirstDensity + 8);
        EXPECT_EQ(density.at(1).command, kMenuFirstDensity + 16);
        EXPECT_EQ(density.at(2).command, kMenuFirstDensity + 24);
    }
}

TEST(PatternMenu, AFeatureAppendsItemsAndCheckedSubmenusAfterThese)
{
    MenuList menu = patternMenuItems({});
    menu.addItem("Later item", kFirstExtensionCommand, true, true);
    // The standard items end at index 13, so the additions land on 14 and 15. addSubmenu() returns
    // a reference to the list inside the menu, so what is added to sub shows up there.
    MenuList& sub = menu.addSubmenu("Later choices");
    sub.addItem("One", kFirstExtensionCommand + 1, true, true);
    ASSERT_EQ(menu.size(), 16);
    EXPECT_TRUE(menu.at(14).checked);
    EXPECT_EQ(menu.at(15).submenu->at(0).label, "One");
}

// PlayingStep::make() takes bypass before the block count; here it comes last so that it can
// default to false.
engine::PlayingStep played(int step, bool linked, uint32_t blocks, bool bypass = false)
{
    return engine::PlayingStep::make(step, linked, bypass, blocks);
}

TEST(PlayingStepWatch, MarksOnlyWhileBlocksArrive)
{
    PlayingStepWatch watch;
    // The first word seen is old news: no mark for a host that stopped
    // before the window opened.
    EXPECT_EQ(watch.update(played(3, true, 7), 10.0), StepMarks{});
    EXPECT_EQ(watch.update(played(3, true, 7), 10.1), StepMarks{});
    // A new block: marked, and kept for just under 0.25 s.
    EXPECT_EQ(watch.update(played(4, true, 8), 10.2), (StepMarks{4, -1}));
    // The time runs from the arrival of block 8 at 10.2: after 0.24 s the mark still shows, after
    // 0.25 s it is gone.
    EXPECT_EQ(watch.update(played(4, true, 8), 10.44), (StepMarks{4, -1}));
    EXPECT_EQ(watch.update(played(4, true, 8), 10.45), StepMarks{});
    EXPECT_EQ(watch.update(played(20, true, 9), 11.0), (StepMarks{-1, 4}));
    // After a reset the next word counts as the first one seen, so no mark shows although the
    // block count went from 9 to 10.
    watch.reset();
    EXPECT_EQ(watch.update(played(20, true, 10), 11.1), StepMarks{});
}

TEST(PlayingStepWatch, CellsForLinkStereoAndBypass)
{
    struct Case {
        engine::PlayingStep step;
        StepMarks marks;
    };
    // With link on, steps 0 to 15 use the first mark and 16 to 31 the second, less 16, so step 16
    // gives {-1, 0}. With link off, one step sets both marks to the same cell. Bypass and a
    // default-made step mark nothing.
    const Case cases[] = {
        {played(0, true, 1), {0, -1}},   {played(15, true, 1), {15, -1}}, {played(16, true, 1), {-1, 0}},
        {played(31, true, 1), {-1, 15}}, {played(5, false, 1), {5, 5}},  {played(5, true, 1, true), {}},
        {played(5, false, 1, true), {}}, {engine::PlayingStep{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marksOf(c.step), c.marks) << std::hex << c.step.word;
}

} // namespace
