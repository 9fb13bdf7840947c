#pragma once
// The data of a host feature by URI, or null when the host offers none.
#include <cstring>

#include <lv2/core/lv2.h>

namespace tessarel::lv2 {

inline const void* featureData(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f)
        if ((*f)->URI != nullptr && std::strcmp((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

} // namespace tessarel::lv2
