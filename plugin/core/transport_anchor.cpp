/*
 * Keeps the last transport event and works out later positions from it; anchor itself calls now
 * for a fallback position.
 */
#include "plugin/core/transport_anchor.h"

#include <cmath>

namespace tessarel {

engine::HostTime TransportAnchor::now(double sampleRate) const
{
    engine::HostTime time;
    time.valid = true;
    time.tempo = bpm;
    time.ppqPos = anchorQuarters;
    if (framesSinceAnchor != 0 && rollSpeed != 0.0 && sampleRate > 0.0)
        time.ppqPos = anchorQuarters + static_cast<double>(framesSinceAnchor) * rollSpeed * bpm / (60.0 * sampleRate);
    return time;
}

void TransportAnchor::anchor(double quarters, double beatsPerMinute, double speed, double sampleRate)
{
    // Taken before any field changes, since it needs the old tempo, speed and frame count: 24000
    // frames at 48000 Hz, speed 1 and 120 BPM add one quarter.
    const double held = now(sampleRate).ppqPos;
    if (std::isfinite(beatsPerMinute) && beatsPerMinute > 0.0)
        bpm = beatsPerMinute;
    rollSpeed = std::isfinite(speed) ? speed : 0.0;
    anchorQuarters = std::isfinite(quarters) ? quarters : held;
    framesSinceAnchor = 0;
}

} // namespace tessarel
