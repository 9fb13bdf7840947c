#pragma once
// The MIDI pattern contract as a VST 2.4 host would play it without notes:
// for a render in blocks of one size with notes at chosen frames, the list
// of host operations that has the same effect: blocks cut at the action
// frames, setProgram(n) between two pieces, and, for a restart at f, the
// position reported from then on minus P(f). A restart also plays an empty
// block at a position the plug-in did not have just before (1 above the new
// one), so that the clock takes the new position even when the old one was
// the same number; with a stopped transport the host then stands at 0.
//
// Written from the contract alone, apart from the plug-in's code.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tessarel::testing {

enum class Notes { off, program, restart, both };
enum class Quantising { off, beat, bar };

struct PatternNote {
    int32_t block;  // the block it is delivered in
    int32_t delta;  // its frame in that block as delivered (may be out of range)
    uint8_t bytes[3];
};

struct PatternSetup {
    int32_t blockSize = 512;
    int32_t blocks = 200;
    bool playing = true;
    double tempo = 150.0;
    double start = 0.0; // position of the first block (quarters)
    double sampleRate = 44100.0;
    int32_t barNumerator = 4;
    int32_t barDenominator = 4;
    Notes notes = Notes::both;
    Quantising quantise = Quantising::off;
};

struct HostStep {
    bool select = false;  // setProgram(program), else a piece
    int32_t program = 0;
    int32_t frames = 0;   // a piece: its length
    double ppqPos = 0.0;  // a piece: the position reported
    int32_t block = 0;    // the block the step belongs to
    int32_t start = 0;    // a piece: its first frame in the block
};

// The position p + i * T / (60 * sampleRate), as the contract writes it.
inline double contractPosition(double p, int64_t i, double tempo, double sampleRate)
{
    return p + static_cast<double>(i) * tempo / (60.0 * sampleRate);
}

// The position a playing host reports for block b.
inline double blockPosition(const PatternSetup& s, int32_t block)
{
    return s.playing ? contractPosition(s.start, static_cast<int64_t>(block) * s.blockSize, s.tempo, s.sampleRate)
                     : s.start;
}

inline std::vector<HostStep> referenceSteps(const PatternSetup& s, std::vector<PatternNote> notes)
{
    struct Action {
        int32_t program = -1;
        bool restart = false;
        void merge(const Action& a)
        {
            if (a.program >= 0)
                program = a.program;
            restart = restart || a.restart;
        }
        bool any() const { return program >= 0 || restart; }
    };
    const auto decode = [&](const uint8_t* b) {
        Action a;
        const bool selects = s.notes == Notes::program || s.notes == Notes::both;
        if (b[0] < 0x80 || b[1] >= 0x80)
            return a;
        if ((b[0] & 0xF0) == 0x90 && b[2] > 0 && b[2] < 0x80) {
            if (selects && b[1] >= 36 && b[1] <= 95)
                a.program = b[1] - 36;
            a.restart = s.notes == Notes::restart || s.notes == Notes::both;
        } else if ((b[0] & 0xF0) == 0xC0 && selects && b[1] < 60) {
            a.program = b[1];
        }
        return a;
    };
    std::stable_sort(notes.begin(), notes.end(), [](const PatternNote& a, const PatternNote& b) { return a.block < b.block; });
    std::vector<HostStep> steps;
    bool relocated = false, fresh = false;
    double offset = 0.0;
    bool waiting = false;
    double point = 0.0;
    Action pending;
    const double bar = 4.0 * s.barNumerator / s.barDenominator;
    std::size_t next = 0;
    for (int32_t b = 0; b < s.blocks; ++b) {
        const double p = blockPosition(s, b);
        const int64_t blockStart = static_cast<int64_t>(b) * s.blockSize;
        // The clock before any offset: the host's position, or a stopped
        // host's run-on from the first block.
        const auto clockAt = [&](int32_t i) {
            return s.playing ? contractPosition(p, i, s.tempo, s.sampleRate)
                             : contractPosition(s.start, blockStart + i, s.tempo, s.sampleRate);
        };
        const auto reported = [&](int32_t i) {
            if (fresh)
                return 0.0;
            const double host = s.playing ? (i == 0 ? p : contractPosition(p, i, s.tempo, s.sampleRate)) : s.start;
            if (!relocated)
                return host;
            return s.playing ? host - offset : 0.0;
        };
        int32_t pieceStart = 0;
        const auto piece = [&](int32_t end) {
            if (fresh)
                steps.push_back({false, 0, 0, 1.0, b, pieceStart});
            steps.push_back({false, 0, end - pieceStart, reported(pieceStart), b, pieceStart});
            fresh = false;
        };
        // This block's notes at their frames as the plug-in reads them:
        // below 0 or before the previous one's frame as that frame, past the
        // end at the last frame.
        std::vector<std::pair<int32_t, Action>> here;
        int32_t previous = 0;
        for (; next < notes.size() && notes[next].block == b; ++next) {
            int32_t f = std::max(notes[next].delta, previous);
            previous = f;
            f = std::min(f, s.blockSize - 1);
            here.push_back({f, decode(notes[next].bytes)});
        }
        std::size_t h = 0;
        for (int32_t i = 0; i < s.blockSize; ++i) {
            Action now;
            const double eff = clockAt(i) - (relocated ? offset : 0.0);
            for (; h < here.size() && here[h].first == i; ++h) {
                if (!here[h].second.any())
                    continue;
                if (s.quantise == Quantising::off) {
                    now.merge(here[h].second);
                    continue;
                }
                point = s.quantise == Quantising::beat ? std::ceil(eff) : std::ceil(eff / bar) * bar;
                if (!waiting)
                    pending = {};
                pending.merge(here[h].second);
                waiting = true;
            }
            if (waiting && eff >= point) {
                now.merge(pending);
                waiting = false;
            }
            if (!now.any())
                continue;
            if (i > pieceStart)
                piece(i);
            pieceStart = i;
            if (now.program >= 0)
                steps.push_back({true, now.program, 0, 0.0, b, i});
            if (now.restart) {
                offset = clockAt(i);
                relocated = true;
                fresh = true;
            }
        }
        piece(s.blockSize);
    }
    return steps;
}

} // namespace tessarel::testing
