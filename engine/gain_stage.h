#pragma once
// The gain stage of one channel and sample: the 100 Hz one-pole smoothing of
// the target gain, and the dry/wet blend of the input by the Mix amount.
namespace tessarel::engine {

// 1.0 - exp((1.0 / sampleRate) * -628.318530717959); 628.318530717959 is
// 2 pi times 100 to 15 significant digits.
double smoothingCoefficient(double sampleRate);

// `Value` is a double, or a GCC vector of doubles (the channels side by
// side, lane by lane the same operations).
template <typename Value>
inline Value smoothedGain(Value gain, Value target, double coefficient)
{
    return (target - gain) * coefficient + gain;
}

// The output: the input x scaled by the gain g, blended with the dry input
// by the Mix amount w, evaluated in this order. For any arithmetic type, or
// a GCC vector of them (lane by lane).
template <typename Value>
inline Value mixedOutput(Value g, Value x, Value w)
{
    return ((g * x) - x) * w + x;
}

// In the audio format: 32-bit audio rounds the gain and the Mix to single
// precision and computes in single precision.
template <typename Sample>
inline Sample blend(double gain, Sample x, double mix)
{
    return mixedOutput(static_cast<Sample>(gain), x, static_cast<Sample>(mix));
}

} // namespace tessarel::engine
