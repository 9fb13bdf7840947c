// The cost of 10 s of stereo audio at 44.1 kHz through each format, with
// the host's time given at every block start as a rolling transport, for
// several block sizes; the LV2 cost is printed as a ratio to the VST 2.4
// cost (the goal: at most 1.05).
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <lv2/atom/forge.h>
#include <lv2/time/time.h>

#include "params/gate_program.h"
#include "plugin/lv2/lv2_layout.h"
#include "tests/lv2/lv2_test_host.h"
#include "tests/lv2/test_support.h"
#include "plugin/vst/aeffect.h"

using namespace tessarel;
using namespace tessarel::lv2test;

namespace {

constexpr double kRate = 44100.0;
constexpr int64_t kFrames = 441000; // 10 s
constexpr int kProgram = 28;        // "Very Fast": 1/128, the most step changes
// Built on the first call and then shared by both render functions, so that the two formats
// process identical samples.
const StereoBuffer& input()
{
    static const StereoBuffer buffer(kFrames, 1);
    return buffer;
}
// Filled by the reporter and read by main, keyed by run name such as "renderLv2/512". The values
// are in the run's own time unit, milliseconds for both formats, which cancels out in the ratio.
std::map<std::string, double> secondsPerRun;

// Both hosts take their position from here, so that they report the same beats: frame 22050 is
// beat 1.067. The position returns to 0 with each pass over the input.
double beatAt(int64_t frame)
{
    return static_cast<double>(frame) * 128.0 / (60.0 * kRate);
}

// A lean host: one time:Position event at frame 0 of every block, its beat
// written in place, so that the host's own work stays as small as a VST 2.4
// host's time answer.
struct TimeSequence {
    // Atoms must start on a 64-bit boundary, hence the alignment.
    alignas(8) uint8_t bytes[256] = {};
    // Points into bytes, so a copy of this structure would still write to the beat of the
    // original.
    double* beat = nullptr;
    TimeSequence()
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, urids().feature());
        lv2_atom_forge_set_buffer(&forge, bytes, sizeof bytes);
        LV2_Atom_Forge_Frame sequence, object;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        lv2_atom_forge_frame_time(&forge, 0);
        lv2_atom_forge_object(&forge, &object, 0, urids().map(LV2_TIME__Position));
        lv2_atom_forge_key(&forge, urids().map(LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float(&forge, 128.0f);
        lv2_atom_forge_key(&forge, urids().map(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, 1.0f);
        lv2_atom_forge_key(&forge, urids().map(LV2_TIME__beat));
        // The forge hands back a reference to the atom it has just written. Turning it into a
        // pointer once lets the render loop change the beat without forging the event again.
        auto ref = lv2_atom_forge_double(&forge, 0.0);
        beat = &reinterpret_cast<LV2_Atom_Double*>(lv2_atom_forge_deref(&forge, ref))->body;
        // The forge keeps open containers as a stack, so the object is closed before the sequence
        // that holds it.
        lv2_atom_forge_pop(&forge, &object);
        lv2_atom_forge_pop(&forge, &sequence);
    }
};

void renderLv2(benchmark::State& state)
{
    const auto block = static_cast<uint32_t>(state.range(0));
    Instance instance(kRate);
    // The preset is looked up by the factory name of the program that renderVst2 selects by
    // number.
    instance.loadPreset(world().presetOf(factoryName(kProgram)));
    LilvInstance* plugin = instance.lilv();
    TimeSequence time;
    alignas(8) uint8_t midi[64] = {};
    auto* midiSequence = reinterpret_cast<LV2_Atom_Sequence*>(midi);
    // A sequence with a body header and no events: the MIDI input stays connected but silent.
    midiSequence->atom = {sizeof(LV2_Atom_Sequence_Body), urids().map(LV2_ATOM__Sequence)};
    alignas(8) uint8_t notify[4096] = {};
    auto* notifySequence = reinterpret_cast<LV2_Atom_Sequence*>(notify);
    // These three buffers stay where they are, so they are connected once; the audio ports move
    // with each block and are connected in the loop.
    lilv_instance_connect_port(plugin, lv2::kPortTime, time.bytes);
    lilv_instance_connect_port(plugin, lv2::kPortMidiIn, midi);
    lilv_instance_connect_port(plugin, lv2::kPortNotify, notify);
    const LV2_URID chunk = urids().map(LV2_ATOM__Chunk);
    StereoBuffer output(kFrames);
    for (auto _ : state) {
        for (int64_t start = 0; start < kFrames; start += block) {
            // The last block is usually short: with 64 frames, 6890 full blocks cover 440960
            // frames and 40 remain.
            const auto frames = static_cast<uint32_t>(std::min<int64_t>(block, kFrames - start));
            *time.beat = beatAt(start);
            // An output atom port must state its free space before each run, here 4096 - 8 = 4088
            // bytes of type Chunk. The plugin may overwrite this header with its own sequence, so
            // it has to be restored every time.
            notifySequence->atom = {sizeof notify - sizeof(LV2_Atom), chunk};
            lilv_instance_connect_port(plugin, lv2::kPortInLeft, const_cast<float*>(input().left.data()) + start);
            lilv_instance_connect_port(plugin, lv2::kPortInRight, const_cast<float*>(input().right.data()) + start);
            lilv_instance_connect_port(plugin, lv2::kPortOutLeft, output.left.data() + start);
            lilv_instance_connect_port(plugin, lv2::kPortOutRight, output.right.data() + start);
            lilv_instance_run(plugin, frames);
        }
        benchmark::DoNotOptimize(output.left.data());
    }
}

// A lean VST 2.4 host: the module loaded as hosts load it, a callback that
// answers the time request from one structure and does nothing else.
VstTimeInfo vst2Time{};

// The time request is answered with the address of vst2Time, so a position written there before
// processReplacing is what the plugin reads, with nothing copied.
intptr_t VSTCALLBACK leanHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    switch (opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterGetTime: return reinterpret_cast<intptr_t>(&vst2Time);
    case audioMasterGetSampleRate: return static_cast<intptr_t>(kRate);
    default: return 0;
    }
}

void renderVst2(benchmark::State& state)
{
    const auto block = static_cast<int32_t>(state.range(0));
    // RTLD_NOW resolves the module's symbols while loading, which keeps lazy binding out of the
    // timed loop.
    void* module = dlopen(TESSAREL_VST2_MODULE, RTLD_NOW | RTLD_LOCAL);
    auto entry = module != nullptr ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(module, "VSTPluginMain"))
                                   : nullptr;
    AEffect* effect = entry != nullptr ? entry(leanHost) : nullptr;
    // A module that does not load, a missing entry point and an entry that returns null all end up
    // here, before anything is timed.
    if (effect == nullptr) {
        state.SkipWithError("cannot load " TESSAREL_VST2_MODULE);
        return;
    }
    // Sample rate and block size are set while the effect is still off; effMainsChanged with value
    // 1 then switches it on.
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    effect->dispatcher(effect, effSetBlockSize, 0, block, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    effect->dispatcher(effect, effSetProgram, 0, kProgram, nullptr, 0.0f);
    vst2Time.sampleRate = kRate;
    vst2Time.tempo = 128.0;
    StereoBuffer output(kFrames);
    for (auto _ : state) {
        for (int64_t start = 0; start < kFrames; start += block) {
            const auto frames = static_cast<int32_t>(std::min<int64_t>(block, kFrames - start));
            // Must be written before processReplacing, during which the plugin can ask for the
            // time.
            vst2Time.ppqPos = beatAt(start);
            float* in[2] = {const_cast<float*>(input().left.data()) + start,
                            const_cast<float*>(input().right.data()) + start};
            float* out[2] = {output.left.data() + start, output.right.data() + start};
            effect->processReplacing(effect, in, out, frames);
        }
        benchmark::DoNotOptimize(output.left.data());
    }
    // The order matters: the effect is switched off, then closed, and only then is the module that
    // holds its code unloaded.
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    dlclose(module);
}

// Prints the usual table and also stores each run's time for main. The run name has no aggregate
// suffix, so with repetitions the single runs and the median share one key; the median is reported
// last and replaces them.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The median when repeated, else the single run.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : true)
                secondsPerRun[run.run_name.str()] = run.GetAdjustedRealTime();
    }
};

} // namespace

// The argument is the block size and becomes part of the run name, "renderVst2/64" for example.
// The list in main has to name the same sizes, or their ratios are not printed.
BENCHMARK(renderVst2)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(renderLv2)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nLV2 / VST 2.4, 10 s of audio (goal: at most 1.05)\n");
    for (const char* block : {"64", "512", "4096"}) {
        const auto vst2 = secondsPerRun.find(std::string("renderVst2/") + block);
        const auto lv2 = secondsPerRun.find(std::string("renderLv2/") + block);
        // A size is left out when either format has no result, as after a command-line filter, or
        // when the VST time is zero and cannot be a divisor.
        if (vst2 != secondsPerRun.end() && lv2 != secondsPerRun.end() && vst2->second > 0.0)
            std::printf("  block %5s: %.3f\n", block, lv2->second / vst2->second);
    }
    benchmark::Shutdown();
    return 0;
}
