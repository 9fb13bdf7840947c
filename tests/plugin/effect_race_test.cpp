// Parameter, program and chunk changes on one thread while the host's audio
// thread processes, all through the plug-in's entry points. Built with
// -DTESSAREL_TSAN=ON this must finish without a report; in other builds it
// checks that the output stays finite and in range.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "tests/support/test_host.h"

using tessarel::testing::TestHost;

TEST(EffectRace, ChangesDuringProcessing)
{
    TestHost host;
    ASSERT_TRUE(host.loaded());
    host.timeInfo.tempo = 174.0;
    host.timeInfo.ppqPos = 0.0;
    host.timeInfo.flags = kVstPpqPosValid | kVstTempoValid;
    host.resume(48000.0f, 256);

    // A program chunk to load over and over.
    void* chunk = nullptr;
    const auto size = static_cast<int32_t>(host.dispatch(effGetChunk, 1, 0, &chunk));
    std::vector<unsigned char> program(static_cast<const unsigned char*>(chunk),
                                       static_cast<const unsigned char*>(chunk) + size);

    std::atomic<bool> stop{false};
    std::thread changer([&] {
        unsigned k = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            ++k;
            host.setParameter(static_cast<int32_t>(k % 71), static_cast<float>((k * 2654435761u) % 1000) / 999.0f);
            if (k % 97 == 0)
                host.setProgram(static_cast<int32_t>(k % 60));
            if (k % 89 == 0 && size > 0)
                host.dispatch(effSetChunk, 1, size, program.data());
        }
    });

    std::vector<float> left(256), right(256);
    std::vector<double> leftD(256), rightD(256);
    bool inRange = true;
    for (int block = 0; block < 3000 && inRange; ++block) {
        for (int i = 0; i < 256; ++i)
            left[i] = right[i] = 0.5f;
        float* f[2] = {left.data(), right.data()};
        host.process(f, f, 256);
        for (int i = 0; i < 256; ++i)
            leftD[i] = rightD[i] = 0.5;
        double* d[2] = {leftD.data(), rightD.data()};
        host.processDouble(d, d, 256);
        for (int i = 0; i < 256; ++i)
            inRange = inRange && std::fabs(left[i]) <= 0.5f && std::fabs(right[i]) <= 0.5f &&
                      std::fabs(leftD[i]) <= 0.5 && std::fabs(rightD[i]) <= 0.5;
        host.timeInfo.ppqPos += 256 * (174.0 / 60.0) / 48000.0;
    }
    stop.store(true);
    changer.join();
    EXPECT_TRUE(inRange);
}
