#pragma once
// The shape preview's picture and the Shape switch's position, both in
// single precision.
namespace tessarel::editor {

// Picture value of the 99-picture preview for shape s (0, 0.5 or 1) and
// Adjust d: each shape owns 33 pictures, Adjust moves through them.
constexpr float previewValue(float shape, float adjust)
{
    return (shape * 66.0f + adjust * 32.0f + 0.5f) * 0.01010101f;
}

// The three switch positions for a Shape value from the effect.
constexpr float shapeSwitchPosition(float value)
{
    if (value > 0.6666667f)
        return 1.0f;
    if (value > 0.33333334f)
        return 0.5f;
    return 0.0f;
}

} // namespace tessarel::editor
