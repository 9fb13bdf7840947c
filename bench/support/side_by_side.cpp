/*
 * Pins the process to a core and summarises side-by-side runs: ReportRuns gathers the "ratio"
 * counters by case as results arrive, and Finalize reduces each case to one line.
 */
#include "bench/support/side_by_side.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>

namespace tessarel::bench {

int pinToOneCore()
{
    const int core = sched_getcpu();
    cpu_set_t set;
    if (core < 0 || sched_getaffinity(0, sizeof set, &set) != 0)
        return core;
    if (CPU_COUNT(&set) > 1) {
        CPU_ZERO(&set);
        CPU_SET(core, &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    return core;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Aggregate rows are skipped, or a mean over the repetitions would count as one more
        // sample.
        if (run.run_type != Run::RT_Iteration || run.counters.count("ratio") == 0)
            continue;
        std::string name = run.run_name.function_name;
        if (!run.run_name.args.empty())
            name += "/" + run.run_name.args;
        // The name leaves out the repetition details, so all repetitions of a case share one list.
        auto& list = ratios[name];
        // The map sorts by name; `order` keeps the cases as first seen.
        if (list.empty())
            order.push_back(name);
        list.push_back(run.counters.at("ratio").value);
    }
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf("\n%s\n%-44s %8s %8s\n", title.c_str(), "case", "median", "lowest");
    for (const std::string& name : order) {
        std::vector<double> list = ratios[name];
        std::sort(list.begin(), list.end());
        const std::size_t n = list.size();
        // A name enters `order` together with a value, so n is at least 1. With n = 4 this
        // averages items 1 and 2.
        const double median = n % 2 ? list[n / 2] : (list[n / 2 - 1] + list[n / 2]) / 2.0;
        std::printf("%-44s %8.3f %8.3f\n", name.c_str(), median, list.front());
    }
}

} // namespace tessarel::bench
