// Every factory program processed, through the plug-in's entry points, on a
// thread whose host unmasked the floating-point exceptions: no trap, finite
// output, and the host's mode afterwards as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/test_host.h"
#include "tests/support/unmasked_exceptions.h"

using tessarel::testing::TestHost;

// Each program gets three blocks in both precisions, with playback restarted from position 0.
// Results are gathered in plain variables and checked only after the inner scope has ended, so the
// assertions do not run while strictHost is alive.
TEST(FloatingPointExceptions, FactoryProgramsOnAStrictHostThread)
{
#if TESSAREL_TEST_CAN_UNMASK
    TestHost host;
    ASSERT_TRUE(host.loaded());
    host.timeInfo.tempo = 128.0;
    host.timeInfo.flags = kVstPpqPosValid | kVstTempoValid;
    std::vector<float> left(512), right(512);
    std::vector<double> leftD(512), rightD(512);
    for (int p = 0; p < 60; ++p) {
        bool finite = true;
        unsigned csrInside = 0, csrAfter = 0;
        {
            tessarel::testing::UnmaskedExceptions strictHost;
            // The program change and the resume also run with the exceptions unmasked, so table
            // and ramp setup is covered as well as the audio path.
            host.setProgram(p);
            host.resume(44100.0f, 512);
            host.timeInfo.ppqPos = 0.0;
            for (int block = 0; block < 3; ++block) { // Adjust ramping, then steady
                for (int i = 0; i < 512; ++i) {
                    left[i] = right[i] = 0.25f;
                    leftD[i] = rightD[i] = -0.25;
                }
                float* f[2] = {left.data(), right.data()};
                double* d[2] = {leftD.data(), rightD.data()};
                // Read right before the calls and again right after them. The register holds the
                // sticky exception flags besides the masks and rounding mode, so equality means
                // the plug-in left neither changed modes nor new flags behind.
                csrInside = _mm_getcsr();
                host.process(f, f, 512);
                host.processDouble(d, d, 512);
                csrAfter = _mm_getcsr();
                for (int i = 0; i < 512; ++i)
                    finite = finite && std::isfinite(left[i]) && std::isfinite(right[i]) && std::isfinite(leftD[i]) &&
                             std::isfinite(rightD[i]);
                // Moves the song position by one block, 512 samples at 128 beats per minute, or
                // about 0.025 quarter notes.
                host.timeInfo.ppqPos += 512 * (128.0 / 60.0) / 44100.0;
            }
        }
        EXPECT_TRUE(finite) << "program " << p;
        EXPECT_EQ(csrAfter, csrInside) << "program " << p;
    }
#else
    GTEST_SKIP() << "no x86 floating-point unit";
#endif
}
