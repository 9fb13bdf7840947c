// One second of stereo audio at 44.1 kHz in blocks of 64 and 512 frames,
// with the host's time at every block start, and with or without one
// automation point in the middle of each block (which splits the VST3
// block in two; the VST 2.4 host splits its block there too, as the
// equivalent host would), through each build's entry points on the calling
// thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "params/parameter_ids.h"
#include "tests/support/test_host.h"
#include "tests/vst3/vst3_test_host.h"

namespace {

using tessarel::testing::ParamChanges;
using tessarel::testing::TestHost;
using tessarel::testing::Vst3TestHost;

constexpr double kRate = 44100.0;
constexpr int kFrames = 44100;

struct Audio {
    std::vector<float> in[2], out[2];
    Audio()
    {
        for (int c = 0; c < 2; ++c) {
            in[c].resize(kFrames);
            out[c].resize(kFrames);
            for (int i = 0; i < kFrames; ++i)
                in[c][i] = std::sin(0.01f * static_cast<float>(i + 100 * c));
        }
    }
};

void vstRender(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const bool automate = state.range(1) != 0;
    TestHost host;
    host.resume(static_cast<float>(kRate), block);
    host.setProgram(11);
    Audio audio;
    for (auto _ : state) {
        for (int at = 0; at + block <= kFrames; at += block) {
            host.timeInfo.tempo = 128.0;
            const int pieces = automate ? 2 : 1;
            for (int piece = 0; piece < pieces; ++piece) {
                const int begin = at + piece * block / pieces;
                host.timeInfo.ppqPos = begin * 128.0 / (60.0 * kRate);
                if (piece == 1)
                    host.setParameter(tessarel::kParamMix, 0.5f + 0.4f * static_cast<float>((at / block) % 2));
                float* in[2] = {audio.in[0].data() + begin, audio.in[1].data() + begin};
                float* out[2] = {audio.out[0].data() + begin, audio.out[1].data() + begin};
                host.process(in, out, block / pieces);
            }
        }
        benchmark::DoNotOptimize(audio.out[0].data());
    }
}

void vst3Render(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const bool automate = state.range(1) != 0;
    Vst3TestHost host;
    host.controller->setParamNormalized(0x10001, 11 / 59.0);
    host.activate(kRate, block);
    Audio audio;
    // The host's change lists are made once and refilled, as hosts keep them.
    ParamChanges changes;
    changes.add(tessarel::kParamMix, block / 2, 0.5);
    for (auto _ : state) {
        for (int at = 0; at < kFrames && at + block <= kFrames; at += block) {
            tessarel::vst3::ProcessContext context =
                tessarel::testing::playingContext(at * 128.0 / (60.0 * kRate), 128.0, kRate);
            changes.queues[0]->points[0].second = 0.5 + 0.4 * ((at / block) % 2);
            float* in[2] = {audio.in[0].data() + at, audio.in[1].data() + at};
            float* out[2] = {audio.out[0].data() + at, audio.out[1].data() + at};
            host.process(in, out, block, automate ? &changes : nullptr, &context);
        }
        benchmark::DoNotOptimize(audio.out[0].data());
    }
}

BENCHMARK(vstRender)->ArgsProduct({{64, 512}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(vst3Render)->ArgsProduct({{64, 512}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
