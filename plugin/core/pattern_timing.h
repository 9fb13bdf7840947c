#pragma once
// The arithmetic of MIDI pattern actions: where the clock stands at a frame
// and the beat or bar point an action waits for. Pure functions, so the
// timing rules are testable on their own.
//
// Inside a block (or a run-on stretch of a stopped transport) anchored at
// position p (quarter notes) with tempo T, the clock's position at frame i
// counted from the anchor is p + i * T / (60 * sampleRate), in double, in
// that order.
#include <cstdint>

#include "params/pattern_choice.h"

namespace tessarel {

struct TimeSignature {
    int32_t numerator = 4;
    int32_t denominator = 4;
};

// A bar's length in quarter notes: 4 * numerator / denominator; a
// signature with a part below 1 or above 1024 counts as 4/4.
double barQuarters(TimeSignature signature);

inline double positionAt(double anchor, int64_t framesFromAnchor, double tempo, double sampleRate)
{
    return anchor + static_cast<double>(framesFromAnchor) * tempo / (60.0 * sampleRate);
}

// The position an action at `position` waits for: the position itself
// (quantise off), the next whole quarter note or the next whole bar counted
// from 0, at or after it (a position on the point is the point).
double quantisePoint(double position, Quantise quantise, TimeSignature signature);

// The clock of one block, as positions by frame.
struct BlockPositions {
    double anchor = 0.0;       // position at the anchor frame
    int64_t anchorFrame = 0;   // the anchor's frame, counted from the block start (0 or below)
    double tempo = 0.0;        // beats per minute, usable (finite, 0 or more)
    double sampleRate = 1.0;
    double offset = 0.0;       // subtracted after a restart

    // The clock's position at frame `frame` of the block.
    double at(int32_t frame) const
    {
        return positionAt(anchor, static_cast<int64_t>(frame) - anchorFrame, tempo, sampleRate) - offset;
    }
};

// The first frame in [from, end) at which the clock reaches `point`, or -1
// when it does not in this block (a clock that stands still reaches only a
// point it is on).
int32_t firstFrameReaching(const BlockPositions& clock, double point, int32_t from, int32_t end);

} // namespace tessarel
