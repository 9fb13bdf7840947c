#pragma once
// Renders for the MIDI pattern tests of every format: the test input, and
// the reference: the VST 2.4 plug-in driven by the contract's host steps
// (pattern_reference.h), without notes.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/pattern_reference.h"
#include "tests/support/test_host.h"

namespace tessarel::testing {

struct PatternRender {
    std::vector<float> left, right;
    explicit PatternRender(std::size_t frames = 0) : left(frames + 1), right(frames + 1) {}
    bool operator==(const PatternRender&) const = default;
};

inline float patternInput(int64_t frame, int channel)
{
    return static_cast<float>(0.5 * std::sin(0.013 * static_cast<double>(frame) + channel));
}

inline std::size_t patternFrames(const PatternSetup& s)
{
    return static_cast<std::size_t>(s.blocks) * static_cast<std::size_t>(s.blockSize);
}

// The words of the per-user settings file for a choice.
inline std::string patternChoiceText(Notes notes, Quantising quantise)
{
    static const char* const noteWords[] = {"off", "program", "restart", "both"};
    static const char* const quantiseWords[] = {"off", "beat", "bar"};
    return std::string("notes=") + noteWords[static_cast<int>(notes)] + "\nquantise=" +
           quantiseWords[static_cast<int>(quantise)] + "\n";
}

// A VST 2.4 instance set up for the session's time.
inline std::unique_ptr<TestHost> loadPatternVst(const PatternSetup& s)
{
    auto host = std::make_unique<TestHost>();
    host->timeInfo.sampleRate = s.sampleRate;
    host->timeInfo.tempo = s.tempo;
    host->timeInfo.timeSigNumerator = s.barNumerator;
    host->timeInfo.timeSigDenominator = s.barDenominator;
    host->timeInfo.flags =
        kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid | (s.playing ? kVstTransportPlaying : 0);
    host->resume(static_cast<float>(s.sampleRate), s.blockSize);
    return host;
}

// Frames [start, start + frames) of the input through a VST 2.4 host.
inline void playPatternVst(TestHost& host, PatternRender& out, int64_t start, int32_t frames)
{
    std::vector<float> inL(static_cast<std::size_t>(frames) + 1), inR(static_cast<std::size_t>(frames) + 1);
    for (int32_t i = 0; i < frames; ++i) {
        inL[static_cast<std::size_t>(i)] = patternInput(start + i, 0);
        inR[static_cast<std::size_t>(i)] = patternInput(start + i, 1);
    }
    float* in[2] = {inL.data(), inR.data()};
    float* outs[2] = {out.left.data() + start, out.right.data() + start};
    host.process(in, outs, frames);
}

// The reference render; `program` gets the program it ends on.
inline PatternRender referencePatternRender(const PatternSetup& s, const std::vector<PatternNote>& notes,
                                            int32_t* program = nullptr)
{
    auto host = loadPatternVst(s);
    PatternRender out(patternFrames(s));
    for (const HostStep& step : referenceSteps(s, notes)) {
        if (step.select) {
            host->setProgram(step.program);
            continue;
        }
        host->timeInfo.ppqPos = step.ppqPos;
        playPatternVst(*host, out, static_cast<int64_t>(step.block) * s.blockSize + step.start, step.frames);
    }
    if (program != nullptr)
        *program = host->program();
    return out;
}

// Notes at absolute frames, delivered in the blocks they fall in.
inline std::vector<PatternNote> patternNotesAt(const PatternSetup& s,
                                               const std::vector<std::pair<int64_t, std::vector<int>>>& list)
{
    std::vector<PatternNote> notes;
    for (const auto& [frame, b] : list)
        notes.push_back({static_cast<int32_t>(frame / s.blockSize), static_cast<int32_t>(frame % s.blockSize),
                         {static_cast<uint8_t>(b[0]), static_cast<uint8_t>(b[1]), static_cast<uint8_t>(b[2])}});
    return notes;
}

// Notes after the first block: program notes, a note outside them,
// program changes, two notes at one frame.
inline const std::vector<std::pair<int64_t, std::vector<int>>>& patternTestNotes()
{
    static const std::vector<std::pair<int64_t, std::vector<int>>> notes = {
        {5000, {0x90, 40, 100}},  {20000, {0x93, 100, 64}}, {33333, {0xC2, 7, 0}},   {50001, {0x90, 50, 1}},
        {61000, {0x9F, 36, 127}}, {70000, {0x90, 41, 90}},  {70000, {0x90, 42, 90}}, {90000, {0x90, 95, 100}},
    };
    return notes;
}

} // namespace tessarel::testing
