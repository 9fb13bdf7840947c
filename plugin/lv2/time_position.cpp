#include "plugin/lv2/time_position.h"

#include <cmath>
#include <limits>

#include "plugin/lv2/atom_reading.h"

namespace tessarel::lv2 {

namespace {

constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

double finiteProperty(const LV2_Atom& object, uint32_t key, const Urids& urids)
{
    double value = kNotGiven;
    if (!numberValue(objectProperty(object, key), urids, value) || !std::isfinite(value))
        return kNotGiven;
    return value;
}

} // namespace

TimePosition readTimePosition(const LV2_Atom& object, const Urids& urids)
{
    TimePosition position{kNotGiven, kNotGiven, kNotGiven};
    position.beatsPerMinute = finiteProperty(object, urids.timeBeatsPerMinute, urids);
    position.speed = finiteProperty(object, urids.timeSpeed, urids);

    // A beat unit that is not a positive number means quarters.
    double beatUnit = finiteProperty(object, urids.timeBeatUnit, urids);
    if (!(beatUnit > 0.0))
        beatUnit = 4.0;

    const double beat = finiteProperty(object, urids.timeBeat, urids);
    if (!std::isnan(beat)) {
        position.quarters = beat * 4.0 / beatUnit;
    } else {
        const double bar = finiteProperty(object, urids.timeBar, urids);
        const double barBeat = finiteProperty(object, urids.timeBarBeat, urids);
        const double beatsPerBar = finiteProperty(object, urids.timeBeatsPerBar, urids);
        if (!std::isnan(bar) && !std::isnan(barBeat) && beatsPerBar > 0.0)
            position.quarters = (bar * beatsPerBar + barBeat) * 4.0 / beatUnit;
    }
    if (!std::isfinite(position.quarters))
        position.quarters = kNotGiven;
    return position;
}

} // namespace tessarel::lv2
