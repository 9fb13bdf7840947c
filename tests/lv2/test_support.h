#pragma once
// What the LV2 tests share: test audio, the factory programs decoded from
// the table as the description must give them, and a private per-user
// folder for every test process.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "params/parameter_ids.h"

namespace tessarel::lv2test {

// Deterministic stereo noise, -1..1.
struct StereoBuffer {
    std::vector<float> left, right;
    explicit StereoBuffer(size_t frames, uint32_t seed = 0);
    size_t frames() const { return left.size(); }
};

// The port values of factory program `program`, decoded from the tests'
// own list of the factory programs (tests/support/expected_presets.h): Mix 1, Swing and Adjust as stored, Rate and Shape as
// choice indexes, switches, gates and ties 0 or 1.
std::array<float, kNumParams> factoryPortValues(int program);
std::string factoryName(int program);

// The per-user folder of this test process (XDG_CONFIG_HOME/Tessarel).
std::string userFolder();
// Writes the per-user controller file with `bindings` (controller, parameter).
void writeUserFile(const std::vector<std::pair<int, int>>& bindings);
std::vector<uint8_t> readUserFile();

bool sameBits(const std::vector<float>& a, const std::vector<float>& b);
bool allFinite(const std::vector<float>& samples);

} // namespace tessarel::lv2test
