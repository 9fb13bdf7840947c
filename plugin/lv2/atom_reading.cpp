/*
 * Finds one property by scanning the whole object; the visitor cannot stop the scan, so the null
 * check keeps the first match.
 */
#include "plugin/lv2/atom_reading.h"

#include <cmath>

#include <lv2/atom/util.h>

namespace tessarel::lv2 {

const LV2_Atom* objectProperty(const LV2_Atom& object, uint32_t key)
{
    const LV2_Atom* found = nullptr;
    forEachProperty(object, [&](uint32_t propertyKey, const LV2_Atom& value) {
        if (found == nullptr && propertyKey == key)
            found = &value;
    });
    return found;
}

} // namespace tessarel::lv2
