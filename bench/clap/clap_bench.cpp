// The CLAP plug-in against the VST 2.4 plug-in on the same work, timed side
// by side in one process: 10 s of stereo audio at 44.1 kHz with a factory
// program and the transport rolling at 128 BPM, per block size. The CLAP
// host does what a lean host does every block: it fills the block's
// transport event (position in beats and seconds, tempo, bar, time
// signature) and the process structure, and passes an event list and an
// output queue; the VST 2.4 host fills its time structure with the same
// (position in quarters and samples, bar start, tempo, time signature) for
// every call and answers the time request from it. Both hosts' work is
// inside the timed rounds, as a real host pays it. The cases:
//
//   transport              a transport event every block, no other events
//   transport+automation   and one Mix change in the middle of every block
//                          (the VST 2.4 host splits its block there and
//                          sets the parameter, as the equivalent host would)
//
// The ratio CLAP / VST 2.4 is printed per case (the goal: at most 1.05).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/support/lean_vst2_host.h"
#include "bench/support/side_by_side.h"
#include "params/parameter_ids.h"
#include "tests/clap/clap_test_host.h"

namespace {

using tessarel::testing::ClapTestHost;

constexpr double kRate = 44100.0;
constexpr int64_t kFrames = 441000; // 10 s
constexpr int kProgram = 28;        // "Very Fast": 1/128, the most step changes
constexpr int kBlockSizes[] = {32, 64, 512, 4096};

double beatAt(int64_t frame)
{
    return static_cast<double>(frame) * 128.0 / (60.0 * kRate);
}

// The Mix value set in the middle of block `count`.
float mixAt(int64_t count)
{
    return 0.5f + 0.4f * static_cast<float>(count % 2);
}

struct Audio {
    std::vector<float> in[2], out[2];
    float* inputs[2];
    float* outputs[2];
    explicit Audio(int block)
    {
        for (int c = 0; c < 2; ++c) {
            in[c].resize(static_cast<size_t>(block));
            out[c].resize(static_cast<size_t>(block));
            for (int i = 0; i < block; ++i)
                in[c][static_cast<size_t>(i)] = std::sin(0.01f * static_cast<float>(i + 100 * c));
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
    }
};

// An input event list of at most one parameter change, as a lean host keeps it.
struct OneEventList {
    clap::EventParamValue change{};
    uint32_t count = 0;
    clap::InputEvents list{this,
                           [](const clap::InputEvents* l) { return static_cast<const OneEventList*>(l->ctx)->count; },
                           [](const clap::InputEvents* l, uint32_t index) -> const clap::EventHeader* {
                               const auto* self = static_cast<const OneEventList*>(l->ctx);
                               return index < self->count ? &self->change.header : nullptr;
                           }};
    OneEventList()
    {
        change.header = {sizeof change, 0, clap::kCoreEventSpaceId, clap::kEventParamValue, 0};
        change.paramId = tessarel::kParamMix;
        change.noteId = -1;
        change.portIndex = -1;
        change.channel = -1;
        change.key = -1;
    }
};

class ClapSide {
public:
    ClapSide(int blockFrames, bool automating) : block(blockFrames), automate(automating), audio(blockFrames)
    {
        ClapTestHost::Options options;
        options.threadCheck = false; // processing on this thread, as the VST 2.4 side does
        host = std::make_unique<ClapTestHost>(options);
        plugin = host->plugin();
        if (plugin == nullptr)
            return;
        plugin->activate(plugin, kRate, 1, static_cast<uint32_t>(block));
        plugin->startProcessing(plugin);
        const auto* presets = host->extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
        presets->fromLocation(plugin, clap::kPresetLocationPlugin, nullptr, std::to_string(kProgram).c_str());
        inBuffer.channelCount = outBuffer.channelCount = 2;
        inBuffer.data32 = audio.inputs;
        outBuffer.data32 = audio.outputs;
        transport.header = {sizeof transport, 0, clap::kCoreEventSpaceId, clap::kEventTransport, 0};
        transport.flags = clap::kTransportHasTempo | clap::kTransportHasBeatsTimeline |
                          clap::kTransportHasSecondsTimeline | clap::kTransportHasTimeSignature |
                          clap::kTransportIsPlaying;
        transport.tempo = 128.0;
        transport.tsigNum = 4;
        transport.tsigDenom = 4;
    }
    ~ClapSide()
    {
        if (plugin != nullptr) {
            plugin->stopProcessing(plugin);
            plugin->deactivate(plugin);
        }
    }
    bool loaded() const { return plugin != nullptr; }

    void round()
    {
        int64_t count = 0;
        for (int64_t start = 0; start < kFrames; start += block, ++count) {
            // Fixed-point times as a host keeps them, truncated.
            const double beats = beatAt(start);
            const double bar = std::floor(beats / 4.0);
            transport.songPosBeats = static_cast<clap::BeatTime>(beats * clap::kBeatTimeFactor);
            transport.songPosSeconds =
                static_cast<clap::SecTime>(static_cast<double>(start) / kRate * clap::kSecTimeFactor);
            transport.barStart = static_cast<clap::BeatTime>(bar * 4.0 * clap::kBeatTimeFactor);
            transport.barNumber = static_cast<int32_t>(bar);
            events.count = automate ? 1 : 0;
            events.change.header.time = static_cast<uint32_t>(block / 2);
            events.change.value = mixAt(count);
            clap::Process process{};
            process.steadyTime = start;
            process.framesCount = static_cast<uint32_t>(block);
            process.transport = &transport;
            process.audioInputs = &inBuffer;
            process.audioOutputs = &outBuffer;
            process.audioInputsCount = process.audioOutputsCount = 1;
            process.inEvents = &events.list;
            process.outEvents = &output;
            plugin->process(plugin, &process);
        }
        benchmark::DoNotOptimize(audio.out[0].data());
    }

private:
    int block;
    bool automate;
    Audio audio;
    std::unique_ptr<ClapTestHost> host;
    const clap::Plugin* plugin = nullptr;
    clap::AudioBuffer inBuffer{}, outBuffer{};
    clap::EventTransport transport{};
    OneEventList events;
    clap::OutputEvents output{nullptr, [](const clap::OutputEvents*, const clap::EventHeader*) { return true; }};
};

class Vst2Side {
public:
    Vst2Side(int blockFrames, bool automating)
        : block(blockFrames), automate(automating), audio(blockFrames),
          host(TESSAREL_VST2_MODULE, kRate, blockFrames, kProgram)
    {
        host.time.flags |= kVstBarsValid;
    }
    bool loaded() const { return host.loaded(); }

    void round()
    {
        int64_t count = 0;
        const int half = block / 2;
        for (int64_t start = 0; start < kFrames; start += block, ++count) {
            if (!automate) {
                processAt(start, audio.inputs, audio.outputs, block);
                continue;
            }
            processAt(start, audio.inputs, audio.outputs, half);
            host.setParameter(tessarel::kParamMix, mixAt(count));
            float* in[2] = {audio.inputs[0] + half, audio.inputs[1] + half};
            float* out[2] = {audio.outputs[0] + half, audio.outputs[1] + half};
            processAt(start + half, in, out, block - half);
        }
        benchmark::DoNotOptimize(audio.out[0].data());
    }

private:
    // The call's time as a host fills it, the same as the CLAP host gives
    // (position in quarters and in samples, the bar's start), then the call.
    void processAt(int64_t frame, float** in, float** out, int frames)
    {
        const double beats = beatAt(frame);
        host.time.samplePos = static_cast<double>(frame);
        host.time.barStartPos = std::floor(beats / 4.0) * 4.0;
        host.process(in, out, frames, beats);
    }

    int block;
    bool automate;
    Audio audio;
    tessarel::bench::LeanVst2Host host;
};

void compare(benchmark::State& state, int block, bool automate)
{
    Vst2Side vst2(block, automate);
    ClapSide clap(block, automate);
    if (!vst2.loaded() || !clap.loaded()) {
        state.SkipWithError("cannot load the plug-ins");
        return;
    }
    tessarel::bench::timeSideBySide(state, [&] { vst2.round(); }, [&] { clap.round(); });
}

void registerAll()
{
    for (const bool automate : {false, true}) {
        for (const int block : kBlockSizes) {
            const std::string name =
                std::string("clap/") + (automate ? "transport+automation/" : "transport/") + std::to_string(block);
            benchmark::RegisterBenchmark(name.c_str(), [block, automate](benchmark::State& s) { compare(s, block, automate); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const int core = tessarel::bench::pinToOneCore();
    registerAll();
    tessarel::bench::RatioReporter reporter("CLAP / VST 2.4 on one core (" + std::to_string(core) +
                                            "), 10 s of audio per round (goal: at most 1.05)");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
