#pragma once
// Which gate cells show the playing-step mark, from the word the engine
// publishes (engine/playing_step.h) and the editor's idle times. The word
// carries a block count, so it changes with every processed block: the
// watch remembers when it last saw it change, and marks steps only while
// that is less than 0.25 s ago. The first word seen after a reset counts as
// old: a window opened after processing stopped shows no mark.
#include <cstdint>

#include "engine/playing_step.h"

namespace tessarel::editor {

struct StepMarks {
    int32_t lower = -1; // cell 0..15 of the upper gate row (steps 1..16), -1: none
    int32_t upper = -1; // cell of the lower gate row (steps 17..32)
    bool operator==(const StepMarks&) const = default;
};

class PlayingStepWatch {
public:
    static constexpr double kHoldSeconds = 0.25;

    // `now` in seconds on any steady clock.
    StepMarks update(engine::PlayingStep step, double now);
    void reset() { seenAny = false; }

private:
    bool seenAny = false;
    uint32_t lastWord = 0;
    double lastChange = 0.0;
};

// The cells a published step stands for, whether or not it is fresh:
// LINK one of the 32 steps, STEREO the left step in the upper row and the
// right step in the lower row; none at BYPASS or before the first block.
StepMarks marksOf(engine::PlayingStep step);

} // namespace tessarel::editor
