#pragma once
// The editor's undo history: each step holds, for every parameter it
// changed, the value before and after. A fixed ring of steps, made once;
// recording a new step drops the redo steps and, when full, the oldest.
//
// Threads: the user-interface thread only.
#include <bitset>
#include <cstdint>
#include <vector>

#include "params/parameter_ids.h"

namespace tessarel::editor {

struct UndoStep {
    std::bitset<kNumParams> changed;
    float before[kNumParams] = {};
    float after[kNumParams] = {};

    bool empty() const { return changed.none(); }
    // Notes one write; the first write of a parameter fixes its value before.
    void note(int32_t index, float valueBefore, float valueAfter);
    // Drops parameters whose value ended where it began.
    void dropUnchanged();
};

class UndoHistory {
public:
    static constexpr int32_t kDefaultCapacity = 128;
    explicit UndoHistory(int32_t capacity = kDefaultCapacity);

    // Adds a step (ignored when it changed nothing) after the current one.
    void record(const UndoStep& step);
    bool canUndo() const { return undoable > 0; }
    bool canRedo() const { return redoable > 0; }
    // The step to take back (write its `before` values) or to do again
    // (its `after` values); null when there is none. Moves the position.
    const UndoStep* undo();
    const UndoStep* redo();
    void clear();

    int32_t capacity() const { return static_cast<int32_t>(steps.size()); }
    int32_t undoCount() const { return undoable; }
    int32_t redoCount() const { return redoable; }

private:
    int32_t slot(int32_t fromOldest) const;

    std::vector<UndoStep> steps;
    int32_t oldest = 0;   // ring index of the oldest step kept
    int32_t undoable = 0; // steps before the position
    int32_t redoable = 0; // steps after it
};

} // namespace tessarel::editor
