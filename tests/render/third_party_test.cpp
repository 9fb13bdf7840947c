// The host side against a VST 2.4 plug-in that is not ours: the delay
// compensator of the Debian package lsp-plugins-vst (skipped when it is
// not installed; scripts/setup.sh render-thirdparty installs it). It shows
// that the host follows the interface rather than Tessarel's habits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/render/memory_audio.h"
#include "tests/render/render_support.h"
#include "tools/render/options.h"
#include "tools/render/plugin_host.h"
#include "tools/render/render.h"
#include "tools/render/settings.h"

namespace tessarel::render::testing {
namespace {

const char* const kStereoDelay = "/usr/lib/vst/lsp-plugins/comp-delay-stereo.so";
const char* const kMonoDelay = "/usr/lib/vst/lsp-plugins/comp-delay-mono.so";

// The right channel runs at twice the left's frequency, so swapped or mixed channels show up in a
// comparison. It is a pure function of the frame, so a test can work out the expected sample at
// any index, shifted ones included.
double signal(int64_t frame, int channel)
{
    return 0.4 * std::sin(0.01 * static_cast<double>(frame) * (channel + 1));
}

// Each call builds a new source and sink, but the plug-in instance is the caller's and keeps its
// state between calls. The setup holds plain pointers, so source and sink must live until
// renderStream returns.
MemorySink renderThrough(PluginInstance& plugin, int64_t frames, bool doublePrecision)
{
    FunctionSource source(44100.0, frames, signal);
    MemorySink sink;
    RenderSetup setup;
    setup.source = &source;
    setup.plugin = &plugin;
    setup.sink = &sink;
    setup.doublePrecision = doublePrecision;
    renderStream(setup);
    return sink;
}

// The rate must match the one renderThrough gives its source, 44100.
std::unique_ptr<PluginInstance> load(const char* path)
{
    auto plugin = std::make_unique<PluginInstance>(std::make_shared<PluginLibrary>(path));
    plugin->configure(44100.0, 512);
    return plugin;
}

class ThirdPartyPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both files must be present, as the tests load one or the other; a skip here keeps the
        // test body from running.
        if (!fileExists(kStereoDelay) || !fileExists(kMonoDelay))
            GTEST_SKIP() << "lsp-plugins-vst is not installed (scripts/setup.sh render-thirdparty)";
        // A cross build's tests run under emulation beside the machine's
        // own plug-ins, which are for another processor.
        if (!sameProcessor(kStereoDelay, TESSAREL_PLUGIN_PATH))
            GTEST_SKIP() << "the installed lsp-plugins-vst is for another processor";
    }
};

TEST_F(ThirdPartyPlugin, LoadsAndDescribesItself)
{
    auto plugin = load(kStereoDelay);
    AEffect* fx = plugin->effect();
    EXPECT_NE(fx->uniqueID, fourCharCode("Tsrl"));
    EXPECT_EQ(fx->numInputs, 2);
    EXPECT_EQ(fx->numOutputs, 2);
    EXPECT_FALSE(plugin->effectName().empty());
    EXPECT_GE(findParameter(*plugin, "samp"), 0);
}

TEST_F(ThirdPartyPlugin, PassesAudioThroughAndDelaysItByAParameterSetAsText)
{
    auto plugin = load(kStereoDelay);
    // No parameter has been set yet, so this expects the plug-in's initial state to add no delay,
    // from frame 0 on.
    const MemorySink straight = renderThrough(*plugin, 5000, false);
    for (size_t i = 0; i < straight.left.size(); ++i) {
        ASSERT_NEAR(straight.left[i], signal(static_cast<int64_t>(i), 0), 1e-6) << i;
        ASSERT_NEAR(straight.right[i], signal(static_cast<int64_t>(i), 1), 1e-6) << i;
    }

    Options o;
    o.params = {{"samp", "100"}};
    applySettings(*plugin, o);
    EXPECT_EQ(plugin->parameterDisplay(findParameter(*plugin, "samp")), "100");
    const MemorySink delayed = renderThrough(*plugin, 5000, false);
    // The same instance has already played the first render, so the comparison starts at 1000,
    // well past the 100-frame delay. There the expected value is signal(900, 0), about 0.165;
    // undelayed it would be about -0.218.
    for (size_t i = 1000; i < delayed.left.size(); ++i)
        ASSERT_NEAR(delayed.left[i], signal(static_cast<int64_t>(i) - 100, 0), 1e-6) << i;
}

TEST_F(ThirdPartyPlugin, MonoPluginGetsBothChannelsMixedAndFeedsBothOutputs)
{
    auto plugin = load(kMonoDelay);
    ASSERT_EQ(plugin->effect()->numInputs, 1);
    ASSERT_EQ(plugin->effect()->numOutputs, 1);
    const MemorySink out = renderThrough(*plugin, 3000, false);
    for (size_t i = 0; i < out.left.size(); ++i) {
        // The mix is the average, not the sum: at frame 100 the channels are about 0.337 and
        // 0.364, giving 0.350.
        const double mixed = (signal(static_cast<int64_t>(i), 0) + signal(static_cast<int64_t>(i), 1)) / 2;
        ASSERT_NEAR(out.left[i], mixed, 1e-6) << i;
        // Exact equality, since both sides must carry the same single output.
        ASSERT_EQ(out.left[i], out.right[i]) << i;
    }
}

TEST_F(ThirdPartyPlugin, PresetFileRoundTrip)
{
    ScratchFolder scratch;
    auto a = load(kStereoDelay);
    Options o;
    o.params = {{"samp", "250"}, {"wet", "0.5"}};
    applySettings(*a, o);
    saveProgramFile(*a, scratch.path("delay.fxp"));
    // A second instance, never given the settings directly, so matching values must come from the
    // file.
    auto b = load(kStereoDelay);
    loadProgramFile(*b, scratch.path("delay.fxp"));
    // Every parameter is compared, not just the two set, and as displayed text, so differences too
    // small to be displayed pass.
    for (int32_t i = 0; i < a->numParams(); ++i)
        EXPECT_EQ(b->parameterDisplay(i), a->parameterDisplay(i)) << a->parameterName(i);
}

} // namespace
} // namespace tessarel::render::testing
