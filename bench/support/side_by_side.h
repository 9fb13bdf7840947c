#pragma once
// Two formats timed on the same work in one process: each benchmark
// iteration runs one round through the reference (the VST 2.4 build) and
// one through the candidate, in alternating order, so that both see the
// same machine state; the ratio of the two sums is the figure. The
// reporter prints, after the usual table, each case's ratio (the median
// over --benchmark_repetitions, and the lowest).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace tessarel::bench {

// Pins the process to the core it runs on, unless it is pinned already
// (taskset), so that the rounds do not move between cores. Answers the core.
int pinToOneCore();

template <class Reference, class Candidate>
void timeSideBySide(benchmark::State& state, Reference&& reference, Candidate&& candidate)
{
    using Clock = std::chrono::steady_clock;
    auto secondsOf = [](auto&& round) {
        const auto start = Clock::now();
        round();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double referenceSeconds = 0.0, candidateSeconds = 0.0;
    bool candidateFirst = false;
    for (auto _ : state) {
        double r, c;
        if (candidateFirst) {
            c = secondsOf(candidate);
            r = secondsOf(reference);
        } else {
            r = secondsOf(reference);
            c = secondsOf(candidate);
        }
        candidateFirst = !candidateFirst;
        referenceSeconds += r;
        candidateSeconds += c;
        state.SetIterationTime(c);
    }
    const auto rounds = static_cast<double>(state.iterations());
    state.counters["ref ms"] = referenceSeconds * 1e3 / rounds;
    state.counters["ms"] = candidateSeconds * 1e3 / rounds;
    state.counters["ratio"] = referenceSeconds > 0.0 ? candidateSeconds / referenceSeconds : 0.0;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::string heading) : title(std::move(heading)) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    std::string title;
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> ratios;
};

} // namespace tessarel::bench
