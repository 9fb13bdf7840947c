// Every factory program rendered through Tessarel.clap equals the VST 2.4
// render bit for bit, with the transport at every block start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/clap/sessions.h"

namespace tessarel::testing {
namespace {

constexpr double kRate = 44100.0;

// The key is the program number in decimal, so program 7 is asked for as "7", and the location is
// null because the presets come from the plug-in itself. The plug-in's own answer is returned, for
// the caller to assert.
bool loadPreset(ClapTestHost& host, int program)
{
    const auto* presets = host.extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
    const std::string key = std::to_string(program);
    return presets->fromLocation(host.plugin(), clap::kPresetLocationPlugin, nullptr, key.c_str());
}

TEST(ClapRender, EveryFactoryProgramEqualsTheVstRenderAtSeveralBlockSizes)
{
    // 20000 is not a multiple of 64 or 512, so both of those sessions end in a block of 32 frames,
    // shorter than the size the instances were prepared for; 1000 divides it into 20 full blocks.
    const std::size_t frames = 20000;
    const StereoAudio input = testSignal(frames);
    for (uint32_t blockSize : {64u, 512u, 1000u}) {
        ClapTestHost clap;
        TestHost vst;
        ASSERT_TRUE(clap.loaded()) << clap.failure();
        ASSERT_TRUE(vst.loaded());
        ASSERT_TRUE(clap.activate(kRate, blockSize));
        vst.resume(static_cast<float>(kRate), static_cast<int32_t>(blockSize));
        int gatingPrograms = 0;
        // One instance each, program after program, so the clock and the
        // gain stage carry on from one program to the next in both.
        for (int program = 0; program < 60; ++program) {
            ASSERT_TRUE(loadPreset(clap, program));
            vst.setProgram(program);
            // Tempo and start move with the program, from 1.25 quarters at 126 bpm for program 0
            // to 237.25 quarters at 185 bpm for program 59.
            const Session session = steadySession(frames, blockSize, 1.25 + program * 4.0, 126.0 + program, kRate);
            const StereoAudio rendered = renderClap(clap, session, input);
            const long at = firstDifference(rendered, renderVst(vst, session, input, kRate));
            ASSERT_EQ(at, -1) << "program " << program << ", blocks of " << blockSize << ": first difference at frame "
                              << at;
            // The comparison means something: the programs do gate.
            std::size_t gated = 0;
            // Counts left samples that came out below half the input's level. The comparison is
            // strict, so a zero input sample never counts, and a program needs more than 1000 of
            // the 20000 samples to pass as gating.
            for (std::size_t i = 0; i < frames; ++i)
                gated += std::fabs(rendered.left[i]) < 0.5f * std::fabs(input.left[i]) ? 1 : 0;
            gatingPrograms += gated > frames / 20 ? 1 : 0;
        }
        EXPECT_GE(gatingPrograms, 50);
    }
}

TEST(ClapRender, DoublePrecisionEqualsTheVstDoubleRender)
{
    const uint32_t blockSize = 256;
    const std::size_t frames = 8192;
    ClapTestHost clap;
    TestHost vst;
    ASSERT_TRUE(clap.activate(kRate, blockSize));
    vst.resume(static_cast<float>(kRate), blockSize);
    ASSERT_TRUE(loadPreset(clap, 7));
    vst.setProgram(7);
    const StereoAudio signal = testSignal(frames);
    std::vector<double> inL(signal.left.begin(), signal.left.end()), inR(signal.right.begin(), signal.right.end());
    std::vector<double> clapL(frames), clapR(frames), vstL(frames), vstR(frames);
    // The calls below pass blockSize unshortened, so frames must stay a multiple of it (here 32
    // blocks of 256) or the last call would run past the buffers.
    for (std::size_t at = 0; at < frames; at += blockSize) {
        const double quarters = 2.0 + static_cast<double>(at) * 140.0 / (60.0 * kRate);
        const clap::EventTransport transport = makeTransport(quarters, 140.0, true);
        double* in[2] = {inL.data() + at, inR.data() + at};
        double* c[2] = {clapL.data() + at, clapR.data() + at};
        clap.process(in, c, blockSize, nullptr, &transport);
        // The position is read back from the fixed-point transport event, not taken from quarters,
        // so both renders start from the same rounded value.
        vst.timeInfo.ppqPos = static_cast<double>(transport.songPosBeats) / 2147483648.0;
        vst.timeInfo.tempo = 140.0;
        double* v[2] = {vstL.data() + at, vstR.data() + at};
        vst.processDouble(in, v, blockSize);
    }
    EXPECT_EQ(clapL, vstL);
    EXPECT_EQ(clapR, vstR);
}

} // namespace
} // namespace tessarel::testing
