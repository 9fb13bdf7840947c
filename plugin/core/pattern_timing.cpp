#include "plugin/core/pattern_timing.h"

#include <cmath>

namespace tessarel {

double barQuarters(TimeSignature signature)
{
    const bool usable = signature.numerator >= 1 && signature.numerator <= 1024 && signature.denominator >= 1 &&
                        signature.denominator <= 1024;
    if (!usable)
        return 4.0;
    return 4.0 * static_cast<double>(signature.numerator) / static_cast<double>(signature.denominator);
}

double quantisePoint(double position, Quantise quantise, TimeSignature signature)
{
    switch (quantise) {
    case Quantise::off:
        return position;
    case Quantise::beat:
        return std::ceil(position);
    case Quantise::bar: {
        const double bar = barQuarters(signature);
        return std::ceil(position / bar) * bar;
    }
    }
    return position;
}

int32_t firstFrameReaching(const BlockPositions& clock, double point, int32_t from, int32_t end)
{
    if (from >= end)
        return -1;
    if (!(clock.at(from) < point)) // on or past the point (a NaN point too: nothing to wait for)
        return from;
    const double perFrame = clock.tempo / (60.0 * clock.sampleRate);
    if (!(perFrame > 0.0) || !std::isfinite(perFrame))
        return -1;
    // An estimate from the rate, then the formula itself decides: rounding
    // moves the answer by a frame or two at most.
    const double estimate = std::ceil((point - clock.at(from)) / perFrame);
    if (!(estimate < static_cast<double>(end - from) + 4.0))
        return -1;
    int32_t frame = from + static_cast<int32_t>(estimate);
    frame = frame - 2 > from ? frame - 2 : from + 1;
    while (frame > from + 1 && !(clock.at(frame - 1) < point))
        --frame;
    while (frame < end && clock.at(frame) < point)
        ++frame;
    return frame < end ? frame : -1;
}

} // namespace tessarel
