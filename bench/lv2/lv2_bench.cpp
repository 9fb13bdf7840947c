// The LV2 plug-in against the VST 2.4 plug-in on the same work, timed side
// by side in one process: 10 s of stereo audio at 44.1 kHz with a factory
// program and the transport rolling at 128 BPM, given at every block as
// hosts give it, per block size. Each host is as lean as its format
// allows: buffers that stay in place (connected once), the time written in
// place into one prepared structure or sequence. Both hosts write the
// moving time values of every block inside the timed rounds, as a real host
// pays for them: the LV2 host the position object's frame, bar, barBeat and
// beat, the VST 2.4 host samplePos, ppqPos and barStartPos. The cases:
//
//   lean-position          time:Position with speed, tempo and beat only
//   full-position          the whole object as a DAW sends it every block
//                          (frame, speed, bar, barBeat, beat, beatUnit,
//                          beatsPerBar, beatsPerMinute); the preset's 71
//                          port values unchanged
//   full-position+port     the same with one port changing every block
//                          (the VST 2.4 host sets that parameter instead)
//
// The ratio LV2 / VST 2.4 is printed per case (the goal: at most 1.05).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <lv2/atom/forge.h>
#include <lv2/time/time.h>

#include "bench/support/lean_vst2_host.h"
#include "bench/support/side_by_side.h"
#include "params/parameter_ids.h"
#include "plugin/lv2/lv2_layout.h"
#include "tests/lv2/lv2_test_host.h"
#include "tests/lv2/test_support.h"

using namespace tessarel;
using namespace tessarel::lv2test;

namespace {

constexpr double kRate = 44100.0;
constexpr int64_t kFrames = 441000; // 10 s
constexpr int kProgram = 28;        // "Very Fast": 1/128, the most step changes
constexpr int kBlockSizes[] = {32, 64, 512, 4096};

// Both hosts take their position from here, so that they report the same beats: frame 22050 is
// beat 1.067. The position returns to 0 with each pass over the input.
double beatAt(int64_t frame)
{
    return static_cast<double>(frame) * 128.0 / (60.0 * kRate);
}

// Two values a changing port alternates between (Mix, normalised).
float changingValue(int64_t block)
{
    return (block & 1) != 0 ? 0.9f : 1.0f;
}

struct Audio {
    std::vector<float> in[2], out[2];
    float* inputs[2];
    float* outputs[2];
    explicit Audio(int block)
    {
        const StereoBuffer noise(static_cast<size_t>(block), 1);
        in[0] = noise.left;
        in[1] = noise.right;
        for (int c = 0; c < 2; ++c) {
            out[c].resize(static_cast<size_t>(block));
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
    }
};

// One time:Position event at frame 0, its changing values written in place
// every block, as a lean host does.
class TimeSequence {
public:
    explicit TimeSequence(bool full)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, urids().feature());
        lv2_atom_forge_set_buffer(&forge, bytes, sizeof bytes);
        LV2_Atom_Forge_Frame sequence, object;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, urids().map(LV2_TIME__Position));
        auto key = [&](const char* uri) { lv2_atom_forge_key(&forge, urids().map(uri)); };
        auto body = [&](LV2_Atom_Forge_Ref ref) { return lv2_atom_forge_deref(&forge, ref) + 1; };
        if (full) {
            key(LV2_TIME__frame);
            frame = reinterpret_cast<int64_t*>(body(lv2_atom_forge_long(&forge, 0)));
            key(LV2_TIME__speed);
            lv2_atom_forge_float(&forge, 1.0f);
            key(LV2_TIME__bar);
            bar = reinterpret_cast<int64_t*>(body(lv2_atom_forge_long(&forge, 0)));
            key(LV2_TIME__barBeat);
            barBeat = reinterpret_cast<float*>(body(lv2_atom_forge_float(&forge, 0.0f)));
            key(LV2_TIME__beat);
            beat = reinterpret_cast<double*>(body(lv2_atom_forge_double(&forge, 0.0)));
            key(LV2_TIME__beatUnit);
            lv2_atom_forge_int(&forge, 4);
            key(LV2_TIME__beatsPerBar);
            lv2_atom_forge_float(&forge, 4.0f);
            key(LV2_TIME__beatsPerMinute);
            lv2_atom_forge_float(&forge, 128.0f);
        } else {
            key(LV2_TIME__beatsPerMinute);
            lv2_atom_forge_float(&forge, 128.0f);
            key(LV2_TIME__speed);
            lv2_atom_forge_float(&forge, 1.0f);
            key(LV2_TIME__beat);
            beat = reinterpret_cast<double*>(body(lv2_atom_forge_double(&forge, 0.0)));
        }
        lv2_atom_forge_pop(&forge, &object);
        lv2_atom_forge_pop(&forge, &sequence);
    }

    void set(int64_t at)
    {
        const double b = beatAt(at);
        *beat = b;
        if (frame != nullptr) {
            *frame = at;
            *bar = static_cast<int64_t>(b / 4.0);
            *barBeat = static_cast<float>(b - static_cast<double>(*bar) * 4.0);
        }
    }

    alignas(8) uint8_t bytes[512] = {};

private:
    double* beat = nullptr;
    int64_t* frame = nullptr;
    int64_t* bar = nullptr;
    float* barBeat = nullptr;
};

// The LV2 side: the preset loaded through lilv, every port connected once.
class Lv2Side {
public:
    Lv2Side(int blockFrames, bool fullPosition, bool changingPort)
        : block(blockFrames), changePort(changingPort), audio(blockFrames), time(fullPosition)
    {
        instance.loadPreset(world().presetOf(factoryName(kProgram)));
        LilvInstance* plugin = instance.lilv();
        midi.atom = {sizeof(LV2_Atom_Sequence_Body), urids().map(LV2_ATOM__Sequence)};
        chunk = urids().map(LV2_ATOM__Chunk);
        lilv_instance_connect_port(plugin, lv2::kPortTime, time.bytes);
        lilv_instance_connect_port(plugin, lv2::kPortMidiIn, &midi);
        lilv_instance_connect_port(plugin, lv2::kPortNotify, notify);
        lilv_instance_connect_port(plugin, lv2::kPortInLeft, audio.inputs[0]);
        lilv_instance_connect_port(plugin, lv2::kPortInRight, audio.inputs[1]);
        lilv_instance_connect_port(plugin, lv2::kPortOutLeft, audio.outputs[0]);
        lilv_instance_connect_port(plugin, lv2::kPortOutRight, audio.outputs[1]);
    }

    void round()
    {
        LilvInstance* plugin = instance.lilv();
        int64_t count = 0;
        for (int64_t start = 0; start < kFrames; start += block, ++count) {
            time.set(start);
            if (changePort)
                instance.control(kParamMix) = changingValue(count);
            // The host offers the notify port's space again every block.
            reinterpret_cast<LV2_Atom*>(notify)->size = sizeof notify - sizeof(LV2_Atom);
            reinterpret_cast<LV2_Atom*>(notify)->type = chunk;
            lilv_instance_run(plugin, static_cast<uint32_t>(block));
        }
        benchmark::DoNotOptimize(audio.out[0].data());
    }

private:
    int block;
    bool changePort;
    Audio audio;
    Instance instance{kRate};
    TimeSequence time;
    LV2_Atom_Sequence midi{};
    alignas(8) uint8_t notify[4096] = {};
    LV2_URID chunk = 0;
};

class Vst2Side {
public:
    Vst2Side(int blockFrames, bool changingParameter)
        : block(blockFrames), changeParameter(changingParameter), audio(blockFrames),
          host(TESSAREL_VST2_MODULE, kRate, blockFrames, kProgram)
    {
    }
    bool loaded() const { return host.loaded(); }

    void round()
    {
        int64_t count = 0;
        for (int64_t start = 0; start < kFrames; start += block, ++count) {
            if (changeParameter)
                host.setParameter(kParamMix, changingValue(count));
            // The moving values the LV2 host writes too: the frame, the
            // position and the bar's start.
            const double beat = beatAt(start);
            host.time.samplePos = static_cast<double>(start);
            host.time.barStartPos = static_cast<double>(static_cast<int64_t>(beat / 4.0)) * 4.0;
            host.process(audio.inputs, audio.outputs, block, beat);
        }
        benchmark::DoNotOptimize(audio.out[0].data());
    }

private:
    int block;
    bool changeParameter;
    Audio audio;
    bench::LeanVst2Host host;
};

void compare(benchmark::State& state, int block, bool fullPosition, bool changePort)
{
    Vst2Side vst2(block, changePort);
    if (!vst2.loaded()) {
        state.SkipWithError("cannot load " TESSAREL_VST2_MODULE);
        return;
    }
    Lv2Side lv2(block, fullPosition, changePort);
    bench::timeSideBySide(state, [&] { vst2.round(); }, [&] { lv2.round(); });
}

void registerAll()
{
    struct Variant {
        const char* name;
        bool fullPosition, changePort;
    };
    for (const Variant& v : {Variant{"lean-position", false, false}, Variant{"full-position", true, false},
                             Variant{"full-position+port", true, true}}) {
        for (const int block : kBlockSizes) {
            benchmark::RegisterBenchmark((std::string("lv2/") + v.name + "/" + std::to_string(block)).c_str(),
                                         [v, block](benchmark::State& s) {
                                             compare(s, block, v.fullPosition, v.changePort);
                                         })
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
    const int core = bench::pinToOneCore();
    registerAll();
    bench::RatioReporter reporter("LV2 / VST 2.4 on one core (" + std::to_string(core) +
                                  "), 10 s of audio per round (goal: at most 1.05)");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
