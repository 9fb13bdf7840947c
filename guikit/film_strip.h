#pragma once
// Which picture of a strip of `count` shows a value from 0 to 1: the whole
// part of value * (count - 1) + 0.5, in single precision; 0 for a value of
// 0 or less (and NaN), the last picture for anything beyond.
#include <cstdint>

inline int32_t pictureIndex(float value, int32_t count)
{
    if (count <= 1 || !(value > 0.0f))
        return 0;
    const float position = value * static_cast<float>(count - 1) + 0.5f;
    if (!(position < static_cast<float>(count)))
        return count - 1;
    return static_cast<int32_t>(position);
}
