#pragma once
// Reading atoms from a host or a UI without trusting their sizes: every
// event and property is checked to lie inside its container before it is
// read. Nothing here allocates.
#include <cstdint>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>

#include "plugin/lv2/urids.h"

namespace tessarel::lv2 {

// Calls visit(frames, atom) for each event of a sequence whose timestamps
// are in frames, in order, stopping at the first event that does not fit.
// A sequence of another type or unit is skipped whole.
template <class Visit>
void forEachEvent(const LV2_Atom_Sequence* sequence, const Urids& urids, Visit&& visit)
{
    if (sequence == nullptr || sequence->atom.type != urids.atomSequence ||
        sequence->atom.size < sizeof(LV2_Atom_Sequence_Body))
        return;
    if (sequence->body.unit != 0 && sequence->body.unit != urids.atomFrameTime)
        return;
    const uint32_t end = sequence->atom.size;
    uint32_t offset = sizeof(LV2_Atom_Sequence_Body);
    const auto* base = reinterpret_cast<const uint8_t*>(&sequence->body);
    while (offset < end && end - offset >= sizeof(LV2_Atom_Event)) { // the last event's padding may pass the end
        const auto* event = reinterpret_cast<const LV2_Atom_Event*>(base + offset);
        if (event->body.size > end - offset - sizeof(LV2_Atom_Event))
            return;
        visit(event->time.frames, event->body);
        offset += lv2_atom_pad_size(static_cast<uint32_t>(sizeof(LV2_Atom_Event)) + event->body.size);
    }
}

// The object's type when `atom` is an object (atom:Object, or the older
// atom:Blank), else 0. (Inline: hosts send a time position every block.)
inline uint32_t objectType(const LV2_Atom& atom, const Urids& urids)
{
    if ((atom.type != urids.atomObject && atom.type != urids.atomBlank) || atom.size < sizeof(LV2_Atom_Object_Body))
        return 0;
    return reinterpret_cast<const LV2_Atom_Object_Body*>(&atom + 1)->otype;
}

// Calls visit(key, value) for each property of an object (atom:Object or
// atom:Blank), in order, stopping at the first that does not fit.
template <class Visit>
void forEachProperty(const LV2_Atom& object, Visit&& visit)
{
    if (object.size < sizeof(LV2_Atom_Object_Body))
        return;
    const uint32_t end = object.size;
    uint32_t offset = sizeof(LV2_Atom_Object_Body);
    const auto* base = reinterpret_cast<const uint8_t*>(&object + 1);
    while (offset < end && end - offset >= sizeof(LV2_Atom_Property_Body)) {
        const auto* property = reinterpret_cast<const LV2_Atom_Property_Body*>(base + offset);
        if (property->value.size > end - offset - sizeof(LV2_Atom_Property_Body))
            return;
        visit(property->key, property->value);
        offset += lv2_atom_pad_size(static_cast<uint32_t>(sizeof(LV2_Atom_Property_Body)) + property->value.size);
    }
}

// The value of property `key` of an object, or null when it has none (or a
// property does not fit the object).
const LV2_Atom* objectProperty(const LV2_Atom& object, uint32_t key);

// A number of any atom numeric type, as double; false for anything else.
// (Inline: hosts send a time position every block.)
inline bool numberValue(const LV2_Atom* atom, const Urids& urids, double& value)
{
    if (atom == nullptr)
        return false;
    const void* body = atom + 1;
    if (atom->type == urids.atomFloat && atom->size >= sizeof(float))
        value = static_cast<double>(*static_cast<const float*>(body)); // widened, never narrowed
    else if (atom->type == urids.atomDouble && atom->size >= sizeof(double))
        value = *static_cast<const double*>(body);
    else if (atom->type == urids.atomInt && atom->size >= sizeof(int32_t))
        value = static_cast<double>(*static_cast<const int32_t*>(body));
    else if (atom->type == urids.atomLong && atom->size >= sizeof(int64_t))
        value = static_cast<double>(*static_cast<const int64_t*>(body));
    else
        return false;
    return true;
}


} // namespace tessarel::lv2
