/*
 * Supplies the tests with repeatable noise, the port values that factory programs must give, the
 * per-user controller file, and bit-exact and finiteness checks on samples. Nothing is shared in
 * memory: the noise depends only on its length and seed, and the file writer and reader meet on
 * disk through userFolder(). That path is built from XDG_CONFIG_HOME on each call, so the variable
 * must be set before any of the file functions run.
 */
#include "tests/lv2/test_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/expected_presets.h"

namespace tessarel::lv2test {

StereoBuffer::StereoBuffer(size_t frames, uint32_t seed) : left(frames), right(frames)
{
    uint32_t state = 0x9E3779B9u ^ seed;
    auto next = [&state] {
        // The state wraps modulo 2^32. Its top 24 bits, 0 to 16777215, are shifted down by 2^23
        // and divided by 2^23, which gives -1 up to just below 1, exact in a float.
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
    };
    for (size_t i = 0; i < frames; ++i) {
        left[i] = next();
        right[i] = next();
    }
}

std::array<float, kNumParams> factoryPortValues(int program)
{
    const testing::ExpectedPreset& preset = testing::kPresets[program];
    std::array<float, kNumParams> values{};
    const unsigned flags = preset.flags;
    values[kParamMix] = 1.0f;
    // The low three bits choose a pair and bit 3 the member of it: flags 0x0B give 3 * 2 + 1 = 7.
    values[kParamRate] = static_cast<float>((flags & 7u) * 2u + ((flags >> 3) & 1u));
    values[kParamSwing] = preset.swing;
    values[kParamShape] = static_cast<float>((flags >> 4) & 3u);
    values[kParamAdjust] = preset.adjust;
    values[kParamLink] = (flags & 0x40u) != 0 ? 1.0f : 0.0f;
    values[kParamTiedMode] = (flags & 0x80u) != 0 ? 1.0f : 0.0f;
    for (int step = 0; step < 32; ++step) {
        values[kParamFirstGate + step] = ((preset.gates >> step) & 1u) != 0 ? 1.0f : 0.0f;
        values[kParamFirstTie + step] = ((preset.ties >> step) & 1u) != 0 ? 1.0f : 0.0f;
    }
    return values;
}

std::string factoryName(int program)
{
    return testing::kPresets[program].name;
}

std::string userFolder()
{
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/Tessarel";
}

void writeUserFile(const std::vector<std::pair<int, int>>& bindings)
{
    // Controllers without a binding keep 31, one below the byte for parameter 0. Controllers must
    // lie in 0..127 to stay inside the 275 bytes, and the last binding of a repeated one wins.
    std::vector<uint8_t> file(147 + 128, 0);
    for (int c = 0; c < 128; ++c)
        file[147 + c] = 31;
    for (const auto& [controller, parameter] : bindings)
        file[147 + controller] = static_cast<uint8_t>(32 + parameter);
    std::filesystem::create_directories(userFolder());
    std::ofstream out(userFolder() + "/Tessarel.dat", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

std::vector<uint8_t> readUserFile()
{
    std::ifstream in(userFolder() + "/Tessarel.dat", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    // Unlike ==, this tells 0.0 from -0.0 and accepts NaNs with equal bits. The sizes are compared
    // first, so memcmp stays inside both buffers.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

bool allFinite(const std::vector<float>& samples)
{
    for (float s : samples)
        if (!std::isfinite(s))
            return false;
    return true;
}

} // namespace tessarel::lv2test
