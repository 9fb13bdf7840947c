#include "plugin/lv2/time_position.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "plugin/lv2/atom_reading.h"

namespace tessarel::lv2 {

namespace {

constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

} // namespace

namespace {

// The fields a position object may give.
enum Field : int8_t { kBeat, kBeatsPerMinute, kSpeed, kBar, kBarBeat, kBeatsPerBar, kBeatUnit, kFieldCount };

struct Fields {
    double value[kFieldCount] = {kNotGiven, kNotGiven, kNotGiven, kNotGiven, kNotGiven, kNotGiven, kNotGiven};
};

// beats x 4 / beatUnit. With quarters as the unit that is the beat itself
// (times 4 and by 4 are exact for a normal number or zero that does not
// overflow): no division on the way into the block.
double quartersOfBeats(double beats, double beatUnit)
{
    const double size = std::fabs(beats);
    if (beatUnit == 4.0 && (size == 0.0 || (size >= std::numeric_limits<double>::min() &&
                                            size <= std::numeric_limits<double>::max() / 4.0)))
        return beats;
    return beats * 4.0 / beatUnit;
}

TimePosition positionOf(const Fields& fields)
{
    TimePosition position{kNotGiven, fields.value[kBeatsPerMinute], fields.value[kSpeed], kNotGiven, kNotGiven};
    const double beat = fields.value[kBeat], bar = fields.value[kBar], barBeat = fields.value[kBarBeat];
    const double beatsPerBar = fields.value[kBeatsPerBar];
    double beatUnit = fields.value[kBeatUnit];
    position.beatsPerBar = beatsPerBar;
    position.beatUnit = beatUnit;
    // A beat unit that is not a positive number means quarters.
    if (!(beatUnit > 0.0))
        beatUnit = 4.0;
    if (!std::isnan(beat))
        position.quarters = quartersOfBeats(beat, beatUnit);
    else if (!std::isnan(bar) && !std::isnan(barBeat) && beatsPerBar > 0.0)
        position.quarters = (bar * beatsPerBar + barBeat) * 4.0 / beatUnit;
    if (!std::isfinite(position.quarters))
        position.quarters = kNotGiven;
    return position;
}

} // namespace

TimePosition TimePositionReader::read(const LV2_Atom& object, const Urids& urids)
{
    if (placeCount < 0 || object.size != objectSize)
        return walk(object, urids);
    // Every remembered header compared at once (the places do not depend
    // on each other's loads).
    const auto* body = reinterpret_cast<const uint8_t*>(&object + 1);
    uint32_t differs = 0;
    for (int i = 0; i < placeCount; ++i) {
        const Place& place = places[i];
        const auto* property = reinterpret_cast<const LV2_Atom_Property_Body*>(body + place.offset);
        differs |= (property->key ^ place.key) | (property->value.size ^ place.size) |
                   (property->value.type ^ place.type);
    }
    return differs == 0 ? fromPlaces(object) : walk(object, urids);
}

TimePosition TimePositionReader::fromPlaces(const LV2_Atom& object) const
{
    const auto* body = reinterpret_cast<const uint8_t*>(&object + 1);
    Fields fields;
    for (int i = 0; i < readCount; ++i) {
        const Read& read = reads[i];
        const void* value = body + read.offset;
        double number;
        switch (read.number) {
        case Number::float32: number = static_cast<double>(*static_cast<const float*>(value)); break;
        case Number::float64: number = *static_cast<const double*>(value); break;
        case Number::int32: number = static_cast<double>(*static_cast<const int32_t*>(value)); break;
        default: number = static_cast<double>(*static_cast<const int64_t*>(value)); break;
        }
        if (std::isfinite(number))
            fields.value[read.field] = number;
    }
    return positionOf(fields);
}

TimePosition TimePositionReader::walk(const LV2_Atom& object, const Urids& urids)
{
    Fields fields;
    int count = 0;
    readCount = 0;
    const auto* body = reinterpret_cast<const uint8_t*>(&object + 1);
    forEachProperty(object, [&](uint32_t key, const LV2_Atom& value) {
        const int8_t field = key == urids.timeBeat             ? kBeat
                             : key == urids.timeBeatsPerMinute ? kBeatsPerMinute
                             : key == urids.timeSpeed          ? kSpeed
                             : key == urids.timeBar            ? kBar
                             : key == urids.timeBarBeat        ? kBarBeat
                             : key == urids.timeBeatsPerBar    ? kBeatsPerBar
                             : key == urids.timeBeatUnit       ? kBeatUnit
                                                               : -1;
        double number = kNotGiven;
        const bool numeric = field >= 0 && numberValue(&value, urids, number);
        if (numeric && std::isfinite(number))
            fields.value[field] = number;
        // Remember the place; only numbers that go somewhere are read again.
        if (count < kPlaces) {
            const auto offset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&value) - body);
            places[count] = {static_cast<uint32_t>(offset - offsetof(LV2_Atom_Property_Body, value)), key, value.size,
                             value.type};
            if (numeric) {
                const Number kind = value.type == urids.atomFloat    ? Number::float32
                                    : value.type == urids.atomDouble ? Number::float64
                                    : value.type == urids.atomInt    ? Number::int32
                                                                     : Number::int64;
                reads[readCount++] = {static_cast<uint32_t>(offset + sizeof(LV2_Atom)), field, kind};
            }
        }
        ++count;
    });
    // An object with more properties than places is walked every time.
    placeCount = count <= kPlaces ? count : -1;
    objectSize = object.size;
    return positionOf(fields);
}

TimePosition readTimePosition(const LV2_Atom& object, const Urids& urids)
{
    TimePositionReader reader;
    return reader.read(object, urids);
}

} // namespace tessarel::lv2
