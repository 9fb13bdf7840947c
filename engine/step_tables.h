#pragma once
// The step tables: per step, the factor and offset that turn the time in a
// step into its phase (swing lengths, and one shared phase across a tied run
// in "STRETCH"). A pure function of its inputs.
#include <cstdint>

namespace tessarel::engine {

constexpr int kNumSteps = 32;

struct StepTableValues {
    double scale[kNumSteps];
    double offset[kNumSteps];
};

// `swingSplit` is the length of the even step of each pair (0 < split < 2);
// runs of gated and tied steps are searched over all 32 steps when linked,
// over each channel's 16 otherwise, and stretched only with `stretchTies`.
StepTableValues computeStepTables(double swingSplit, uint32_t gates, uint32_t ties, bool linked, bool stretchTies);

} // namespace tessarel::engine
