#pragma once
// The step clock: turns the host's song position and tempo into, for every
// sample, the current step and the time since that step began, in nominal
// step units (1 / stepsPerQuarter quarter notes).
#include <cmath>
#include <cstdint>

#include "engine/library_math.h"

namespace tessarel::engine {

// The host's answer to the time request of one block.
struct HostTime {
    bool valid = false; // false: the host gave no time information
    double tempo = 0.0; // beats per minute
    double ppqPos = 0.0; // song position in quarter notes
};

constexpr double kDefaultTempo = 120.0;
constexpr double kLinkedLength = 32.0;
constexpr double kStereoLength = 16.0;

// x reduced into [0, length) by a floored modulo; exact, whatever the size of x.
inline double wrapIntoPattern(double x, double length)
{
    // length is a power of two: x / length and whole multiples of it are
    // exact, so below 2^52 truncation gives fmod's exact remainder cheaply.
    const double inverse = length == kLinkedLength ? 1.0 / kLinkedLength
                           : length == kStereoLength ? 1.0 / kStereoLength
                                                     : 1.0 / length;
    double r;
    if (std::fabs(x) < 4503599627370496.0)
        r = x - static_cast<double>(static_cast<int64_t>(x * inverse)) * length;
    else
        r = libraryFmod(x, length);
    if (r < 0.0)
        r += length;
    if (r >= length) // a tiny negative remainder rounds up to length
        r -= length;
    return r;
}

struct ClockStep {
    int step;  // 0..31 linked, 0..15 stereo (the left channel's step)
    double t;  // time since the step began, in nominal step units
};

// Where a position lies: its step pair and the step in it. pairMask is 30
// linked, 14 stereo.
struct StepLocation {
    double position; // reduced into the pattern
    int32_t pair;    // the pair's first step
    bool second;     // the odd step of the pair
    double t;        // time since the step began
};

// The block start keeps the increment below the length, so a position is
// below twice the length here (equal to it only when the last sum rounded
// up): two subtractions at most, written as selections.
inline StepLocation locateStep(double position, double length, int32_t pairMask, double swingSplit)
{
    double p = position;
    p = p >= length ? p - length : p;
    p = p >= length ? p - length : p;
    const int32_t pair = static_cast<int32_t>(p) & pairMask;
    const double t = p - static_cast<double>(pair);
    const bool second = t >= swingSplit;
    return {p, pair, second, second ? t - swingSplit : t};
}

struct StepClock {
    double stepPosition = 0.0;   // position inside the pattern, nominal step units
    double lastHostStep = -1.0;  // host position in steps at the previous block start
    double quartersPerSamplePerBpm = 0.0;
    double lastTempo = kDefaultTempo; // last usable tempo the host reported

    void setSampleRate(double sampleRate) { quartersPerSamplePerBpm = (1.0 / sampleRate) * 0.0166666666666667; }

    // Block start: realigns to the host when its position moved, reduces the
    // position into the pattern and answers the advance per sample.
    // A missing or unusable answer (no structure, a non-finite or negative
    // tempo, a non-finite position) keeps the clock running at the last
    // usable tempo from where it stands.
    double beginBlock(const HostTime& time, double stepsPerQuarter, double length)
    {
        double increment = 0.0;
        bool usable = time.valid && std::isfinite(time.tempo) && time.tempo >= 0.0 && std::isfinite(time.ppqPos);
        double hostStep = 0.0;
        if (usable) {
            increment = (quartersPerSamplePerBpm * time.tempo) * stepsPerQuarter;
            hostStep = stepsPerQuarter * time.ppqPos;
            usable = std::isfinite(increment) && std::isfinite(hostStep);
        }
        if (usable) {
            lastTempo = time.tempo;
            if (hostStep != lastHostStep)
                stepPosition = hostStep;
            lastHostStep = hostStep;
        } else {
            increment = (quartersPerSamplePerBpm * lastTempo) * stepsPerQuarter;
            if (!std::isfinite(increment))
                increment = 0.0;
        }
        if (!(stepPosition >= 0.0 && stepPosition < length))
            stepPosition = wrapIntoPattern(stepPosition, length);
        // A whole pattern or more per sample: only the remainder moves the
        // pattern, and the position then needs one subtraction per sample.
        if (increment >= length)
            increment = libraryFmod(increment, length);
        return increment;
    }

    // One sample: the step and time in step at the current position, then
    // the advance.
    ClockStep advance(double increment, double length, int32_t pairMask, double swingSplit)
    {
        const StepLocation at = locateStep(stepPosition, length, pairMask, swingSplit);
        stepPosition = at.position + increment;
        return {at.pair + static_cast<int>(at.second), at.t};
    }
};

} // namespace tessarel::engine
