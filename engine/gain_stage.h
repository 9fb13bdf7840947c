#pragma once
// The gain stage of one channel and sample: the 100 Hz one-pole smoothing of
// the target gain, and the dry/wet blend of the input by the Mix amount.
namespace tessarel::engine {

// 1.0 - exp((1.0 / sampleRate) * -628.318530717959); 628.318530717959 is
// 2 pi times 100 to 15 significant digits.
double smoothingCoefficient(double sampleRate);

inline double smoothedGain(double gain, double target, double coefficient)
{
    return (target - gain) * coefficient + gain;
}

// y = ((g * x) - x) * w + x in the audio format: 32-bit audio rounds the
// gain and the Mix to single precision and computes in single precision.
template <typename Sample>
inline Sample blend(double gain, Sample x, double mix)
{
    const Sample g = static_cast<Sample>(gain);
    const Sample w = static_cast<Sample>(mix);
    return ((g * x) - x) * w + x;
}

} // namespace tessarel::engine
