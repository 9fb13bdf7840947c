#pragma once
// The musical position a time:Position object gives, in quarter notes, with
// its tempo and transport speed. A field that is absent, of a non-numeric
// type or not finite is reported as NaN, so that the transport anchor keeps
// what it had.
#include <cstdint>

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

// Reads time:Position objects (`object` must be one, see objectType).
// Walking an object is a chain of loads (each property's place follows from
// the size of the one before), and hosts send the same properties in the
// same order every block, writing the values that move (the beat, the bar)
// in place. So the reader remembers where the last object's properties
// were, with their headers and the bits of their numbers: when the object
// has the same size and every remembered header is found again, the
// properties are read from those places in one pass, and only the numbers
// whose bits changed are converted; otherwise the object is walked.
class TimePositionReader {
public:
    TimePosition read(const LV2_Atom& object, const Urids& urids);

private:
    enum class Number : uint8_t { float32, float64, int32, int64 };
    struct Place {
        uint32_t offset;   // of the property body, from the object body
        int8_t field;      // the field its number gives, or -1
        Number number;     // the number's type (a field's)
        uint64_t keyWord;  // key and context, as the object holds them
        uint64_t atomWord; // the value's size and type
        uint64_t bits;     // the number's bytes when last read (a field's)
    };
    static constexpr int kPlaces = 12; // more than any host sends
    static constexpr int kFields = 7;  // the fields an object may give

    TimePosition walk(const LV2_Atom& object, const Urids& urids);
    static uint64_t bitsAt(const uint8_t* value, Number number); // 4 or 8 bytes
    static double numberAt(const uint8_t* value, Number number);

    uint32_t objectSize = 0;
    int placeCount = -1; // -1: nothing remembered
    Place places[kPlaces] = {};
    double values[kFields] = {}; // the last object's (NaN: not given or not finite)
};

// One object read by a reader that remembers nothing.
TimePosition readTimePosition(const LV2_Atom& object, const Urids& urids);

} // namespace tessarel::lv2
