#include "engine/step_tables.h"

namespace tessarel::engine {

StepTableValues computeStepTables(double x, uint32_t gates, uint32_t ties, bool linked, bool stretchTies)
{
    StepTableValues out;
    const double lenEven = x;
    const double lenOdd = 2.0 - x;
    const double invEven = 1.0 / x;
    const double invOdd = 1.0 / (2.0 - x);
    for (int s = 0; s < kNumSteps; ++s) {
        out.offset[s] = 0.0;
        out.scale[s] = (s & 1) == 0 ? invEven : invOdd;
    }
    if (!stretchTies)
        return out;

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
    if (linked) {
        scanRange(0, 31);
    } else {
        scanRange(0, 15);
        scanRange(16, 31);
    }
    return out;
}

} // namespace tessarel::engine
