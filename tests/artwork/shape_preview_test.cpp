// The shape preview: which of its 99 pictures the editor shows for a Shape
// and an Adjust value, and that each picture draws the gate envelope that
// the audio follows for that shape and Adjust.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/gate_shape.h"
#include "tests/artwork/png_decode.h"

namespace {

using artwork::Image;
using artwork::kScales;
using artwork::loadPicture;
using artwork::Scale;

// Plot geometry of one 54 x 54 picture: one step from phase 0 at column
// plotLeft to phase 1 at plotLeft + plotWidth; gain 0 just above row
// plotBase, gain 1 plotHeight rows higher; the Adjust bar on row adjustBar.
constexpr int plotLeft = 4, plotWidth = 46, plotBase = 47, plotHeight = 38, adjustBar = 50;

// Gain of an open, untied step at phase p with Adjust a (GATE, RAMP, TRAPEZ).
double envelope(int shape, double p, double a)
{
    switch (shape) {
    case 0:
        return p < a ? 1.0 : 0.0;
    case 1:
        if (a < 0.01)
            return 1.0 - p;
        if (a >= 0.99)
            return p;
        return p >= a ? (1.0 / (1.0 - a)) * (1.0 - p) : (1.0 / a) * p;
    default:
        if (a <= 0.01)
            return 1.0;
        return std::min(1.0, (p <= 0.5 ? p : 1.0 - p) * (2.0 / a));
    }
}

// The picture the editor shows: the whole part of 98 x value + 0.5 with the
// preview value of shape s and adjust d, all in single precision.
int shownPicture(float s, float d)
{
    const float value = (s * 66.0f + d * 32.0f + 0.5f) * 0.01010101f;
    return static_cast<int>(value * 98.0f + 0.5f);
}

bool lit(const artwork::Rgba& p)
{
    return p.r >= 60;
}

TEST(ShapePreview, EachShapeOwnsThirtyThreePictures)
{
    for (int shape = 0; shape < 3; ++shape)
        for (int j = 0; j <= 32; ++j)
            EXPECT_EQ(shownPicture(0.5f * shape, j / 32.0f), 33 * shape + j) << shape << " " << j;
    EXPECT_EQ(shownPicture(0.5f, 1.0f), 65);
}

// At the larger scales the plot has one column per device pixel: the same
// geometry with every edge on its device pixel.
TEST(ShapePreview, PicturesDrawTheEnvelopeOfTheirShapeAndAdjust)
{
    for (const Scale scale : kScales) {
        const Image img = loadPicture(142, scale);
        const int size = scale.px(54);
        const int left = scale.px(plotLeft), width = scale.px(plotLeft + plotWidth) - left;
        const int base = scale.px(plotBase), height = scale.px(plotHeight), bar = scale.px(adjustBar);
        ASSERT_EQ(img.width, size);
        ASSERT_EQ(img.height, size * 99);
        for (int picture = 0; picture < 99; ++picture) {
            const int shape = picture / 33;
            const double adjust = (picture % 33) / 32.0;
            const int top = picture * size;
            SCOPED_TRACE(::testing::Message() << "picture " << picture << " at scale " << scale.factor());
            for (int x = 0; x < size; ++x) {
                int count = 0;
                for (int y = base - height - 1; y < base; ++y)
                    count += lit(img.at(x, top + y));
                if (x < left || x >= left + width) {
                    EXPECT_EQ(count, 0) << "column " << x;
                    continue;
                }
                const double p = (x - left + 0.5) / width;
                const double expected = envelope(shape, p, adjust) * height;
                EXPECT_LE(std::abs(count - expected), 1.0) << "column " << x << " phase " << p;
            }
            int lamps = 0;
            for (int x = 0; x < size; ++x)
                lamps += img.at(x, top + bar).r >= 200;
            EXPECT_EQ(lamps, static_cast<int>(std::lround(adjust * width)));
        }
    }
}

// A few hand-worked points, so that the test's envelope itself is checked.
TEST(ShapePreview, EnvelopeOfKnownPoints)
{
    EXPECT_EQ(envelope(0, 0.49, 0.5), 1.0);
    EXPECT_EQ(envelope(0, 0.5, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(envelope(1, 0.25, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(envelope(1, 0.75, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(envelope(1, 0.25, 0.0), 0.75);
    EXPECT_DOUBLE_EQ(envelope(1, 0.25, 1.0), 0.25);
    EXPECT_NEAR(envelope(2, 0.1, 0.5), 0.4, 1e-12);
    EXPECT_EQ(envelope(2, 0.3, 0.5), 1.0);
    EXPECT_EQ(envelope(2, 0.7, 0.005), 1.0);
}

// The pictures are checked against this file's envelope; it must be the one
// the audio engine applies, so that the preview shows what is heard.
TEST(ShapePreview, EnvelopeIsTheEngines)
{
    using namespace tessarel::engine;
    const int32_t codes[] = {kCodeGate, kCodeRamp, kCodeTrapez};
    for (int shape = 0; shape < 3; ++shape)
        for (int j = 0; j <= 32; ++j)
            for (int x = 0; x <= 200; ++x) {
                const double p = x / 200.0, a = j / 32.0;
                EXPECT_EQ(envelope(shape, p, a), targetGain(codes[shape], p, a))
                    << "shape " << shape << " p " << p << " a " << a;
            }
}

} // namespace
