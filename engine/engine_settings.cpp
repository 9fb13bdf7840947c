#include "engine/engine_settings.h"

namespace tessarel::engine {

namespace {
constexpr auto kOrdered = std::memory_order_seq_cst;
constexpr auto kRelaxed = std::memory_order_relaxed;
} // namespace

EngineSettings::EngineSettings()
{
    // The tables of a split of 1.0 without ties, as the other defaults have it.
    for (int s = 0; s < kNumSteps; ++s) {
        stepScale[s].store(1.0, kRelaxed);
        stepOffset[s].store(0.0, kRelaxed);
    }
}

void EngineSettings::rebuildTables()
{
    // Computed aside, each entry stored once. Another change may store its
    // inputs meanwhile, and this rebuild's stores may land after that
    // change's own rebuild: the fences make the version check after the
    // stores see every input write whose rebuild could have been overwritten,
    // and then this one runs again with the newer inputs.
    for (;;) {
        std::atomic_thread_fence(kOrdered);
        const uint32_t version = inputsVersion.load(kOrdered);
        const StepTableValues tables =
            computeStepTables(swingSplit.load(kOrdered), gates.load(kOrdered), ties.load(kOrdered),
                              linked.load(kOrdered), fillTies.load(kOrdered) == 0);
        for (int s = 0; s < kNumSteps; ++s) {
            stepScale[s].store(tables.scale[s], kRelaxed);
            stepOffset[s].store(tables.offset[s], kRelaxed);
        }
        std::atomic_thread_fence(kOrdered);
        if (inputsVersion.load(kOrdered) == version)
            return;
    }
}

} // namespace tessarel::engine
