#pragma once
// A fixture for the tests that drive MIDI learn through the per-user file:
// the file in the private XDG_CONFIG_HOME ctest starts each test program
// with, removed before and after every test, and written with one binding.
// Without that folder the tests are skipped: the user's own file would be
// replaced.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tessarel::testing {

inline std::filesystem::path userFile()
{
    return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Tessarel" / "Tessarel.dat";
}

class LearnFileTest : public ::testing::Test {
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
};

} // namespace tessarel::testing
