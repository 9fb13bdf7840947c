#pragma once
// Commands that reshape a step pattern: pure functions on the gate and tie
// bits (bit i: step i + 1). Every result keeps the editor's tie rule: a
// tie only on a step whose gate is on.
#include <cstdint>

#include "editor/pattern_randomiser.h"
#include "editor/step_pattern.h"

namespace tessarel::editor {

// Which steps a command works on: all 32 as one pattern (LINK), each
// 16-step half within itself (STEREO), or one half only.
enum class PatternSpan { Whole, EachHalf, LowerHalf, UpperHalf };

// Rotate by one step: left moves step 2 to step 1 and step 1 to the last
// step of the span; right the other way. Ties move with their steps.
StepPattern rotateLeft(StepPattern pattern, PatternSpan span);
StepPattern rotateRight(StepPattern pattern, PatternSpan span);

// Reverse the order of the steps in the span. Ties stay with their steps
// (a tie on step i lands on the mirrored step): a tied step is one that
// plays held open ("FILL") or belongs to a shared envelope ("STRETCH"), and
// it keeps that role where it lands, so a stretched run stays one run.
StepPattern reversed(StepPattern pattern, PatternSpan span);

// Switch every gate in the span; a gate switched off loses its tie.
StepPattern invertedGates(StepPattern pattern, PatternSpan span);

// Halves are steps 1..16 and 17..32; ties travel with their gates.
StepPattern copyLowerToUpper(StepPattern pattern);
StepPattern copyUpperToLower(StepPattern pattern);
StepPattern swapHalves(StepPattern pattern);

// Step i (from 0) of an n-step span is on when (i k) mod n < k; ties of the
// span cleared. k is clamped to 0..n.
StepPattern euclideanFill(StepPattern pattern, PatternSpan span, int32_t pulses);
// The steps a span covers (32, or 16 for a half), for the pulse choices.
int32_t spanSteps(PatternSpan span);

// Exactly `onSteps` of the 32 steps on (8, 16 or 24 are the menu's
// choices; clamped to 8..32), always including steps 1, 5, 9 and 13 of
// every 16, the others drawn from `state`; every tie cleared.
StepPattern randomWithDensity(RandomState& state, int32_t onSteps);

StepPattern clearedTies(StepPattern pattern);

} // namespace tessarel::editor
