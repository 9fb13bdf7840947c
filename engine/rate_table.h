#pragma once
// The 13 rates: steps per quarter note, by rate index (the display names
// are in the parameter table).
namespace tessarel::engine {

constexpr int kNumRates = 13;

constexpr double kStepsPerQuarter[kNumRates] = {
    1.0,  // BYPASS (the clock runs, every gate is held open)
    0.75, // 1/2T
    1.0,  // 1/4
    1.5,  // 1/4T
    2.0,  // 1/8
    3.0,  // 1/8T
    4.0,  // 1/16
    6.0,  // 1/16T
    8.0,  // 1/32
    12.0, // 1/32T
    16.0, // 1/64
    24.0, // 1/64T
    32.0, // 1/128
};

} // namespace tessarel::engine
