/*
 * Turns the engine's published step into gate-row marks, and withholds them once the word has
 * stayed unchanged for the hold time.
 */
#include "editor/playing_step_watch.h"

namespace tessarel::editor {

StepMarks marksOf(engine::PlayingStep step)
{
    StepMarks marks;
    if (!step.played() || step.bypass())
        return marks;
    const int32_t s = step.step();
    // A step value of 20 gives cell 4: linked, only in `upper`; otherwise in both rows.
    if (step.linked()) {
        (s < 16 ? marks.lower : marks.upper) = s % 16;
    } else {
        marks.lower = s % 16;
        marks.upper = s % 16;
    }
    return marks;
}

StepMarks PlayingStepWatch::update(engine::PlayingStep step, double now)
{
    if (!seenAny) {
        seenAny = true;
        lastWord = step.word;
        lastChange = now - kHoldSeconds; // already old
    } else if (step.word != lastWord) {
        lastWord = step.word;
        lastChange = now;
    }
    if (!(now - lastChange < kHoldSeconds))
        return {};
    return marksOf(step);
}

} // namespace tessarel::editor
