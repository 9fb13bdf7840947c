#pragma once
// The working copy of the current program and the engine values derived from
// it. Parameter changes write these on any thread while the audio loop reads
// them; every field is a whole atomic value (relaxed order), so a reader sees
// the old or the new value of a field, never a mixture.
#include <atomic>
#include <cstdint>

namespace tessarel::engine {

constexpr int kNumSteps = 32;

// Per-step factor and offset that turn the time in a step into its phase.
struct StepTables {
    std::atomic<double> stepScale[kNumSteps];
    std::atomic<double> stepOffset[kNumSteps];
};

struct GateParams {
    // Working copy, encoded as in the program record.
    std::atomic<uint32_t> activeGates{0};
    std::atomic<uint32_t> activeTies{0};
    std::atomic<float> activeMix{0.0f};
    std::atomic<float> activeSwing{0.0f};
    std::atomic<float> activeAdjust{0.0f};
    std::atomic<uint8_t> activeFlags{0};

    // Derived values.
    std::atomic<double> stepsPerQuarter{1.0};
    std::atomic<int32_t> bypassBits{0};
    std::atomic<double> swingSplit{1.0};
    std::atomic<int32_t> shapeShift{0};
    std::atomic<int32_t> fillTies{1};

    StepTables tables;
    // Counts writes of the tables' inputs, so that a rebuild racing another
    // one can tell that it read stale inputs and run again.
    std::atomic<uint32_t> tableInputsVersion{0};
    // Counts finished table rebuilds (release): every parameter change ends
    // with one, so the audio loop polls this single value on every sample
    // and re-reads the per-sample inputs when it moves.
    std::atomic<uint32_t> tablesPublished{0};

    GateParams();
};

// Bits of the flag byte.
constexpr uint8_t kFlagTriplet = 0x08;
constexpr uint8_t kFlagLink = 0x40;
constexpr uint8_t kFlagStretch = 0x80;

} // namespace tessarel::engine
