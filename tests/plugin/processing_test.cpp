// Processing as hosts drive it: one time request per block, the answers real
// hosts give (or fail to give), both processing functions, in-place buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/test_host.h"

using tessarel::testing::TestHost;

namespace {

enum : int { kMix = 0, kRate = 1, kSwing = 2, kShape = 3, kAdjust = 4, kLink = 5, kTiedMode = 6 };

template <typename T>
struct Stereo {
    std::vector<T> left, right;
    T* ch[2];
    explicit Stereo(int n, T value = T(1)) : left(n, value), right(n, value), ch{left.data(), right.data()} {}
};

struct Processing : ::testing::Test {
    TestHost host;

    // Every step gated, GATE with Adjust 0.5, 1/16, linked, fully wet.
    void halfOpenSixteenths()
    {
        host.setParameter(kMix, 1.0f);
        host.setParameter(kRate, 0.5f);
        host.setParameter(kSwing, 0.5f);
        host.setParameter(kShape, 0.0f);
        host.setParameter(kAdjust, 0.5f);
        host.setParameter(kLink, 1.0f);
        host.setParameter(kTiedMode, 0.0f);
        for (int s = 0; s < 32; ++s) {
            host.setParameter(7 + s, 1.0f);
            host.setParameter(39 + s, 0.0f);
        }
    }
    // Renders `seconds` of a constant input in blocks and answers the output.
    std::vector<float> render(double seconds, int block, float rate = 44100.0f)
    {
        const int total = static_cast<int>(seconds * rate);
        std::vector<float> out;
        for (int done = 0; done < total; done += block) {
            Stereo<float> b(block);
            host.process(b.ch, b.ch, block);
            out.insert(out.end(), b.left.begin(), b.left.end());
        }
        return out;
    }
    // With neutral swing the two steps of a pair differ (1.01 and 0.99
    // units); every second opening is one pair length later.
    static void expectPairsEvery(const std::vector<int>& at, double pairLength)
    {
        ASSERT_GE(at.size(), 5u);
        for (std::size_t k = 3; k < at.size(); ++k)
            EXPECT_NEAR(at[k] - at[k - 2], pairLength, 1.0) << k;
    }
    // Samples at which the gate opens (output crosses 0.5 upwards).
    static std::vector<int> openings(const std::vector<float>& y)
    {
        std::vector<int> at;
        for (std::size_t i = 1; i < y.size(); ++i)
            if (y[i - 1] < 0.5f && y[i] >= 0.5f)
                at.push_back(static_cast<int>(i));
        return at;
    }
};

} // namespace

TEST_F(Processing, AsksForTimeOncePerBlockAndForMidiOnResume)
{
    host.resume(44100.0f, 64);
    const auto midi = host.callsOf(audioMasterWantMidi);
    ASSERT_EQ(midi.size(), 1u);
    EXPECT_EQ(midi[0].value, 1);
    host.clearCalls();
    Stereo<float> f(64);
    Stereo<double> d(64);
    host.process(f.ch, f.ch, 64);
    host.process(f.ch, f.ch, 0);
    host.processDouble(d.ch, d.ch, 64);
    const auto time = host.callsOf(audioMasterGetTime);
    ASSERT_EQ(time.size(), 3u);
    for (const auto& call : time)
        EXPECT_EQ(call.value, 0x600);
}

TEST_F(Processing, BothFunctionsAgreeAndInPlaceEqualsSeparateBuffers)
{
    halfOpenSixteenths();
    TestHost other;
    for (TestHost* h : {&host, &other}) {
        for (int s = 0; s < 71; ++s)
            h->setParameter(s, host.getParameter(s));
        h->resume(48000.0f, 256);
        h->timeInfo.tempo = 133.0;
        h->timeInfo.ppqPos = 3.3;
    }
    for (int block = 0; block < 40; ++block) {
        Stereo<float> in(256), out(256, 9.0f);
        for (int i = 0; i < 256; ++i) {
            in.left[i] = std::sin(0.01f * (block * 256 + i));
            in.right[i] = std::cos(0.013f * (block * 256 + i));
        }
        Stereo<double> inPlace(256);
        for (int i = 0; i < 256; ++i) {
            inPlace.left[i] = in.left[i];
            inPlace.right[i] = in.right[i];
        }
        host.process(in.ch, out.ch, 256);
        other.processDouble(inPlace.ch, inPlace.ch, 256);
        for (int i = 0; i < 256; ++i) {
            ASSERT_NEAR(out.left[i], inPlace.left[i], 1e-6) << block << " " << i;
            ASSERT_NEAR(out.right[i], inPlace.right[i], 1e-6) << block << " " << i;
        }
        for (TestHost* h : {&host, &other})
            h->timeInfo.ppqPos += 256 * (133.0 / 60.0) / 48000.0;
    }
}

TEST_F(Processing, StoppedTransportKeepsPulsingAtTheHostTempo)
{
    // Audacity answers tempo 120 and no valid position (flags 0x502, ppqPos 0).
    halfOpenSixteenths();
    host.resume(44100.0f, 8192);
    host.timeInfo.tempo = 120.0;
    host.timeInfo.ppqPos = 0.0;
    host.timeInfo.flags = 0x502;
    expectPairsEvery(openings(render(2.0, 8192)), 11025.0);
}

TEST_F(Processing, RunningTransportFollowsRoundedHostPositions)
{
    // Ardour: tempo and a running position rounded to 1/1920 beat, blocks of 1024.
    halfOpenSixteenths();
    host.resume(48000.0f, 1024);
    host.timeInfo.tempo = 140.0;
    std::vector<float> y;
    double exact = 1.0 / 3.0;
    for (int block = 0; block < 100; ++block) {
        host.timeInfo.ppqPos = std::round(exact * 1920.0) / 1920.0;
        Stereo<float> b(1024);
        host.process(b.ch, b.ch, 1024);
        y.insert(y.end(), b.left.begin(), b.left.end());
        exact += 1024 * (140.0 / 60.0) / 48000.0;
    }
    const double perStep = 48000.0 * 60.0 / 140.0 / 4.0;
    const auto at = openings(y);
    ASSERT_GE(at.size(), 10u);
    for (int k : at) {
        // Each opening lies at a whole sixteenth of the host's timeline, late
        // by the smoothing (about 53 samples to half open) and on odd steps
        // by the swing of neutral Swing (0.01 step).
        const double steps = (k / perStep) + (1.0 / 3.0) * 4.0;
        EXPECT_NEAR(steps - std::round(steps), 0.0, 0.025) << k;
    }
}

TEST_F(Processing, NoTimeInfoRunsOnAt120ThenAtTheLastTempo)
{
    halfOpenSixteenths();
    host.resume(44100.0f, 512);
    host.answerTime = false;
    expectPairsEvery(openings(render(1.0, 512)), 11025.0);

    host.answerTime = true;
    host.timeInfo.tempo = 90.0;
    host.timeInfo.ppqPos = 0.0;
    render(0.1, 512);
    host.answerTime = false;
    expectPairsEvery(openings(render(1.5, 512)), 44100.0 * 60.0 / 90.0 / 2.0);
}

TEST_F(Processing, HostileTimeInfoNeverReachesTheOutput)
{
    halfOpenSixteenths();
    host.resume(44100.0f, 512);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double answers[][2] = {{nan, 1.0},  {120.0, nan}, {inf, 0.0},      {120.0, -inf}, {-120.0, 4.0},
                                 {1e300, 0.0}, {120.0, 1e300}, {120.0, -1e300}, {1e308, 1e308}, {120.0, -3.75}};
    for (const auto& a : answers) {
        host.timeInfo.tempo = a[0];
        host.timeInfo.ppqPos = a[1];
        for (int block = 0; block < 8; ++block) {
            Stereo<float> f(512);
            host.process(f.ch, f.ch, 512);
            Stereo<double> d(512);
            host.processDouble(d.ch, d.ch, 512);
            for (int i = 0; i < 512; ++i) {
                ASSERT_TRUE(std::isfinite(f.left[i]) && std::isfinite(f.right[i])) << a[0] << " " << a[1];
                ASSERT_TRUE(std::isfinite(d.left[i]) && std::isfinite(d.right[i])) << a[0] << " " << a[1];
                ASSERT_LE(std::fabs(d.left[i]), 1.0 + 1e-12);
            }
        }
    }
    // Back to a sane answer, the gate plays in time again.
    host.timeInfo.tempo = 120.0;
    host.timeInfo.ppqPos = 0.0;
    expectPairsEvery(openings(render(1.0, 512)), 11025.0);
}

TEST_F(Processing, SampleRateChangeAfterResumeIsFollowed)
{
    // Audacity 3.2: effSetSampleRate after effMainsChanged(1), no resume after it.
    halfOpenSixteenths();
    host.resume(44100.0f, 8192);
    host.timeInfo.tempo = 120.0;
    host.timeInfo.ppqPos = 0.0;
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    expectPairsEvery(openings(render(2.0, 8192, 48000.0f)), 12000.0);
}

TEST_F(Processing, ProcessingBeforeResumeIsDefined)
{
    // Some hosts set the rate before effOpen and process without a resume.
    halfOpenSixteenths();
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    host.timeInfo.tempo = 120.0;
    const auto y = render(1.0, 1024, 96000.0f);
    for (float v : y)
        ASSERT_TRUE(std::isfinite(v));
    expectPairsEvery(openings(y), 24000.0);
}

TEST_F(Processing, EmptyAndNegativeBlocksWriteNothingButStillAskForTime)
{
    halfOpenSixteenths();
    host.resume(44100.0f, 64);
    host.clearCalls();
    for (const int32_t frames : {0, -1, -4096}) {
        Stereo<float> f(4, 7.0f);
        host.process(f.ch, f.ch, frames);
        Stereo<double> d(4, 7.0);
        host.processDouble(d.ch, d.ch, frames);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(f.left[i], 7.0f) << frames;
            EXPECT_EQ(d.right[i], 7.0) << frames;
        }
    }
    EXPECT_EQ(host.callsOf(audioMasterGetTime).size(), 6u);
    // One frame right after resume: Mix is still 0, so the output is the input.
    Stereo<float> one(1, 0.25f);
    host.process(one.ch, one.ch, 1);
    EXPECT_EQ(one.left[0], 0.25f);
    EXPECT_EQ(one.right[0], 0.25f);
}
