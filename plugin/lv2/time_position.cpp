#include "plugin/lv2/time_position.h"

#include <cmath>
#include <limits>

#include "plugin/lv2/atom_reading.h"

namespace tessarel::lv2 {

namespace {

constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

} // namespace

TimePosition readTimePosition(const LV2_Atom& object, const Urids& urids)
{
    // One walk over the properties (hosts send a few, every block).
    double beat = kNotGiven, bar = kNotGiven, barBeat = kNotGiven, beatsPerBar = kNotGiven, beatUnit = kNotGiven;
    TimePosition position{kNotGiven, kNotGiven, kNotGiven, kNotGiven, kNotGiven};
    forEachProperty(object, [&](uint32_t key, const LV2_Atom& value) {
        double* field = key == urids.timeBeat             ? &beat
                        : key == urids.timeBeatsPerMinute ? &position.beatsPerMinute
                        : key == urids.timeSpeed          ? &position.speed
                        : key == urids.timeBar            ? &bar
                        : key == urids.timeBarBeat        ? &barBeat
                        : key == urids.timeBeatsPerBar    ? &beatsPerBar
                        : key == urids.timeBeatUnit       ? &beatUnit
                                                          : nullptr;
        double number = kNotGiven;
        if (field != nullptr && numberValue(&value, urids, number) && std::isfinite(number))
            *field = number;
    });

    position.beatsPerBar = beatsPerBar;
    position.beatUnit = beatUnit;
    // A beat unit that is not a positive number means quarters.
    if (!(beatUnit > 0.0))
        beatUnit = 4.0;
    if (!std::isnan(beat))
        position.quarters = beat * 4.0 / beatUnit;
    else if (!std::isnan(bar) && !std::isnan(barBeat) && beatsPerBar > 0.0)
        position.quarters = (bar * beatsPerBar + barBeat) * 4.0 / beatUnit;
    if (!std::isfinite(position.quarters))
        position.quarters = kNotGiven;
    return position;
}

} // namespace tessarel::lv2
