/*
 * Keeps edits as steps in a fixed ring. A step gathers writes through note, record stores it at
 * the current position, and undo and redo only move that position and hand back the step; writing
 * its values is left to the caller.
 */
#include "editor/undo_history.h"

#include <algorithm>

namespace tessarel::editor {

void UndoStep::note(int32_t index, float valueBefore, float valueAfter)
{
    if (!isParameterIndex(index))
        return;
    if (!changed.test(static_cast<size_t>(index))) {
        changed.set(static_cast<size_t>(index));
        before[index] = valueBefore;
    }
    after[index] = valueAfter;
}

void UndoStep::dropUnchanged()
{
    for (int32_t i = 0; i < kNumParams; ++i)
        if (changed.test(static_cast<size_t>(i)) && before[i] == after[i])
            changed.reset(static_cast<size_t>(i));
}

UndoHistory::UndoHistory(int32_t capacity) : steps(static_cast<size_t>(std::max(capacity, int32_t{1}))) {}

int32_t UndoHistory::slot(int32_t fromOldest) const
{
    // With capacity 128 and oldest at 127, slot(1) wraps to 0.
    return (oldest + fromOldest) % capacity();
}

void UndoHistory::record(const UndoStep& step)
{
    if (step.empty())
        return;
    redoable = 0; // a new change ends the redo steps
    if (undoable == capacity()) {
        oldest = slot(1); // full: forget the oldest
        --undoable;
    }
    steps[static_cast<size_t>(slot(undoable))] = step;
    ++undoable;
}

const UndoStep* UndoHistory::undo()
{
    if (!canUndo())
        return nullptr;
    --undoable;
    ++redoable;
    // The lowered count is now the index of the step just taken back. The pointer leads into the
    // ring, so a later record may overwrite what it shows.
    return &steps[static_cast<size_t>(slot(undoable))];
}

const UndoStep* UndoHistory::redo()
{
    if (!canRedo())
        return nullptr;
    const UndoStep* step = &steps[static_cast<size_t>(slot(undoable))];
    ++undoable;
    --redoable;
    return step;
}

void UndoHistory::clear()
{
    oldest = 0;
    undoable = 0;
    redoable = 0;
}

} // namespace tessarel::editor
