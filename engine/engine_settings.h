#pragma once
// The engine's inputs as its setters leave them, shared between the threads
// that change settings and the audio thread, and how a change is published.
//
// Any thread may change settings while another processes, and several may
// change them at once (host automation on the audio thread, the editor on
// the user-interface thread). Every field is one atomic value. A change of
// what the loop reads for every sample runs inside a window counted by
// `changesBegun` and `changesFinished`: the audio thread copies those inputs
// (StepSnapshot::take) only when no window is open before its copy and none
// was opened during it, so a copy never mixes two changes. Inside the window
// the tables are rebuilt from the newest inputs until no input changed
// during the rebuild, so once all setters have returned the tables match the
// newest inputs. No thread waits for another: a change is lock-free, not
// wait-free (a rebuild runs again while other changes keep arriving).
#include <atomic>
#include <cstdint>

#include "engine/step_tables.h"

namespace tessarel::engine {

struct EngineSettings {
    // Read once per block.
    std::atomic<float> mix{0.0f};    // 0..1
    std::atomic<float> adjust{0.0f}; // 0..1
    std::atomic<double> stepsPerQuarter{1.0};
    std::atomic<bool> linked{false};

    // Read for every sample, through a snapshot.
    std::atomic<uint32_t> gates{0};
    std::atomic<uint32_t> ties{0};
    std::atomic<int32_t> bypassBits{0}; // 32 under "BYPASS"
    std::atomic<int32_t> shapeShift{0}; // 0 GATE, 2 RAMP, 4 TRAPEZ
    std::atomic<int32_t> fillTies{1};   // 0 in "STRETCH"
    std::atomic<double> swingSplit{1.0};
    std::atomic<double> stepScale[kNumSteps];
    std::atomic<double> stepOffset[kNumSteps];

    // Publication: windows opened and closed, and writes of the tables' inputs.
    std::atomic<uint32_t> changesBegun{0};
    std::atomic<uint32_t> changesFinished{0};
    std::atomic<uint32_t> inputsVersion{0};

    EngineSettings();

    // Runs `store` (stores of new input values, sequentially consistent) in a
    // publication window, with the table rebuild after it.
    template <typename Store>
    void change(Store store)
    {
        changesBegun.fetch_add(1, std::memory_order_relaxed);
        // No store of this change may become visible before its window opens.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        store();
        inputsVersion.fetch_add(1, std::memory_order_seq_cst);
        rebuildTables();
        changesFinished.fetch_add(1, std::memory_order_release);
    }

private:
    void rebuildTables();
};

} // namespace tessarel::engine
