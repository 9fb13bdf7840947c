#pragma once
// MIDI learn through the controller proxies: the per-user file in the
// private XDG_CONFIG_HOME ctest gives every test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <utility>

#include "tests/vst3/vst3_test_host.h"

namespace tessarel::testing {

inline std::filesystem::path userFile()
{
    return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Tessarel" / "Tessarel.dat";
}

class Vst3MidiLearnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("XDG_CONFIG_HOME") == nullptr)
            GTEST_SKIP() << "no private XDG_CONFIG_HOME (run through ctest)";
        std::filesystem::remove(userFile());
    }
    void TearDown() override
    {
        if (std::getenv("XDG_CONFIG_HOME") != nullptr)
            std::filesystem::remove(userFile());
    }

    // The per-user file with controller `cc` bound to `parameter`.
    static void bind(int cc, int parameter)
    {
        std::filesystem::create_directories(userFile().parent_path());
        std::ofstream file(userFile(), std::ios::binary);
        char bytes[275] = {};
        for (int c = 0; c < 128; ++c)
            bytes[147 + c] = 31;
        bytes[147 + cc] = static_cast<char>(32 + parameter);
        file.write(bytes, sizeof bytes);
    }

    // One block with the proxies of the given controllers moved, in order.
    static void sendControl(Vst3TestHost& host, std::initializer_list<std::pair<int, double>> moves)
    {
        ParamChanges changes;
        int32_t offset = 0;
        for (const auto& [cc, value] : moves)
            changes.add(0x20000 + static_cast<ParamID>(cc), offset += 10, value);
        float buffer[128] = {};
        float* io[2] = {buffer, buffer};
        ASSERT_EQ(host.process(io, io, 128, &changes, nullptr), kResultOk);
    }
};

} // namespace tessarel::testing
