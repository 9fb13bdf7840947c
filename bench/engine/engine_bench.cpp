// Nanoseconds per stereo frame of the processing loop for the shapes, tie
// modes, linked and stereo operation, a gate held closed (the denormal trap),
// 32-bit and 64-bit audio and four block sizes, and for each the ratio to the
// floor: the per-sample recurrence no gate can avoid (two smoothed gains and
// the dry/wet blend). The ratios are printed after the usual table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/gate_engine.h"

using tessarel::engine::GateEngine;
using tessarel::engine::HostTime;

namespace {

constexpr double kSampleRate = 44100.0;
constexpr int kBlockSizes[] = {32, 64, 512, 4096};

struct Case {
    const char* name;
    bool closedForTenSeconds;
    std::function<void(GateEngine&)> setup;
};

// The swing split of a Swing value, as the parameter layer forms it.
double swingSplitOf(float v)
{
    const double d = static_cast<double>(2.0f * v) - 1.0;
    const double s = d > 0.0 ? d * d : -(d * d);
    return s * 0.98 + 1.01;
}

constexpr int kGate = 0, kRamp = 1, kTrapez = 2;

// A busy pattern at 1/32 with some swing, Adjust 0.4, Mix 0.8.
void base(GateEngine& e, bool linked, int shape)
{
    e.setMix(0.8f);
    e.setRate(8);
    e.setSwingSplit(swingSplitOf(0.62f));
    e.setShape(shape);
    e.setAdjust(0.4f);
    e.setLinked(linked);
    e.setStretchTies(false);
    e.setGates(0xB5AD6B5Bu);
    e.setTies(0u);
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"linked/GATE", false, [](GateEngine& e) { base(e, true, kGate); }},
        {"linked/RAMP", false, [](GateEngine& e) { base(e, true, kRamp); }},
        {"linked/TRAPEZ", false, [](GateEngine& e) { base(e, true, kTrapez); }},
        {"stereo/GATE", false, [](GateEngine& e) { base(e, false, kGate); }},
        {"stereo/RAMP", false, [](GateEngine& e) { base(e, false, kRamp); }},
        {"stereo/TRAPEZ", false, [](GateEngine& e) { base(e, false, kTrapez); }},
        {"linked/FILL-tied", false,
         [](GateEngine& e) {
             base(e, true, kRamp);
             e.setGates(0xFFFFFFFFu);
             e.setTies(0x7FFF7FFFu);
         }},
        {"linked/STRETCH-tied", false,
         [](GateEngine& e) {
             base(e, true, kTrapez);
             e.setStretchTies(true);
             e.setGates(0xFFFFFFFFu);
             e.setTies(0x7FFF7FFFu);
         }},
        {"stereo/STRETCH-tied", false,
         [](GateEngine& e) {
             base(e, false, kRamp);
             e.setStretchTies(true);
             e.setGates(0xFFFFFFFFu);
             e.setTies(0x7FFF7FFFu);
         }},
        {"linked/BYPASS", false,
         [](GateEngine& e) {
             base(e, true, kGate);
             e.setRate(0);
         }},
        {"linked/open", false,
         [](GateEngine& e) {
             base(e, true, kGate);
             e.setAdjust(1.0f);
             e.setGates(0xFFFFFFFFu);
         }},
        {"linked/closed-10s", true,
         [](GateEngine& e) {
             base(e, true, kGate);
             e.setAdjust(1.0f);
             e.setGates(0u);
         }},
    };
    return all;
}

template <typename T>
struct Audio {
    std::vector<T> in[2], out[2];
    T* inputs[2];
    T* outputs[2];
    explicit Audio(int n)
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        for (int c = 0; c < 2; ++c) {
            in[c].resize(n);
            out[c].resize(n);
            for (T& x : in[c])
                x = static_cast<T>(noise(rng));
        }
        inputs[0] = in[0].data();
        inputs[1] = in[1].data();
        outputs[0] = out[0].data();
        outputs[1] = out[1].data();
    }
};

template <typename T>
void process(GateEngine& e, const HostTime& time, Audio<T>& a, int n)
{
    e.process<T>(time, kSampleRate, a.inputs, a.outputs, n);
}

// The floor: for two channels, gain = (target - gain) * smoothing + gain and
// y = ((g * x) - x) * w + x, with the Mix ramping, over precomputed targets.
template <typename T>
[[gnu::noinline]] void floorKernel(double* gains, double* mix, double mixStep, double smoothing,
                                   const double* targetL, const double* targetR, const T* const* in, T* const* out,
                                   int n)
{
    double gL = gains[0], gR = gains[1], w = *mix;
    for (int i = 0; i < n; ++i) {
        gL = (targetL[i] - gL) * smoothing + gL;
        gR = (targetR[i] - gR) * smoothing + gR;
        const T ws = static_cast<T>(w);
        const T a = static_cast<T>(gL);
        const T xl = in[0][i];
        out[0][i] = ((a * xl) - xl) * ws + xl;
        const T b = static_cast<T>(gR);
        const T xr = in[1][i];
        out[1][i] = ((b * xr) - xr) * ws + xr;
        w += mixStep;
    }
    gains[0] = gL;
    gains[1] = gR;
    *mix = w;
}

// The floor's state: two gains, the Mix ramp and precomputed targets.
template <typename T>
struct Floor {
    std::vector<double> targetL, targetR;
    double gains[2] = {0.0, 0.0};
    double mix = 0.0;
    double smoothing = 1.0 - std::exp((1.0 / kSampleRate) * -628.318530717959);
    explicit Floor(int n) : targetL(n), targetR(n)
    {
        for (int i = 0; i < n; ++i) {
            targetL[i] = (i / 7) & 1 ? 1.0 : 0.0;
            targetR[i] = (i / 5) & 1 ? 0.5 : 0.0;
        }
    }
    void process(Audio<T>& a, int n)
    {
        floorKernel<T>(gains, &mix, (0.8 - mix) / n, smoothing, targetL.data(), targetR.data(), a.inputs, a.outputs,
                       n);
    }
};

// Each iteration times a round of blocks through the engine, then the same
// round through the floor kernel, so that both see the same machine state;
// the ratio is formed from the two sums.
template <typename T>
void runCase(benchmark::State& state, const Case* c, int block)
{
    using Clock = std::chrono::steady_clock;
    auto engine = std::make_unique<GateEngine>();
    c->setup(*engine);
    engine->resume(kSampleRate);
    HostTime hostTime{true, 128.0, 0.0};
    const double quartersPerBlock = block * (128.0 / 60.0) / kSampleRate;
    Audio<T> audio(block);
    Floor<T> floor(block);
    if (c->closedForTenSeconds) {
        for (int done = 0; done < 10 * static_cast<int>(kSampleRate); done += block) {
            process(*engine, hostTime, audio, block);
            hostTime.ppqPos += quartersPerBlock;
        }
    }
    const int blocksPerRound = std::max(1, 8192 / block);
    double engineSeconds = 0.0, floorSeconds = 0.0;
    int tick = 0;
    for (auto _ : state) {
        // The Mix moves once per round, outside the timing, so that the
        // ramp runs.
        if (!c->closedForTenSeconds)
            engine->setMix(0.75f + 0.05f * static_cast<float>(++tick & 1));
        const auto t0 = Clock::now();
        for (int b = 0; b < blocksPerRound; ++b) {
            // The host's transport runs.
            hostTime.ppqPos += quartersPerBlock;
            process(*engine, hostTime, audio, block);
            benchmark::DoNotOptimize(audio.out[0].data());
            benchmark::ClobberMemory();
        }
        const auto t1 = Clock::now();
        for (int b = 0; b < blocksPerRound; ++b) {
            floor.process(audio, block);
            benchmark::DoNotOptimize(audio.out[0].data());
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        const double e = std::chrono::duration<double>(t1 - t0).count();
        engineSeconds += e;
        floorSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(e);
    }
    const double frames = static_cast<double>(state.iterations()) * blocksPerRound * block;
    state.counters["ns/frame"] = engineSeconds * 1e9 / frames;
    state.counters["floor"] = floorSeconds * 1e9 / frames;
    state.counters["ratio"] = engineSeconds / floorSeconds;
}

// Prints, after the usual table, each case's ns/frame, its floor and their
// ratio, and the closed gate against the open one.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.counters.count("ratio") == 0)
                continue;
            // With --benchmark_repetitions the repetition with the best ratio counts.
            const Figures f{run.counters.at("ns/frame").value, run.counters.at("floor").value,
                            run.counters.at("ratio").value};
            const auto [entry, fresh] = figures.emplace(run.run_name.function_name, f);
            if (!fresh && f.ratio < entry->second.ratio)
                entry->second = f;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-34s %10s %10s %8s\n", "case", "ns/frame", "floor", "ratio");
        double worst = 0.0;
        for (const auto& [name, f] : figures) {
            std::printf("%-34s %10.3f %10.3f %8.2f\n", name.c_str(), f.ns, f.floor, f.ratio);
            worst = std::max(worst, f.ratio);
        }
        std::printf("%-34s %30.2f\n", "worst ratio", worst);
        // The budget is stated per block size: the median and worst ratio.
        for (const int block : kBlockSizes) {
            std::vector<double> ratios;
            std::string suffix = "/";
            suffix += std::to_string(block);
            for (const auto& [name, f] : figures)
                if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                    ratios.push_back(f.ratio);
            if (ratios.empty())
                continue;
            std::sort(ratios.begin(), ratios.end());
            const std::size_t n = ratios.size();
            const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2.0;
            char label[48];
            std::snprintf(label, sizeof label, "median, worst/%d", block);
            std::printf("%-34s %19.2f %10.2f\n", label, median, ratios.back());
        }
        for (const auto& [name, f] : figures) {
            const auto at = name.find("linked/closed-10s");
            if (at == std::string::npos)
                continue;
            std::string open = name;
            open.replace(at, std::string("linked/closed-10s").size(), "linked/open");
            const auto o = figures.find(open);
            if (o != figures.end())
                std::printf("%-34s %30.3f\n", ("closed/open" + name.substr(at + 17)).c_str(), f.ns / o->second.ns);
        }
    }

private:
    struct Figures {
        double ns, floor, ratio;
    };
    std::map<std::string, Figures> figures;
};

void registerAll()
{
    for (const int block : kBlockSizes) {
        for (const bool isFloat : {true, false}) {
            const std::string suffix = std::string(isFloat ? "/float/" : "/double/") + std::to_string(block);
            for (const Case& c : cases()) {
                const Case* cp = &c;
                benchmark::RegisterBenchmark((std::string(c.name) + suffix).c_str(),
                                             [cp, block, isFloat](benchmark::State& s) {
                                                 isFloat ? runCase<float>(s, cp, block) : runCase<double>(s, cp, block);
                                             })
                    ->UseManualTime()
                    ->MinTime(0.2);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
