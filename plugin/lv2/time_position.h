#pragma once
// The musical position a time:Position object gives, in quarter notes, with
// its tempo and transport speed. A field that is absent, of a non-numeric
// type or not finite is reported as NaN, so that the transport anchor keeps
// what it had.
#include <lv2/atom/atom.h>

#include "plugin/lv2/urids.h"

namespace tessarel::lv2 {

struct TimePosition {
    double quarters;       // time:beat x 4 / beatUnit, else (bar x beatsPerBar + barBeat) x 4 / beatUnit
    double beatsPerMinute; // time:beatsPerMinute
    double speed;          // time:speed
    double beatsPerBar;    // time:beatsPerBar, for the bars of MIDI pattern actions
    double beatUnit;       // time:beatUnit as given (NaN: none)
};

// `object` must be a time:Position object (see objectType).
TimePosition readTimePosition(const LV2_Atom& object, const Urids& urids);

} // namespace tessarel::lv2
