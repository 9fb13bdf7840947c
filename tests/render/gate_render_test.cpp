// What the gate must do to audio rendered through the built plug-in by
// the renderer's host. These depend on the gate engine (label "engine").
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "tests/render/memory_audio.h"
#include "tests/render/render_support.h"
#include "tools/render/demo_source.h"
#include "tools/render/options.h"
#include "tools/render/plugin_host.h"
#include "tools/render/render.h"
#include "tools/render/settings.h"

namespace tessarel::render::testing {
namespace {

constexpr double kRate = 44100.0;
constexpr double kFramesPerStep = kRate * 60.0 / 120.0 / 4.0; // a sixteenth at 120 BPM
constexpr int64_t kSettle = 1323;                             // 30 ms of the 100 Hz gain smoothing

struct Render {
    Options options;
    std::function<double(int64_t, int)> signal = [](int64_t, int c) { return c == 0 ? 0.5 : -0.25; };
    int64_t frames = static_cast<int64_t>(kRate * 2);
    bool demo = false;

    MemorySink run() const
    {
        PluginInstance plugin(std::make_shared<PluginLibrary>(pluginPath()));
        plugin.configure(kRate, options.block);
        applySettings(plugin, options);
        std::unique_ptr<AudioSource> source;
        if (demo)
            source = std::make_unique<DemoSource>(1, options.bpm, kRate);
        else
            source = std::make_unique<FunctionSource>(kRate, frames, signal);
        MemorySink sink;
        RenderSetup setup;
        setup.source = source.get();
        setup.plugin = &plugin;
        setup.sink = &sink;
        setup.transport.sampleRate = kRate;
        setup.transport.bpm = options.bpm;
        setup.transport.startBeat = options.startBeat;
        setup.transport.playing = !options.stopped;
        setup.block = options.block;
        setup.doublePrecision = options.doublePrecision;
        renderStream(setup);
        return sink;
    }
};

// Linked 1/16 gate with every step fully open except those in `closed`.
Options openPatternExcept(std::initializer_list<int> closed, const std::string& mix)
{
    Options o;
    o.params = {{"Link", "LINK"}, {"Rate", "1/16"}, {"Shape", "GATE"}, {"Adjust", "1"},
                {"TiedMode", "FILL"}, {"Swing", "0.5"}, {"Mix", mix}};
    for (int s = 1; s <= 32; ++s) {
        const bool off = std::find(closed.begin(), closed.end(), s) != closed.end();
        o.params.push_back({"Gate " + std::to_string(s), off ? "OFF" : "ON"});
        o.params.push_back({"Tied " + std::to_string(s), "OFF"});
    }
    return o;
}

double maxDifference(const std::vector<double>& a, const std::vector<double>& b, size_t from)
{
    double worst = 0.0;
    for (size_t i = from; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

TEST(GateRender, ClosedStepSettlesAtTheDryShareOfMix)
{
    // Step 5 (index 4, an even step) runs over units [4, 5.01) with the
    // neutral swing; step 4 (index 3) over [3.01, 4).
    const auto closedFrom = static_cast<size_t>(4.0 * kFramesPerStep) + kSettle;
    const auto closedTo = static_cast<size_t>(5.01 * kFramesPerStep);
    const auto openFrom = static_cast<size_t>(3.01 * kFramesPerStep) + kSettle;
    const auto openTo = static_cast<size_t>(4.0 * kFramesPerStep);
    for (const auto& [mix, dryShare] : {std::pair{"1", 0.0}, std::pair{"0.5", 0.5}, std::pair{"0", 1.0}}) {
        SCOPED_TRACE(std::string("Mix ") + mix);
        Render r;
        r.options = openPatternExcept({5}, mix);
        const MemorySink out = r.run();
        for (size_t i = closedFrom; i < closedTo; ++i) {
            ASSERT_NEAR(out.left[i], 0.5 * dryShare, 1e-6) << "frame " << i;
            ASSERT_NEAR(out.right[i], -0.25 * dryShare, 1e-6) << "frame " << i;
        }
        for (size_t i = openFrom; i < openTo; ++i)
            ASSERT_NEAR(out.left[i], 0.5, 1e-6) << "frame " << i;
    }
}

TEST(GateRender, LinkedPatternScalesBothChannelsAlike)
{
    // Left 0.5 and right -0.25: linked, right is exactly -half of left on
    // every sample (halving is exact in binary floating point).
    for (const char* program : {"Note Eyes", "Swirly Pan", "Smoothie"}) {
        SCOPED_TRACE(program);
        Render r;
        r.options.program = program;
        r.options.params = {{"Link", "LINK"}};
        const MemorySink out = r.run();
        double moved = 0.0;
        for (size_t i = 0; i < out.left.size(); ++i) {
            ASSERT_EQ(out.right[i], -0.5 * out.left[i]) << "frame " << i;
            moved = std::max(moved, 0.5 - out.left[i]);
        }
        EXPECT_GT(moved, 0.1); // the gate did close somewhere
    }
    // The same check tells stereo operation apart.
    Render stereo;
    stereo.options.program = "Stereo Alternate";
    const MemorySink out = stereo.run();
    double apart = 0.0;
    for (size_t i = 0; i < out.left.size(); ++i)
        apart = std::max(apart, std::fabs(out.right[i] + 0.5 * out.left[i]));
    EXPECT_GT(apart, 0.1);
}

TEST(GateRender, DoubleAndSinglePrecisionAgreeToFloatPrecision)
{
    for (const char* program : {"Tripped Up", "Stereo Alternate", "Swirly Pan", "Smoothie", "Triplet-1"}) {
        SCOPED_TRACE(program);
        Render single;
        single.demo = true;
        single.options.program = program;
        Render wide = single;
        wide.options.doublePrecision = true;
        const MemorySink a = single.run(), b = wide.run();
        ASSERT_EQ(a.left.size(), b.left.size());
        EXPECT_LT(maxDifference(a.left, b.left, 0), 2e-7);
        EXPECT_LT(maxDifference(a.right, b.right, 0), 2e-7);
    }
}

TEST(GateRender, BlockSizeChangesOnlyTheFirstBlocksRamps)
{
    // Mix and Adjust glide from 0 across the first block after switching
    // on; after that block (and the gain smoothing's memory of it) every
    // block size gives the same audio.
    Render reference;
    reference.demo = true;
    reference.options.program = "Smoothie";
    const MemorySink expected = reference.run();
    for (int block : {1, 64, 511, 4096}) {
        SCOPED_TRACE(block);
        Render r = reference;
        r.options.block = block;
        const MemorySink out = r.run();
        const auto from = static_cast<size_t>(std::max(block, 512)) + kSettle * 2;
        EXPECT_LT(maxDifference(expected.left, out.left, from), 1e-6);
        EXPECT_LT(maxDifference(expected.right, out.right, from), 1e-6);
    }
}

TEST(GateRender, SongPositionPlacesThePattern)
{
    // A one-bar pre-roll from beat -4 reaches beat 0 after a bar and then
    // sounds like a render started at beat 0; one started at beat 4 sounds
    // like the second bar of that render.
    Render fromZero;
    fromZero.options.program = "Four IV";
    fromZero.frames = static_cast<int64_t>(kRate * 4);
    const MemorySink zero = fromZero.run();
    const auto bar = static_cast<size_t>(kRate * 2);
    const size_t skip = 512 + 2 * kSettle;

    Render preRoll = fromZero;
    preRoll.options.startBeat = -4.0;
    const MemorySink early = preRoll.run();
    double worst = 0.0;
    for (size_t i = skip; i + bar < early.left.size(); ++i)
        worst = std::max(worst, std::fabs(early.left[i + bar] - zero.left[i]));
    EXPECT_LT(worst, 1e-6);

    Render late = fromZero;
    late.options.startBeat = 4.0;
    const MemorySink second = late.run();
    worst = 0.0;
    for (size_t i = skip; i + bar < zero.left.size(); ++i)
        worst = std::max(worst, std::fabs(second.left[i] - zero.left[i + bar]));
    EXPECT_LT(worst, 1e-6);
}

TEST(GateRender, StoppedTransportKeepsThePatternGoing)
{
    // With the position standing still the gate runs on at the tempo from
    // where it stood, so it sounds like the running transport.
    Render running;
    running.options.program = "Vanilla-1";
    Render stopped = running;
    stopped.options.stopped = true;
    const MemorySink a = running.run(), b = stopped.run();
    EXPECT_LT(maxDifference(a.left, b.left, 0), 1e-4);
    double moved = 0.0;
    for (double v : b.left)
        moved = std::max(moved, 0.5 - v);
    EXPECT_GT(moved, 0.4);
}

} // namespace
} // namespace tessarel::render::testing
