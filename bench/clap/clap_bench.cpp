// One second of stereo audio at 44.1 kHz in blocks of 128 and 512 frames,
// with the host's time at every block start, and with or without one
// automation change in the middle of each block (which splits the CLAP
// block in two; the VST 2.4 host splits its block there too, as the
// equivalent host would), through each build's entry points on the calling
// thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "params/parameter_ids.h"
#include "tests/clap/clap_test_host.h"
#include "tests/support/test_host.h"

namespace {

using tessarel::testing::ClapTestHost;
using tessarel::testing::EventList;
using tessarel::testing::TestHost;

constexpr double kRate = 44100.0;
// Not a multiple of either block size, yet both render the same amount: 344 blocks of 128 and 86
// blocks of 512 are each 44032 frames, and the last 68 frames are left out.
constexpr int kFrames = 44100;

struct Audio {
    std::vector<float> in[2], out[2];
    Audio()
    {
        for (int c = 0; c < 2; ++c) {
            in[c].resize(kFrames);
            out[c].resize(kFrames);
            // The second channel runs 100 samples ahead, which is one radian of this sine, so that
            // left and right differ.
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
                // The product is formed before the division: with a block of 128 the second piece
                // begins 1 * 128 / 2 = 64 frames in, while piece / pieces alone would give 0.
                const int begin = at + piece * block / pieces;
                // Quarter notes since frame 0, set anew for each piece because each piece is a
                // process call of its own: frame 22050 gives 22050 * 128 / 2646000 = 1.067.
                host.timeInfo.ppqPos = begin * 128.0 / (60.0 * kRate);
                // The Mix alternates between 0.5 and 0.9 from block to block. Both block sizes
                // give an even number of blocks per pass, so a pass ends on 0.9 and the next
                // begins on 0.5, and no change repeats the value set before it.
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

void clapRender(benchmark::State& state)
{
    const uint32_t block = static_cast<uint32_t>(state.range(0));
    const bool automate = state.range(1) != 0;
    ClapTestHost::Options options;
    options.threadCheck = false; // processing on this thread, as the VST side does
    ClapTestHost host(options);
    const clap::Plugin* plugin = host.plugin();
    plugin->activate(plugin, kRate, 1, block);
    plugin->startProcessing(plugin);
    const auto* presets = host.extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
    // The load key carries the same number that vstRender gives to setProgram.
    presets->fromLocation(plugin, clap::kPresetLocationPlugin, nullptr, "11");
    Audio audio;
    EventList events;
    // Accepts each output event and drops it, so the plugin is never told that the queue is full.
    clap::OutputEvents output{nullptr, [](const clap::OutputEvents*, const clap::EventHeader*) { return true; }};
    clap::AudioBuffer inBuffer{}, outBuffer{};
    inBuffer.channelCount = outBuffer.channelCount = 2;
    for (auto _ : state) {
        for (uint32_t at = 0; at + block <= kFrames; at += block) {
            const clap::EventTransport transport =
                tessarel::testing::makeTransport(at * 128.0 / (60.0 * kRate), 128.0, true);
            // Without this the list would keep growing, and earlier changes would be sent again
            // with each block.
            events.clear();
            // The event time counts from the start of the block, so it is 64 for a block of 128.
            // The change travels inside a single process call, where vstRender makes two.
            if (automate)
                events.paramValue(block / 2, tessarel::kParamMix, 0.5 + 0.4 * ((at / block) % 2));
            float* in[2] = {audio.in[0].data() + at, audio.in[1].data() + at};
            float* out[2] = {audio.out[0].data() + at, audio.out[1].data() + at};
            inBuffer.data32 = in;
            outBuffer.data32 = out;
            clap::Process process{};
            process.framesCount = block;
            process.transport = &transport;
            process.audioInputs = &inBuffer;
            process.audioOutputs = &outBuffer;
            process.audioInputsCount = process.audioOutputsCount = 1;
            process.inEvents = events.list();
            process.outEvents = &output;
            plugin->process(plugin, &process);
        }
        benchmark::DoNotOptimize(audio.out[0].data());
    }
    plugin->stopProcessing(plugin);
    plugin->deactivate(plugin);
}

BENCHMARK(vstRender)->ArgsProduct({{128, 512}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(clapRender)->ArgsProduct({{128, 512}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
