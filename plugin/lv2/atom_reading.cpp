#include "plugin/lv2/atom_reading.h"

#include <cmath>

#include <lv2/atom/util.h>

namespace tessarel::lv2 {

uint32_t objectType(const LV2_Atom& atom, const Urids& urids)
{
    if ((atom.type != urids.atomObject && atom.type != urids.atomBlank) || atom.size < sizeof(LV2_Atom_Object_Body))
        return 0;
    return reinterpret_cast<const LV2_Atom_Object_Body*>(&atom + 1)->otype;
}

const LV2_Atom* objectProperty(const LV2_Atom& object, uint32_t key)
{
    const LV2_Atom* found = nullptr;
    forEachProperty(object, [&](uint32_t propertyKey, const LV2_Atom& value) {
        if (found == nullptr && propertyKey == key)
            found = &value;
    });
    return found;
}

bool numberValue(const LV2_Atom* atom, const Urids& urids, double& value)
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
