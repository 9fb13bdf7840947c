#pragma once
// Host time for formats that deliver transport as events inside a block
// (LV2 time:Position, CLAP transport): the last event is the anchor, and the
// position at any later frame is extrapolated from it. Before any event the
// host counts as stopped at 0 at 120 BPM, so the gate runs on.
#include <cmath>
#include <cstdint>

#include "engine/step_clock.h"

namespace tessarel {

class TransportAnchor {
public:
    // A transport event at the current frame. A tempo that is not a
    // positive finite number keeps the previous one; a position that is not
    // finite keeps the one extrapolated to this frame; a speed that is not
    // finite counts as stopped (0).
    // (Inline, as now(): hosts send one every block.)
    void anchor(double quarters, double beatsPerMinute, double speed, double sampleRate)
    {
        // The position extrapolated to this frame, only when the event gives none.
        anchorQuarters = std::isfinite(quarters) ? quarters : now(sampleRate).ppqPos;
        if (std::isfinite(beatsPerMinute) && beatsPerMinute > 0.0)
            bpm = beatsPerMinute;
        rollSpeed = std::isfinite(speed) ? speed : 0.0;
        framesSinceAnchor = 0;
    }

    // Frames processed since the anchor.
    void advance(int32_t frames) { framesSinceAnchor += frames; }

    // The position for the piece that starts now:
    // anchorQuarters + framesSinceAnchor * speed * bpm / (60 * sampleRate).
    // (Inline: every piece of every block asks.)
    engine::HostTime now(double sampleRate) const
    {
        engine::HostTime time;
        time.valid = true;
        time.tempo = bpm;
        time.ppqPos = anchorQuarters;
        if (framesSinceAnchor != 0 && rollSpeed != 0.0 && sampleRate > 0.0)
            time.ppqPos =
                anchorQuarters + static_cast<double>(framesSinceAnchor) * rollSpeed * bpm / (60.0 * sampleRate);
        return time;
    }

private:
    double anchorQuarters = 0.0;
    double bpm = engine::kDefaultTempo;
    double rollSpeed = 0.0;
    int64_t framesSinceAnchor = 0;
};

} // namespace tessarel
