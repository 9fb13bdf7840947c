/*
 * Looks up an object's type and properties, leaving the bounds checks on properties to
 * forEachProperty.
 */
#include "plugin/lv2/atom_reading.h"

#include <cmath>

#include <lv2/atom/util.h>

namespace tessarel::lv2 {

uint32_t objectType(const LV2_Atom& atom, const Urids& urids)
{
    // The size test comes before the cast, so otype is known to lie inside the atom.
    if ((atom.type != urids.atomObject && atom.type != urids.atomBlank) || atom.size < sizeof(LV2_Atom_Object_Body))
        return 0;
    return reinterpret_cast<const LV2_Atom_Object_Body*>(&atom + 1)->otype;
}

const LV2_Atom* objectProperty(const LV2_Atom& object, uint32_t key)
{
    const LV2_Atom* found = nullptr;
    forEachProperty(object, [&](uint32_t propertyKey, const LV2_Atom& value) {
        // The first of duplicate keys wins; the walk cannot be cut short, so later matches are
        // passed over.
        if (found == nullptr && propertyKey == key)
            found = &value;
    });
    return found;
}

} // namespace tessarel::lv2
