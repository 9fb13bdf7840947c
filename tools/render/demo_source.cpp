#include "tools/render/demo_source.h"

#include <algorithm>
#include <cmath>

namespace tessarel::render {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kVoices = 4;
constexpr int kHarmonics = 6;
constexpr double kAttack = 0.02;  // seconds; also the overlap between chords
constexpr double kFadeOut = 0.08; // seconds at the very end
constexpr double kLevel = 0.12;   // per voice; four voices stay well below full scale

// MIDI note numbers of the four chords, lowest note first.
constexpr int kChords[4][kVoices] = {
    {45, 57, 60, 64}, // A minor
    {41, 57, 60, 65}, // F major
    {48, 55, 60, 64}, // C major
    {43, 55, 59, 62}, // G major
};

double frequencyOf(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A soft, band-limited tone: harmonics falling off faster than a saw's,
// summed with the sine recurrence so that only one sine and cosine are
// needed per voice.
double tone(double phase)
{
    const double s1 = std::sin(phase);
    const double twoCos = 2.0 * std::cos(phase);
    double previous = 0.0, current = s1, sum = 0.0;
    for (int n = 1; n <= kHarmonics; ++n) {
        sum += current / (static_cast<double>(n) * std::sqrt(static_cast<double>(n)));
        const double next = twoCos * current - previous;
        previous = current;
        current = next;
    }
    return sum;
}

double chord(int index, double seconds, double detune)
{
    double sum = 0.0;
    for (int v = 0; v < kVoices; ++v) {
        const double f = frequencyOf(kChords[index % 4][v]) * detune;
        sum += tone(2.0 * kPi * f * seconds);
    }
    return sum * kLevel;
}

} // namespace

DemoSource::DemoSource(int bars, double bpm, double sampleRate)
    : bars_(bars), bpm_(bpm), sampleRate_(sampleRate), barSeconds_(4.0 * 60.0 / bpm)
{
    totalFrames_ = static_cast<int64_t>(std::llround(bars_ * barSeconds_ * sampleRate_));
}

std::string DemoSource::description() const
{
    char text[160];
    std::snprintf(text, sizeof text, "demo: %d bar%s of sustained chords (Am F C G) at %g BPM, %g Hz", bars_,
                  bars_ == 1 ? "" : "s", bpm_, sampleRate_);
    return text;
}

void DemoSource::frameAt(int64_t frame, double& left, double& right) const
{
    const double t = static_cast<double>(frame) / sampleRate_;
    const double total = static_cast<double>(totalFrames_) / sampleRate_;
    const int bar = std::min(static_cast<int>(t / barSeconds_), bars_ - 1);
    const double intoBar = t - bar * barSeconds_;
    // Each chord swells in over kAttack while the previous one dies away.
    const double swell = std::min(1.0, intoBar / kAttack);
    const double ending = std::clamp((total - t) / kFadeOut, 0.0, 1.0);
    const double detuneLeft = std::pow(2.0, -4.0 / 1200.0), detuneRight = std::pow(2.0, 4.0 / 1200.0);
    left = swell * chord(bar, t, detuneLeft);
    right = swell * chord(bar, t, detuneRight);
    if (bar > 0 && swell < 1.0) {
        left += (1.0 - swell) * chord(bar - 1, t, detuneLeft);
        right += (1.0 - swell) * chord(bar - 1, t, detuneRight);
    }
    left *= ending;
    right *= ending;
}

template <typename Sample>
int DemoSource::readFrames(Sample* left, Sample* right, int frames)
{
    const int n = static_cast<int>(std::min<int64_t>(frames, totalFrames_ - position_));
    for (int i = 0; i < n; ++i) {
        double l = 0.0, r = 0.0;
        frameAt(position_ + i, l, r);
        left[i] = static_cast<Sample>(l);
        right[i] = static_cast<Sample>(r);
    }
    position_ += n;
    return n;
}

int DemoSource::read(float* left, float* right, int frames)
{
    return readFrames(left, right, frames);
}

int DemoSource::read(double* left, double* right, int frames)
{
    return readFrames(left, right, frames);
}

} // namespace tessarel::render
