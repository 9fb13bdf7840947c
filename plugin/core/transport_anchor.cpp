#include "plugin/core/transport_anchor.h"

#include <cmath>

namespace tessarel {

void TransportAnchor::anchor(double quarters, double beatsPerMinute, double speed, double sampleRate)
{
    // The position extrapolated to this frame, only when the event gives none.
    anchorQuarters = std::isfinite(quarters) ? quarters : now(sampleRate).ppqPos;
    if (std::isfinite(beatsPerMinute) && beatsPerMinute > 0.0)
        bpm = beatsPerMinute;
    rollSpeed = std::isfinite(speed) ? speed : 0.0;
    framesSinceAnchor = 0;
}

} // namespace tessarel
