#include "plugin/lv2/time_position.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>

#include "plugin/lv2/atom_reading.h"

namespace tessarel::lv2 {

namespace {

constexpr double kNotGiven = std::numeric_limits<double>::quiet_NaN();

// The fields a position object may give, as indexes.
enum FieldIndex : int8_t { kBeat, kBeatsPerMinute, kSpeed, kBar, kBarBeat, kBeatsPerBar, kBeatUnit, kFieldCount };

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

TimePosition positionOf(const double (&values)[kFieldCount])
{
    TimePosition position{kNotGiven, values[kBeatsPerMinute], values[kSpeed], kNotGiven, kNotGiven};
    const double beat = values[kBeat], bar = values[kBar], barBeat = values[kBarBeat];
    const double beatsPerBar = values[kBeatsPerBar];
    double beatUnit = values[kBeatUnit];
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

template <class Value>
Value valueAt(const uint8_t* place)
{
    Value value;
    std::memcpy(&value, place, sizeof value);
    return value;
}

uint64_t wordAt(const uint8_t* place) { return valueAt<uint64_t>(place); }

} // namespace

double TimePositionReader::numberAt(const uint8_t* value, Number number)
{
    switch (number) {
    case Number::float32: return static_cast<double>(valueAt<float>(value));
    case Number::float64: return valueAt<double>(value);
    case Number::int32: return static_cast<double>(valueAt<int32_t>(value));
    default: return static_cast<double>(valueAt<int64_t>(value));
    }
}

uint64_t TimePositionReader::bitsAt(const uint8_t* value, Number number)
{
    if (number == Number::float64 || number == Number::int64)
        return wordAt(value);
    return valueAt<uint32_t>(value);
}

TimePosition TimePositionReader::read(const LV2_Atom& object, const Urids& urids)
{
    if (placeCount < 0 || object.size != objectSize)
        return walk(object, urids);
    // One pass: every remembered header compared, and a number whose bits
    // changed converted (one with the bits it had gives the value it gave:
    // tempo, speed and signature only compare). Should a header differ, the
    // walk reads the whole object again.
    const auto* body = reinterpret_cast<const uint8_t*>(&object + 1);
    uint64_t differs = 0;
    for (int i = 0; i < placeCount; ++i) {
        Place& place = places[i];
        const uint8_t* property = body + place.offset;
        differs |= (wordAt(property) ^ place.keyWord) |
                   (wordAt(property + offsetof(LV2_Atom_Property_Body, value)) ^ place.atomWord);
        if (place.field < 0)
            continue;
        const uint8_t* number = property + sizeof(LV2_Atom_Property_Body);
        const uint64_t bits = bitsAt(number, place.number);
        if (bits != place.bits) {
            place.bits = bits;
            const double value = numberAt(number, place.number);
            values[place.field] = std::isfinite(value) ? value : kNotGiven;
        }
    }
    return differs == 0 ? positionOf(values) : walk(object, urids);
}

TimePosition TimePositionReader::walk(const LV2_Atom& object, const Urids& urids)
{
    static_assert(kFields == kFieldCount);
    std::fill(std::begin(values), std::end(values), kNotGiven);
    int count = 0;
    uint32_t given = 0; // the fields given as numbers, as bits
    bool givenTwice = false;
    const auto* body = reinterpret_cast<const uint8_t*>(&object + 1);
    forEachProperty(object, [&](uint32_t key, const LV2_Atom& value) {
        int8_t field = key == urids.timeBeat             ? kBeat
                       : key == urids.timeBeatsPerMinute ? kBeatsPerMinute
                       : key == urids.timeSpeed          ? kSpeed
                       : key == urids.timeBar            ? kBar
                       : key == urids.timeBarBeat        ? kBarBeat
                       : key == urids.timeBeatsPerBar    ? kBeatsPerBar
                       : key == urids.timeBeatUnit       ? kBeatUnit
                                                         : -1;
        double number = kNotGiven;
        if (field >= 0 && !numberValue(&value, urids, number))
            field = -1; // not a number: goes nowhere
        if (field >= 0) {
            givenTwice = givenTwice || (given & (1u << field)) != 0;
            given |= 1u << field;
            if (std::isfinite(number))
                values[field] = number; // the later finite value counts
        }
        // Remember the place (with its header) to find it again.
        if (count < kPlaces) {
            const auto* property = reinterpret_cast<const uint8_t*>(&value) - offsetof(LV2_Atom_Property_Body, value);
            const Number kind = value.type == urids.atomFloat    ? Number::float32
                                : value.type == urids.atomDouble ? Number::float64
                                : value.type == urids.atomInt    ? Number::int32
                                                                 : Number::int64;
            const auto* at = reinterpret_cast<const uint8_t*>(&value + 1);
            places[count] = {static_cast<uint32_t>(property - body), field, kind, wordAt(property),
                             wordAt(reinterpret_cast<const uint8_t*>(&value)), field >= 0 ? bitsAt(at, kind) : 0};
        }
        ++count;
    });
    // An object with more properties than places, or with a field given
    // twice, is walked every time.
    placeCount = count <= kPlaces && !givenTwice ? count : -1;
    objectSize = object.size;
    return positionOf(values);
}

TimePosition readTimePosition(const LV2_Atom& object, const Urids& urids)
{
    TimePositionReader reader;
    return reader.read(object, urids);
}

} // namespace tessarel::lv2
