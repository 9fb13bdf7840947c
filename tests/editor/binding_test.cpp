// How tags name parameters, and the single-precision values the Shape
// switch and the shape preview take.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/control_tags.h"
#include "editor/shape_preview.h"

using namespace tessarel::editor;

namespace {

TEST(ParameterForTag, KnobsSwitchesAndButtonsOnly)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {kTagMix, 0},   {kTagRate, 1},       {kTagSwing, 2},      {kTagShape, 3},      {kTagAdjust, 4},
        {kTagLink, 5},  {kTagTiedMode, 6},   {kTagNone, -1},      {kTagStatus, -1},    {kTagGatesLow, -1},
        {kTagTiesHigh, -1}, {kTagPreview, -1}, {kTagRandomise, -1}, {kTagLearn, -1},   {kTagSplash, -1},
        {7, -1},        {70, -1},            {-1, -1},
    };
    for (const auto& [tag, parameter] : cases)
        EXPECT_EQ(parameterForTag(tag), parameter) << tag;
}

TEST(StepParameter, RowsAndCells)
{
    // Gate 6 is cell 5 of the first gate row; tie 20 cell 3 of the second tie row.
    EXPECT_EQ(stepParameter(0, 5), 12);
    EXPECT_EQ(stepParameter(3, 3), 58);
    EXPECT_EQ(stepParameter(3, 3) - kTieOffset, 26);
    EXPECT_EQ(stepParameter(1, 0), 23);
}

TEST(ShapeSwitchPosition, ThreePositions)
{
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {0.33333334f, 0.0f}, {0.33333337f, 0.5f}, {0.5f, 0.5f},
        {0.6f, 0.5f}, {0.6666667f, 0.5f},  {0.6666668f, 1.0f},  {0.7f, 1.0f}, {1.0f, 1.0f},
    };
    for (const auto& [value, position] : cases)
        EXPECT_EQ(shapeSwitchPosition(value), position) << value;
}

// The picture the 99-picture preview shows for a value.
int previewPicture(float value)
{
    return static_cast<int>(value * 98.0f + 0.5f);
}

TEST(PreviewValue, EachShapeOwns33Pictures)
{
    EXPECT_EQ(previewValue(0.5f, 1.0f), 65.5f * 0.01010101f);
    const struct {
        float shape;
        int first;
    } shapes[] = {{0.0f, 0}, {0.5f, 33}, {1.0f, 66}};
    for (const auto& s : shapes) {
        EXPECT_EQ(previewPicture(previewValue(s.shape, 0.0f)), s.first);
        EXPECT_EQ(previewPicture(previewValue(s.shape, 1.0f)), s.first + 32);
        // Adjust walks through the shape's own pictures, one per 1/32.
        for (int k = 0; k <= 32; ++k)
            EXPECT_EQ(previewPicture(previewValue(s.shape, static_cast<float>(k) / 32.0f)), s.first + k);
    }
}

TEST(PreviewValue, SinglePrecisionAsWritten)
{
    const float s = 0.5f, d = 0.3f;
    const float expected = (s * 66.0f + d * 32.0f + 0.5f) * 0.01010101f;
    EXPECT_EQ(previewValue(s, d), expected);
    EXPECT_NE(static_cast<double>(previewValue(s, d)), (0.5 * 66.0 + 0.3 * 32.0 + 0.5) / 99.0);
}

} // namespace
