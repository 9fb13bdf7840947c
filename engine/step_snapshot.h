#pragma once
// The per-sample inputs of the processing loop (gate and tie words, shape,
// tie mode, "BYPASS", swing split and both step tables) as one coherent copy,
// taken whenever a parameter change has been published. The loop checks the
// publication count on every sample, so a change takes effect at the first
// sample after setParameter has finished with it, and a sample never mixes
// values of a table rebuild that is still under way with those of another.
#include <cstdint>

#include "engine/gate_params.h"
#include "engine/gate_shape.h"

namespace tessarel::engine {

struct StepSnapshot {
    const GateParams* source = nullptr;
    uint32_t version = 0;
    double swingSplit = 1.0;
    GateKind kind[kNumSteps]{};
    double scale[kNumSteps]{};
    double offset[kNumSteps]{};

    bool isCurrent(const GateParams& params) const
    {
        return source == &params && params.tablesPublished.load(std::memory_order_relaxed) == version;
    }

    void take(const GateParams& params)
    {
        constexpr auto relaxed = std::memory_order_relaxed;
        source = &params;
        version = params.tablesPublished.load(std::memory_order_acquire);
        swingSplit = params.swingSplit.load(relaxed);
        const uint32_t gates = params.activeGates.load(relaxed);
        const uint32_t ties = params.activeTies.load(relaxed);
        const int32_t fillTies = params.fillTies.load(relaxed);
        const int32_t shapeShift = params.shapeShift.load(relaxed);
        const int32_t bypassBits = params.bypassBits.load(relaxed);
        for (int s = 0; s < kNumSteps; ++s) {
            kind[s] = kindOf(stepCode(gates, ties, s, fillTies, shapeShift, bypassBits));
            scale[s] = params.tables.stepScale[s].load(relaxed);
            offset[s] = params.tables.stepOffset[s].load(relaxed);
        }
    }
};

} // namespace tessarel::engine
