// The plot's inner parts: the streaming recorder keeps a bounded number of
// columns whatever the length, and the step layout read from parameters.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/render/render_support.h"
#include "tools/render/options.h"
#include "tools/render/plot.h"
#include "tools/render/plugin_host.h"
#include "tools/render/settings.h"
#include "tools/render/step_grid.h"

namespace tessarel::render::testing {
namespace {

// Hands over the signal in blocks of at most 4096 frames, with the same block for each of the six
// channel pointers. value gets the frame number counted from the start of the signal, not of the
// block. With 0 frames, add() is not called.
void feed(PlotRecorder& recorder, int64_t frames, const std::function<float(int64_t)>& value)
{
    std::vector<float> block(4096);
    for (int64_t done = 0; done < frames;) {
        const int n = static_cast<int>(std::min<int64_t>(4096, frames - done));
        for (int i = 0; i < n; ++i)
            block[static_cast<size_t>(i)] = value(done + i);
        recorder.add(block.data(), block.data(), block.data(), block.data(), block.data(), block.data(), n);
        done += n;
    }
}

TEST(PlotRecorder, KeepsABoundedNumberOfColumnsAndEveryPeak)
{
    constexpr int64_t kFrames = 3'000'000;
    const auto value = [](int64_t i) { return i == 1'234'567 ? 0.9f : (i == 2'500'001 ? -0.8f : 0.1f); };
    for (int64_t announced : {kFrames, int64_t{-1}, int64_t{1000}}) { // known, unknown, too short
        SCOPED_TRACE(announced);
        PlotRecorder recorder(announced, 500);
        feed(recorder, kFrames, value);
        EXPECT_EQ(recorder.frames(), kFrames);
        // The bound is twice the 500 columns asked for, and holds even when 3,000,000 frames
        // arrive after 1000 were announced.
        EXPECT_LE(recorder.columns().size(), 1000u);
        const PlotColumn all = recorder.range(0, kFrames);
        EXPECT_EQ(all.inMax[0], 0.9f);
        EXPECT_EQ(all.outMin[1], -0.8f);
        // A range of one frame must still find the peak, although with at most 1000 columns for
        // 3,000,000 frames a column covers 3000 frames or more on average.
        const PlotColumn around = recorder.range(1'234'567, 1'234'568);
        EXPECT_EQ(around.inMax[0], 0.9f);
        // Ends 234,567 frames before the first peak, which leaves room for a range widened to
        // whole columns.
        const PlotColumn early = recorder.range(0, 1'000'000);
        EXPECT_EQ(early.inMax[0], 0.1f);
        // The two peaks shift the mean by only (0.8 - 0.9) / 3,000,000, about -3e-8, well inside
        // the tolerance.
        EXPECT_NEAR(all.gainSum[0] / static_cast<double>(all.frames), 0.1, 1e-6);
    }
}

TEST(PlotRecorder, WritesAPictureEvenOfNothing)
{
    ScratchFolder scratch;
    for (int64_t frames : {int64_t{0}, int64_t{7}, int64_t{200'000}}) {
        PlotRecorder recorder(frames, plotColumns());
        feed(recorder, frames, [](int64_t i) { return static_cast<float>(i % 100) / 100.0f; });
        PlotLabels labels;
        labels.title = "test";
        labels.grid.known = true;
        writePlot(scratch.path("p.png"), recorder, labels);
        std::ifstream png(scratch.path("p.png"), std::ios::binary);
        // Enough for the 8-byte PNG signature, the length and type of the first chunk, and the
        // width (bytes 16 to 19, high byte first) and height.
        unsigned char head[24] = {};
        png.read(reinterpret_cast<char*>(head), sizeof head);
        EXPECT_EQ(head[1], 'P');
        EXPECT_EQ((head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19], 1600); // IHDR width
    }
    EXPECT_EQ(scratch.entries(), std::vector<std::string>{"p.png"});
}

TEST(StepGrid, RateTextsAndSwing)
{
    // A triplet rate has 3/2 as many steps as the plain one: 1/8 gives 2 to a quarter, 1/8T gives
    // 3. Texts that are no rate give 0.
    const std::pair<const char*, double> rates[] = {
        {"1/2T", 0.75}, {"1/4", 1.0}, {"1/8T", 3.0}, {"1/16", 4.0}, {"1/32T", 12.0}, {"1/128", 32.0},
        {"BYPASS", 0.0}, {"1/", 0.0}, {"1/8X", 0.0},
    };
    for (const auto& [text, steps] : rates)
        EXPECT_EQ(stepsPerQuarterOf(text), steps) << text;
    // The even step's length as the engine computes it, to the bit.
    EXPECT_EQ(swingSplitOf(0.0f), 0.030000000000000027);
    // The distance from 1.01 grows with the square of the swing's distance from 0.5: 0.25 away
    // moves it by 0.245, 0.5 away by 0.98, down or up.
    EXPECT_EQ(swingSplitOf(0.25f), 0.765);
    EXPECT_EQ(swingSplitOf(0.5f), 1.01);
    EXPECT_EQ(swingSplitOf(0.75f), 1.255);
    EXPECT_EQ(swingSplitOf(1.0f), 1.99);
}

TEST(StepGrid, ReadFromWhatThePluginReports)
{
    PluginInstance plugin(std::make_shared<PluginLibrary>(pluginPath()));
    Options o;
    o.program = "Stereo Alternate"; // 1/16, stereo, gates 0xF0F00F0F
    o.params = {{"Swing", "0.75"}, {"Gate R2", "ON"}};
    applySettings(plugin, o);
    const StepGrid grid = readStepGrid(plugin);
    EXPECT_TRUE(grid.known);
    EXPECT_FALSE(grid.linked);
    EXPECT_EQ(grid.stepsPerQuarter, 4.0);
    EXPECT_EQ(grid.swingSplit, 1.255);
    // Gate R2 turns on bit 17 (0x20000), which makes 0xF0F2 of the program's upper half 0xF0F0:
    // the right channel's gates lie in the upper 16 bits, R1 in bit 16.
    EXPECT_EQ(grid.gates, 0xF0F20F0Fu);
    EXPECT_EQ(grid.rate, "1/16");
    EXPECT_EQ(grid.link, "STEREO");

    // BYPASS has no step length, so there is no layout to report.
    o.params = {{"Rate", "BYPASS"}};
    applySettings(plugin, o);
    EXPECT_FALSE(readStepGrid(plugin).known);
}

} // namespace
} // namespace tessarel::render::testing
