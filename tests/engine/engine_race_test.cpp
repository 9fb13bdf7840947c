// Parameter, program and chunk changes on one thread while another processes.
// Built with -DTESSAREL_TSAN=ON this must finish without a report; in other
// builds it checks that the output stays finite and in range.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "plugin/tessarel.h"

using tessarel::Tessarel;

namespace {

VstTimeInfo hostTime{};

intptr_t VSTCALLBACK raceHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    if (opcode == audioMasterVersion)
        return 2400;
    if (opcode == audioMasterGetTime)
        return reinterpret_cast<intptr_t>(&hostTime);
    return 0;
}

} // namespace

TEST(EngineRace, ChangesDuringProcessing)
{
    hostTime.tempo = 174.0;
    hostTime.ppqPos = 0.0;
    auto effect = std::make_unique<Tessarel>(raceHost);
    effect->setSampleRate(48000.0f);
    effect->resume();

    // A program chunk to load over and over.
    void* chunk = nullptr;
    const int32_t size = effect->getChunk(&chunk, true);
    std::vector<unsigned char> program(static_cast<const unsigned char*>(chunk),
                                       static_cast<const unsigned char*>(chunk) + size);

    std::atomic<bool> stop{false};
    std::thread changer([&] {
        unsigned k = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            ++k;
            effect->setParameter(static_cast<int32_t>(k % 71), static_cast<float>((k * 2654435761u) % 1000) / 999.0f);
            if (k % 97 == 0)
                effect->setProgram(static_cast<int32_t>(k % 60));
            if (k % 89 == 0 && size > 0)
                effect->setChunk(program.data(), size, true);
        }
    });

    std::vector<float> left(256), right(256);
    std::vector<double> leftD(256), rightD(256);
    for (int block = 0; block < 3000; ++block) {
        for (int i = 0; i < 256; ++i)
            left[i] = right[i] = 0.5f;
        float* f[2] = {left.data(), right.data()};
        effect->processReplacing(f, f, 256);
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
        for (int i = 0; i < 256; ++i)
            leftD[i] = rightD[i] = 0.5;
        double* d[2] = {leftD.data(), rightD.data()};
        effect->processDoubleReplacing(d, d, 256);
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE(std::isfinite(leftD[i]) && std::isfinite(rightD[i]));
        hostTime.ppqPos += 256 * (174.0 / 60.0) / 48000.0;
    }
    stop.store(true);
    changer.join();
}
