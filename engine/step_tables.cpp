#include "engine/step_tables.h"

namespace tessarel::engine {

GateParams::GateParams()
{
    for (int s = 0; s < kNumSteps; ++s) {
        tables.stepScale[s].store(1.0, std::memory_order_relaxed);
        tables.stepOffset[s].store(0.0, std::memory_order_relaxed);
    }
}

namespace {

struct LocalTables {
    double scale[kNumSteps];
    double offset[kNumSteps];
};

void computeTables(LocalTables& out, double x, uint32_t gates, uint32_t ties, uint8_t flags)
{
    const double lenEven = x;
    const double lenOdd = 2.0 - x;
    const double invEven = 1.0 / x;
    const double invOdd = 1.0 / (2.0 - x);
    for (int s = 0; s < kNumSteps; ++s) {
        out.offset[s] = 0.0;
        out.scale[s] = (s & 1) == 0 ? invEven : invOdd;
    }
    if ((flags & kFlagStretch) == 0)
        return;

    const uint32_t mask = ties & gates;
    auto len = [&](int k) { return (k & 1) == 0 ? lenEven : lenOdd; };
    // Each time a run grows, its entries are rewritten from its start with
    // the new sum, so the entries that remain are those of the run's last
    // step: one walk when the run ends gives the same values in linear time.
    auto writeRun = [&](int runStart, int runEnd, double sum) {
        const double r = 1.0 / sum;
        double c = 0.0;
        for (int m = runStart; m <= runEnd; ++m) {
            out.scale[m] = r;
            out.offset[m] = c * r;
            c = c + len(m);
        }
    };
    auto scanRange = [&](int first, int last) {
        double sum = 0.0;
        int runStart = -1;
        for (int k = first; k <= last; ++k) {
            if ((mask >> k) & 1u) {
                if (runStart < 0)
                    runStart = k;
                sum = sum + len(k);
            } else {
                if (runStart >= 0)
                    writeRun(runStart, k - 1, sum);
                sum = 0.0;
                runStart = -1;
            }
        }
        if (runStart >= 0)
            writeRun(runStart, last, sum);
    };
    if ((flags & kFlagLink) != 0) {
        scanRange(0, 31);
    } else {
        scanRange(0, 15);
        scanRange(16, 31);
    }
}

} // namespace

void rebuildStepTables(GateParams& params, double swingSplit)
{
    // The tables are a pure function of their inputs. Compute them aside and
    // store each entry once, so a reader never sees an intermediate value;
    // if another thread changed an input meanwhile, compute again from the
    // newer inputs (the last rebuild to finish then holds the newest tables).
    double x = swingSplit;
    for (;;) {
        const uint32_t version = params.tableInputsVersion.load(std::memory_order_acquire);
        LocalTables local;
        computeTables(local, x, params.activeGates.load(std::memory_order_relaxed),
                      params.activeTies.load(std::memory_order_relaxed),
                      params.activeFlags.load(std::memory_order_relaxed));
        for (int s = 0; s < kNumSteps; ++s) {
            params.tables.stepScale[s].store(local.scale[s], std::memory_order_relaxed);
            params.tables.stepOffset[s].store(local.offset[s], std::memory_order_relaxed);
        }
        params.tablesPublished.fetch_add(1, std::memory_order_release);
        if (params.tableInputsVersion.load(std::memory_order_acquire) == version)
            return;
        x = params.swingSplit.load(std::memory_order_relaxed);
    }
}

} // namespace tessarel::engine
