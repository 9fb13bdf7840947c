#pragma once
// Host sessions rendered through Tessarel.clap and, as the reference,
// through the VST 2.4 build: blocks with transport and parameter events at
// given frames. The VST 2.4 side is a host whose block boundaries fall at
// every event, which reports ppqPos = quarters of the last transport plus
// frames since it x speed x bpm / (60 x sample rate), in double, in that
// order, and sends each plain value as its VST 2.4 normalised value.
#include <cmath>
#include <cstdint>
#include <vector>

#include "params/parameter_ids.h"
#include "tests/clap/clap_test_host.h"
#include "tests/support/test_host.h"

namespace tessarel::testing {

// The parameter id of gate step `step` (1..32).
constexpr uint32_t gateParam(int step)
{
    return static_cast<uint32_t>(kParamFirstGate + step - 1);
}

struct TimedParam {
    uint32_t frame;
    uint32_t id;
    double plain;
};

struct TimedTransport {
    uint32_t frame;
    clap::EventTransport event;
};

struct SessionBlock {
    uint32_t frames = 0;
    std::vector<TimedTransport> transports; // at equal frames, before the parameters
    std::vector<TimedParam> params;
};

using Session = std::vector<SessionBlock>;

struct StereoAudio {
    std::vector<float> left, right;
    std::size_t size() const { return left.size(); }
};

// A deterministic noise with a slow swell, long enough for `frames`.
inline StereoAudio testSignal(std::size_t frames)
{
    StereoAudio a{std::vector<float>(frames), std::vector<float>(frames)};
    uint32_t seed = 12345;
    for (std::size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
        const float swell = 0.5f + 0.5f * std::sin(static_cast<float>(i) * 0.0003f);
        a.left[i] = noise * swell;
        a.right[i] = noise * (1.0f - swell) + 0.1f;
    }
    return a;
}

inline std::size_t sessionFrames(const Session& session)
{
    std::size_t n = 0;
    for (const SessionBlock& b : session)
        n += b.frames;
    return n;
}

// The VST 2.4 value of a plain CLAP value, written out independently of
// the plug-in: Rate and Shape by their choice constants, the rest as floats.
inline float vstValueOf(uint32_t id, double plain)
{
    if (id == kParamRate)
        return static_cast<float>(std::lround(plain)) * 0.083333336f;
    if (id == kParamShape)
        return static_cast<float>(std::lround(plain)) * 0.5f;
    return static_cast<float>(plain);
}

// Blocks of `blockSize` with a playing transport at every block start.
Session steadySession(std::size_t frames, uint32_t blockSize, double startQuarters, double bpm, double sampleRate);

StereoAudio renderClap(ClapTestHost& host, const Session& session, const StereoAudio& input);
StereoAudio renderVst(TestHost& host, const Session& session, const StereoAudio& input, double sampleRate);

// Index of the first differing sample, or -1.
long firstDifference(const StereoAudio& a, const StereoAudio& b);

} // namespace tessarel::testing
