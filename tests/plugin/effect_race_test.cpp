// Parameter, program and chunk changes on one thread while the host's audio
// thread processes, all through the plug-in's entry points. Built with
// -DTESSAREL_TSAN=ON this must finish without a report; in other builds it
// checks that the output stays finite and in range.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <thread>
#include <vector>

#include "tests/support/test_host.h"

using tessarel::testing::TestHost;

// Runs the plug-in's audio processing on the test's thread while a second thread keeps changing
// its state, to bring out data races and bad output. Both threads share one host object, and an
// atomic flag ends the second thread, which is joined before the results are judged. The first
// test mixes parameter, program and program chunk changes with float and double processing. The
// second adds MIDI notes on the audio side and loads whole banks.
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
    // Copied before the second thread starts, so the loads read memory that belongs to the test.
    std::vector<unsigned char> program(static_cast<const unsigned char*>(chunk),
                                       static_cast<const unsigned char*>(chunk) + size);

    std::atomic<bool> stop{false};
    std::thread changer([&] {
        unsigned k = 0;
        // Relaxed order is enough, as the flag hands over no other data and join() synchronises
        // the threads at the end.
        while (!stop.load(std::memory_order_relaxed)) {
            ++k;
            // Walks through all 71 parameters with scattered values from 0 to 1. The unsigned
            // product may wrap; for k = 1 it ends in 761, which gives 761 / 999, about 0.76.
            host.setParameter(static_cast<int32_t>(k % 71), static_cast<float>((k * 2654435761u) % 1000) / 999.0f);
            // 97 shares no factor with 60, so the multiples reach every program: k = 97 selects
            // 37, k = 194 selects 14.
            if (k % 97 == 0)
                host.setProgram(static_cast<int32_t>(k % 60));
            if (k % 89 == 0 && size > 0)
                host.dispatch(effSetChunk, 1, size, program.data());
        }
    });

    std::vector<float> left(256), right(256);
    std::vector<double> leftD(256), rightD(256);
    // Failures are collected here instead of asserted in the loop: a fatal assertion would return
    // while the thread is still joinable, and its destructor would call std::terminate.
    bool inRange = true;
    for (int block = 0; block < 3000 && inRange; ++block) {
        // Refilled for each block because processing in place overwrites the input.
        for (int i = 0; i < 256; ++i)
            left[i] = right[i] = 0.5f;
        float* f[2] = {left.data(), right.data()};
        host.process(f, f, 256);
        for (int i = 0; i < 256; ++i)
            leftD[i] = rightD[i] = 0.5;
        double* d[2] = {leftD.data(), rightD.data()};
        host.processDouble(d, d, 256);
        // The input is 0.5, so the gate may lower it but never raise it. A NaN fails these
        // comparisons too.
        for (int i = 0; i < 256; ++i)
            inRange = inRange && std::fabs(left[i]) <= 0.5f && std::fabs(right[i]) <= 0.5f &&
                      std::fabs(leftD[i]) <= 0.5 && std::fabs(rightD[i]) <= 0.5;
        host.timeInfo.ppqPos += 256 * (174.0 / 60.0) / 48000.0;
    }
    stop.store(true);
    changer.join();
    EXPECT_TRUE(inRange);
}

// MIDI notes select programs and restart the pattern on the audio thread
// while the user-interface thread selects programs, loads chunks and
// switches the MIDI pattern choice.
TEST(EffectRace, MidiPatternActionsDuringProgramChanges)
{
#if defined(_WIN32)
    GTEST_SKIP() << "the per-user folder is moved through XDG_CONFIG_HOME, which only the Linux build reads";
#endif
    // The per-user default every new instance starts from.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr) << "run through tests/support/private_home.sh";
    const std::filesystem::path folder = std::filesystem::path(config) / "Tessarel";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // host below is created.
    std::ofstream(folder / "Tessarel-editor.txt", std::ios::trunc) << "notes=both\nquantise=off\n";
    TestHost host;
    // Removed as soon as the instance exists, so that later tests do not start from these
    // settings.
    std::filesystem::remove(folder / "Tessarel-editor.txt");
    ASSERT_TRUE(host.loaded());
    host.timeInfo.tempo = 174.0;
    host.timeInfo.flags = kVstPpqPosValid | kVstTempoValid;
    host.resume(48000.0f, 256);
    void* chunk = nullptr;
    const auto size = static_cast<int32_t>(host.dispatch(effGetChunk, 0, 0, &chunk));
    // The whole bank this time, so each load replaces the record of whichever program is current.
    std::vector<unsigned char> bank(static_cast<const unsigned char*>(chunk),
                                    static_cast<const unsigned char*>(chunk) + size);

    std::atomic<bool> stop{false};
    std::thread changer([&] {
        unsigned k = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            ++k;
            if (k % 7 == 0)
                host.setProgram(static_cast<int32_t>(k % 60));
            if (k % 53 == 0 && size > 0)
                host.dispatch(effSetChunk, 0, size, bank.data());
            host.setParameter(static_cast<int32_t>(k % 71), 0.5f);
        }
    });
    std::vector<float> left(256), right(256);
    bool inRange = true;
    for (int block = 0; block < 2000 && inRange; ++block) {
        VstMidiEvent notes[2]{};
        for (int n = 0; n < 2; ++n) {
            notes[n].type = kVstMidiType;
            notes[n].byteSize = sizeof(VstMidiEvent);
            // Frames 40 and 140, both inside the block of 256, so the notes take effect in the
            // middle of processing.
            notes[n].deltaFrames = 40 + 100 * n;
            notes[n].midiData[0] = static_cast<char>(0x90);
            // Notes 36 to 105, moving up by one per block; in block 69 the pair is 105 and 36.
            notes[n].midiData[1] = static_cast<char>(36 + (block + n) % 70);
            notes[n].midiData[2] = 100;
        }
        VstEvents list{2, 0, {reinterpret_cast<VstEvent*>(&notes[0]), reinterpret_cast<VstEvent*>(&notes[1])}};
        // Sent before the process call for the same block; the notes and the list stay alive until
        // that call has returned.
        host.dispatch(effProcessEvents, 0, 0, &list);
        for (int i = 0; i < 256; ++i)
            left[i] = right[i] = 0.5f;
        float* f[2] = {left.data(), right.data()};
        host.process(f, f, 256);
        for (int i = 0; i < 256; ++i)
            inRange = inRange && std::fabs(left[i]) <= 0.5f && std::fabs(right[i]) <= 0.5f;
        host.timeInfo.ppqPos += 256 * (174.0 / 60.0) / 48000.0;
    }
    stop.store(true);
    changer.join();
    EXPECT_TRUE(inRange);
    // Notes, program changes and bank loads all compete for the index, so no exact value can be
    // expected, only a valid one.
    const int32_t program = host.program();
    EXPECT_TRUE(program >= 0 && program < 60);
}
