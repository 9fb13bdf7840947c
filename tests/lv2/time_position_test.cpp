// Reading time:Position objects and sequences, alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <lv2/atom/forge.h>
#include <lv2/time/time.h>

#include "plugin/lv2/atom_reading.h"
#include "plugin/lv2/time_position.h"
#include "tests/lv2/lv2_test_host.h"

using namespace tessarel::lv2;
using tessarel::lv2test::urids;

namespace {

// Builds time:Position atoms from short field lists and checks what the plug-in's reader makes of
// them. A test lists its fields, position() forges them into an atom, and read() decodes that atom
// with the stateless readTimePosition(). One test compares a TimePositionReader, which keeps state
// between objects, with that stateless result. In the results NaN stands for "not given", so
// expectations use isnan where a field is missing or unusable. The last test leaves positions
// aside and walks a hand-built event sequence.
struct Field {
    const char* key;
    char type; // 'f' float, 'd' double, 'i' int, 'l' long
    double value;
};

// Forges the fields in list order and keeps duplicates, so a test controls both the layout and
// which duplicate comes last. The whole 512-byte buffer is returned, zeros after the object
// included; the size in the atom's header tells a reader where the object ends.
std::vector<uint8_t> position(const std::vector<Field>& fields)
{
    std::vector<uint8_t> buffer(512);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, urids().feature());
    lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, urids().map(LV2_TIME__Position));
    for (const Field& field : fields) {
        lv2_atom_forge_key(&forge, urids().map(field.key));
        // The type letter decides the bytes on the wire: 'f' and 'i' take 4, 'd' and 'l' take 8.
        // Tests use this to swap a type without moving the properties after it.
        switch (field.type) {
        case 'f': lv2_atom_forge_float(&forge, static_cast<float>(field.value)); break;
        case 'd': lv2_atom_forge_double(&forge, field.value); break;
        case 'i': lv2_atom_forge_int(&forge, static_cast<int32_t>(field.value)); break;
        // Any letter other than f, d or i is written as a long.
        default: lv2_atom_forge_long(&forge, static_cast<int64_t>(field.value)); break;
        }
    }
    lv2_atom_forge_pop(&forge, &frame);
    return buffer;
}

// Decodes with no memory of earlier objects. The type check does not stop the test, so a wrong
// object type is reported and the read still happens.
TimePosition read(const std::vector<Field>& fields)
{
    // These ids come from the same map the forge used; with another map the keys in the atom would
    // not match.
    const Urids ids(*urids().feature());
    const std::vector<uint8_t> atom = position(fields);
    const auto& object = *reinterpret_cast<const LV2_Atom*>(atom.data());
    EXPECT_EQ(objectType(object, ids), ids.timePosition);
    return readTimePosition(object, ids);
}

} // namespace

TEST(Lv2TimePosition, QuartersFromBeatOrFromBarAndBarBeat)
{
    struct Case {
        const char* what;
        std::vector<Field> fields;
        double quarters;
    };
    // Quarters are beats * 4 / beatUnit, and beats are bar * beatsPerBar + barBeat when no beat is
    // given. Bar 5 in 3/4 with barBeat 1.25 gives 5 * 3 + 1.25 = 16.25; bar 2 in 6/8 with barBeat
    // 3 gives 15 eighths, so 7.5.
    const Case cases[] = {
        {"beat in quarters", {{LV2_TIME__beat, 'd', 10.3}}, 10.3},
        {"beat in eighths", {{LV2_TIME__beat, 'd', 7.0}, {LV2_TIME__beatUnit, 'i', 8}}, 3.5},
        {"beat in halves, as a float", {{LV2_TIME__beat, 'f', 1.5}, {LV2_TIME__beatUnit, 'f', 2}}, 3.0},
        {"beat wins over bar", {{LV2_TIME__beat, 'd', 2.0}, {LV2_TIME__bar, 'l', 9}, {LV2_TIME__barBeat, 'f', 1},
                                 {LV2_TIME__beatsPerBar, 'f', 4}}, 2.0},
        // Ardour's way: 0-based bar, beat in the bar, 3/4.
        {"bar and barBeat", {{LV2_TIME__bar, 'l', 5}, {LV2_TIME__barBeat, 'f', 1.25}, {LV2_TIME__beatsPerBar, 'f', 3},
                              {LV2_TIME__beatUnit, 'i', 4}}, 16.25},
        {"bar in 6/8", {{LV2_TIME__bar, 'l', 2}, {LV2_TIME__barBeat, 'f', 3}, {LV2_TIME__beatsPerBar, 'f', 6},
                         {LV2_TIME__beatUnit, 'i', 8}}, 7.5},
        {"a beat unit of 0 means quarters", {{LV2_TIME__beat, 'd', 5.0}, {LV2_TIME__beatUnit, 'i', 0}}, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(c.fields).quarters, c.quarters);
    }
}

TEST(Lv2TimePosition, MissingOrUnusableFieldsAreNotGiven)
{
    const TimePosition empty = read({});
    EXPECT_TRUE(std::isnan(empty.quarters));
    EXPECT_TRUE(std::isnan(empty.beatsPerMinute));
    EXPECT_TRUE(std::isnan(empty.speed));
    // A bar without beats per bar says nothing about the position.
    EXPECT_TRUE(std::isnan(read({{LV2_TIME__bar, 'l', 3}, {LV2_TIME__barBeat, 'f', 1}}).quarters));
    EXPECT_TRUE(std::isnan(read({{LV2_TIME__beat, 'd', INFINITY}}).quarters));

    // A speed of 0 is a given value (stopped) and must stay distinct from the NaN of a missing
    // one.
    const TimePosition full = read({{LV2_TIME__beatsPerMinute, 'f', 128.5}, {LV2_TIME__speed, 'f', 0.0}});
    EXPECT_EQ(full.beatsPerMinute, 128.5);
    EXPECT_EQ(full.speed, 0.0);
    // Tempo arrives as a float and is widened, never rounded to something else.
    EXPECT_EQ(read({{LV2_TIME__beatsPerMinute, 'f', 133.3}}).beatsPerMinute, static_cast<double>(133.3f));
}

TEST(Lv2TimePosition, QuartersInFourFourTimeAreTheBeatWhereverItIsExact)
{
    const double huge = std::numeric_limits<double>::max() / 2.0; // times 4 overflows
    const double tiny = std::numeric_limits<double>::denorm_min();
    // The smallest denormal survives only if the multiplication comes first: tiny * 4 / 4 is tiny
    // again, while tiny / 4 would round to 0.
    const std::pair<double, double> cases[] = {{0.0, 0.0}, {-0.0, -0.0}, {-3.75, -3.75}, {tiny, tiny * 4.0 / 4.0}};
    for (const auto& [beat, quarters] : cases) {
        SCOPED_TRACE(beat);
        const double got = read({{LV2_TIME__beat, 'd', beat}, {LV2_TIME__beatUnit, 'i', 4}}).quarters;
        // -0.0 == 0.0 holds, so the comparison below would miss a lost sign.
        EXPECT_EQ(std::signbit(got), std::signbit(quarters));
        EXPECT_EQ(got, quarters);
    }
    // The beat itself is finite, but its product with 4 is infinite, so no position may come out.
    EXPECT_TRUE(std::isnan(read({{LV2_TIME__beat, 'd', huge}}).quarters));
}

// A reader remembers the last object's layout: whatever the next object
// changes (a key, a type of the same size, the number of properties), it
// reads it as a reader that remembers nothing does.
TEST(Lv2TimePosition, AReaderThatRemembersTheLastLayoutReadsEveryObjectAsAFreshOne)
{
    // The order matters, as the edits below address fields by index: 1 is speed, 4 beat, 7 tempo.
    // Bar and beat agree: 3 * 4 + 2.5 = 14.5.
    const std::vector<Field> ardour = {{LV2_TIME__frame, 'l', 96000},       {LV2_TIME__speed, 'f', 1},
                                       {LV2_TIME__bar, 'l', 3},            {LV2_TIME__barBeat, 'f', 2.5},
                                       {LV2_TIME__beat, 'd', 14.5},        {LV2_TIME__beatUnit, 'i', 4},
                                       {LV2_TIME__beatsPerBar, 'f', 4},    {LV2_TIME__beatsPerMinute, 'f', 128}};
    auto with = [&](std::size_t at, Field field) {
        std::vector<Field> fields = ardour;
        fields[at] = field;
        return fields;
    };
    // Without its last field the object has no tempo, so a tempo kept from the object before would
    // show up as a difference.
    std::vector<Field> shorter = ardour;
    shorter.pop_back();
    std::vector<Field> longer = ardour;
    longer.push_back({LV2_TIME__beat, 'd', 99.0}); // a later duplicate wins
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    std::vector<Field> withoutBeat = ardour; // the position from bar and barBeat
    withoutBeat[4] = {LV2_TIME__frame, 'd', 7};
    std::vector<Field> beatTwice = ardour;   // a later non-finite duplicate does not count
    beatTwice[0] = {LV2_TIME__beat, 'd', 3.0};
    beatTwice[4] = {LV2_TIME__beat, 'd', kNaN};
    // Same layout as beatTwice, with just the second beat's value changed. Going from one to the
    // other shows that which duplicate counts is decided by the values, not once per layout.
    std::vector<Field> beatTwiceFinite = beatTwice;
    beatTwiceFinite[4].value = 5.0;
    // Each entry is read right after the one before it, so the order is part of the test: the
    // neighbours make the change. Returning to ardour checks that nothing of the variant sticks.
    const std::vector<std::vector<Field>> sequence = {
        ardour,
        with(4, {LV2_TIME__beat, 'd', 15.25}),            // the values move on
        with(4, {LV2_TIME__beatsPerMinute, 'd', 15.25}),  // another key in the same place
        with(5, {LV2_TIME__beatUnit, 'f', 8}),            // another type of the same size
        with(1, {LV2_TIME__frame, 'f', 0}),               // a key that goes nowhere
        shorter, longer, ardour, {},
        // The same layout with other values: tempo, speed, signature,
        // values that stop and start being finite.
        ardour, with(7, {LV2_TIME__beatsPerMinute, 'f', 140}), with(1, {LV2_TIME__speed, 'f', 0}),
        with(6, {LV2_TIME__beatsPerBar, 'f', 7}), with(5, {LV2_TIME__beatUnit, 'i', 8}),
        with(4, {LV2_TIME__beat, 'd', kInfinity}), with(4, {LV2_TIME__beat, 'd', kNaN}), ardour,
        with(7, {LV2_TIME__beatsPerMinute, 'f', kNaN}), ardour,
        withoutBeat, with(3, {LV2_TIME__barBeat, 'f', 1.5}), withoutBeat,
        beatTwice, beatTwiceFinite, beatTwice, ardour,
    };
    const Urids ids(*urids().feature());
    // One reader for the whole sequence; created inside the loop, it would have nothing to
    // remember.
    TimePositionReader reader;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t> atom = position(sequence[i]);
        const auto& object = *reinterpret_cast<const LV2_Atom*>(atom.data());
        const TimePosition remembered = reader.read(object, ids);
        const TimePosition fresh = readTimePosition(object, ids);
        // NaN never equals itself, so two NaNs are accepted explicitly as "both not given".
        for (const auto& [a, b] : {std::pair{remembered.quarters, fresh.quarters},
                                   std::pair{remembered.beatsPerMinute, fresh.beatsPerMinute},
                                   std::pair{remembered.speed, fresh.speed},
                                   std::pair{remembered.beatsPerBar, fresh.beatsPerBar},
                                   std::pair{remembered.beatUnit, fresh.beatUnit}})
            EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << a << " " << b;
    }
    // The loop shows only that both readers agree. This pins an actual value: after ardour's
    // layout is remembered, the added ninth property must still be found.
    const std::vector<uint8_t> last = position(longer);
    reader.read(*reinterpret_cast<const LV2_Atom*>(position(ardour).data()), ids);
    EXPECT_EQ(reader.read(*reinterpret_cast<const LV2_Atom*>(last.data()), ids).quarters, 99.0);
}

TEST(Lv2TimePosition, SequenceEventsThatDoNotFitEndTheWalk)
{
    const Urids ids(*urids().feature());
    // Events hold 64-bit times, hence the alignment to 8.
    alignas(8) uint8_t buffer[256] = {};
    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer);
    sequence->atom.type = ids.atomSequence;
    auto* first = reinterpret_cast<LV2_Atom_Event*>(sequence + 1);
    first->time.frames = 4;
    first->body = {4, ids.atomInt};
    // A 4-byte body is padded to 8, so the second event starts 16 + 8 = 24 bytes after the first.
    auto* second = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(first) + sizeof(LV2_Atom_Event) + 8);
    second->time.frames = 9;
    second->body = {100000, ids.atomInt}; // far beyond the sequence
    // The size leaves out the sequence's own atom header: 8 + 2 * 24 = 56. The second event's
    // header therefore lies inside the sequence, and only its claimed body size runs past the end.
    sequence->atom.size = static_cast<uint32_t>(sizeof(LV2_Atom_Sequence_Body) + 2 * (sizeof(LV2_Atom_Event) + 8));

    std::vector<int64_t> seen;
    forEachEvent(sequence, ids, [&](int64_t frames, const LV2_Atom&) { seen.push_back(frames); });
    EXPECT_EQ(seen, std::vector<int64_t>{4});

    // The events stay as they were, so the type alone must keep even the valid first one from
    // being delivered.
    sequence->atom.type = ids.atomChunk; // not a sequence at all
    seen.clear();
    forEachEvent(sequence, ids, [&](int64_t frames, const LV2_Atom&) { seen.push_back(frames); });
    EXPECT_TRUE(seen.empty());
}
