#pragma once
// The per-sample inputs of the processing loop (what each step draws, the
// swing split and both step tables) as one coherent copy of the settings.
// The loop compares `changesFinished` with the copy's version on every
// sample and takes a new copy when it moved, so a change takes effect at
// the first sample after its setter has finished.
#include <cstdint>

#include "engine/engine_settings.h"
#include "engine/gate_shape.h"

namespace tessarel::engine {

struct StepSnapshot {
    uint32_t version = 0; // changesFinished when copied
    double swingSplit = 1.0;
    GateKind kind[kNumSteps]{};
    double scale[kNumSteps]{};
    double offset[kNumSteps]{};

    bool isCurrent(const EngineSettings& settings) const
    {
        return settings.changesFinished.load(std::memory_order_relaxed) == version;
    }

    // Copies the settings unless a change is under way or begins during the
    // copy; then the previous copy stays and the caller tries again at its
    // next sample. Answers whether the copy was taken.
    bool take(const EngineSettings& settings)
    {
        constexpr auto relaxed = std::memory_order_relaxed;
        const uint32_t finished = settings.changesFinished.load(std::memory_order_acquire);
        const uint32_t begun = settings.changesBegun.load(relaxed);
        if (begun != finished)
            return false;
        StepSnapshot copy;
        copy.version = finished;
        copy.swingSplit = settings.swingSplit.load(relaxed);
        const uint32_t gates = settings.gates.load(relaxed);
        const uint32_t ties = settings.ties.load(relaxed);
        const int32_t fillTies = settings.fillTies.load(relaxed);
        const int32_t shapeShift = settings.shapeShift.load(relaxed);
        const int32_t bypassBits = settings.bypassBits.load(relaxed);
        for (int s = 0; s < kNumSteps; ++s) {
            copy.kind[s] = kindOf(stepCode(gates, ties, s, fillTies, shapeShift, bypassBits));
            copy.scale[s] = settings.stepScale[s].load(relaxed);
            copy.offset[s] = settings.stepOffset[s].load(relaxed);
        }
        // A change that began during the copy may have been read in part.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (settings.changesBegun.load(relaxed) != begun)
            return false;
        *this = copy;
        return true;
    }
};

} // namespace tessarel::engine
