// The undo history: steps, the redo tail, the capacity, empty steps.
#include <gtest/gtest.h>

#include "editor/undo_history.h"

using tessarel::editor::UndoHistory;
using tessarel::editor::UndoStep;

namespace {

UndoStep change(int index, float before, float after)
{
    UndoStep step;
    step.note(index, before, after);
    return step;
}

TEST(UndoStep, FirstWriteKeepsTheValueBeforeAndUnchangedOnesDrop)
{
    // Parameter 7 goes from 0 to 1 and back. Its before value stays 0 from the first note, so
    // before equals after and the entry drops. The notes for 71 and -1 are ignored, which leaves 8
    // as the one change.
    UndoStep step;
    step.note(7, 0.0f, 1.0f);
    step.note(7, 1.0f, 0.0f); // the drag came back
    step.note(8, 1.0f, 0.0f);
    step.note(71, 0.0f, 1.0f); // no such parameter
    step.note(-1, 0.0f, 1.0f);
    step.dropUnchanged();
    EXPECT_FALSE(step.changed.test(7));
    ASSERT_TRUE(step.changed.test(8));
    EXPECT_EQ(step.before[8], 1.0f);
    EXPECT_EQ(step.after[8], 0.0f);
    EXPECT_EQ(step.changed.count(), 1u);
}

TEST(UndoHistory, UndoRedoWalkAndANewStepEndsRedo)
{
    UndoHistory history;
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.undo(), nullptr);
    EXPECT_EQ(history.redo(), nullptr);

    history.record(UndoStep{}); // changed nothing: no step
    EXPECT_FALSE(history.canUndo());

    history.record(change(1, 0.1f, 0.2f));
    history.record(change(2, 0.3f, 0.4f));
    // undo() returns the step it walks back over, and redo() returns that same step again. Both
    // give null when there is none.
    const UndoStep* step = history.undo();
    ASSERT_NE(step, nullptr);
    EXPECT_TRUE(step->changed.test(2));
    EXPECT_TRUE(history.canRedo());
    step = history.redo();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->after[2], 0.4f);
    EXPECT_FALSE(history.canRedo());

    history.undo();
    history.undo();
    EXPECT_FALSE(history.canUndo());
    EXPECT_EQ(history.redoCount(), 2);
    // Two steps wait for redo at this point. Recording a new one discards them, so the undo count
    // becomes 1, not 3.
    history.record(change(3, 0.0f, 1.0f));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undoCount(), 1);

    history.clear();
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
}

TEST(UndoHistory, KeepsTheNewestStepsWhenFull)
{
    UndoHistory history;
    ASSERT_GE(history.capacity(), 100);
    // Step i goes from i to i + 1, so its before value tells which step it is. With a capacity of
    // 100, for example, 130 steps are recorded, the first 30 fall out, and undo runs from 129 down
    // to 30.
    const int total = history.capacity() + 30;
    for (int i = 0; i < total; ++i)
        history.record(change(0, static_cast<float>(i), static_cast<float>(i + 1)));
    EXPECT_EQ(history.undoCount(), history.capacity());
    // Newest first, down to the oldest kept.
    for (int i = total - 1; i >= total - history.capacity(); --i) {
        const UndoStep* step = history.undo();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->before[0], static_cast<float>(i));
    }
    EXPECT_EQ(history.undo(), nullptr);
    // And forward again to the newest.
    for (int i = total - history.capacity(); i < total; ++i)
        EXPECT_EQ(history.redo()->after[0], static_cast<float>(i + 1));
    EXPECT_EQ(history.redo(), nullptr);
}

} // namespace
