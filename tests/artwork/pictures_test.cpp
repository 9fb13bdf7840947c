// Sizes, frame layouts and colour type of the editor's pictures, and how the
// control pictures fit the panel beneath their rectangles, at every scale
// they are drawn for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "resources/picture_ids.h"
#include "tests/artwork/png_decode.h"

namespace {

using namespace tessarel; // the picture names

using artwork::Image;
using artwork::kScales;
using artwork::loadPicture;
using artwork::Rgba;
using artwork::Scale;

struct Layout {
    int id, width, height, frames;
    bool horizontal;
};

// Frames of a strip are equally sized pictures side by side (knobs) or one
// above the other (buttons, cells, switch, preview).
const Layout layouts[] = {
    {kPicturePanel, 720, 90, 1, false},
    {kPictureRandomiseKey, 36, 36, 2, false},
    {kPictureAllGatesOnKey, 36, 36, 2, false},
    {kPictureAllGatesOffKey, 36, 36, 2, false},
    {kPictureAllTiesKey, 36, 36, 2, false},
    {kPictureMixKnob, 3960, 72, 55, true},
    {kPictureRateKnob, 936, 72, 13, true},
    {kPictureLinkKey, 18, 72, 2, false},
    {kPictureGateCell, 18, 36, 2, false},
    {kPictureTieCells, 288, 36, 2, false},
    {kPictureLearnKey, 36, 36, 2, false},
    {kPictureTiedModeKey, 18, 72, 2, false},
    {kPictureSwingKnob, 3960, 72, 55, true},
    {kPictureShapeSwitch, 36, 162, 3, false},
    {kPictureShapePreview, 54, 5346, 99, false},
    {kPictureAbout, 720, 72, 1, false},
    {kPictureStatusFont, 192, 192, 1, false},
};

// Where a control's picture sits on the 720 x 90 panel (left, top), and the
// size of one of its frames.
struct Placement {
    int id, left, top, width, height;
};
const Placement placements[] = {
    {kPictureRandomiseKey, 9, 9, 36, 18},
    {kPictureAllGatesOnKey, 9, 27, 36, 18},
    {kPictureAllGatesOffKey, 9, 45, 36, 18},
    {kPictureAllTiesKey, 9, 63, 36, 18},
    {kPictureMixKnob, 45, 9, 72, 72},
    {kPictureRateKnob, 117, 9, 72, 72},
    {kPictureLinkKey, 189, 18, 18, 36},
    {kPictureLearnKey, 468, 36, 36, 18},
    {kPictureTiedModeKey, 513, 36, 18, 36},
    {kPictureSwingKnob, 531, 9, 72, 72},
    {kPictureShapeSwitch, 612, 18, 36, 54},
};

bool samePixel(const Rgba& a, const Rgba& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool sameFrame(const Image& img, const Layout& l, int f0, int f1)
{
    const int fw = l.horizontal ? img.width / l.frames : img.width;
    const int fh = l.horizontal ? img.height : img.height / l.frames;
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
            const int x0 = l.horizontal ? f0 * fw + x : x, y0 = l.horizontal ? y : f0 * fh + y;
            const int x1 = l.horizontal ? f1 * fw + x : x, y1 = l.horizontal ? y : f1 * fh + y;
            if (!samePixel(img.at(x0, y0), img.at(x1, y1)))
                return false;
        }
    return true;
}

TEST(Pictures, EachHasItsSizeAsEightBitRgbaAtEveryScale)
{
    for (const Scale scale : kScales)
        for (const Layout& l : layouts) {
            SCOPED_TRACE(::testing::Message() << l.id << " at scale " << scale.factor());
            int files = 0;
            const Image img = loadPicture(l.id, scale, &files);
            EXPECT_EQ(img.width, scale.px(l.width));
            EXPECT_EQ(img.height, scale.px(l.height));
            EXPECT_TRUE(img.rgba8);
            // The long strips come one frame per resource at the larger scales.
            const bool framed = scale.step > 0 && l.frames > 3;
            EXPECT_EQ(files, framed ? l.frames : 1);
        }
    EXPECT_EQ(loadPicture(kUnusedPicture).width, 0) << "no picture " << kUnusedPicture << " is used";
}

TEST(Pictures, EveryFrameOfAStripIsItsOwnPicture)
{
    for (const Scale scale : kScales)
        for (const Layout& l : layouts) {
            if (l.frames < 2)
                continue;
            SCOPED_TRACE(::testing::Message() << l.id << " at scale " << scale.factor());
            const Image img = loadPicture(l.id, scale);
            ASSERT_EQ(img.width, scale.px(l.width));
            for (int f = 1; f < l.frames; ++f)
                EXPECT_FALSE(sameFrame(img, l, f - 1, f)) << "frames " << f - 1 << " and " << f;
        }
}

TEST(Pictures, AllButTheFontAreOpaque)
{
    for (const Scale scale : kScales)
        for (const Layout& l : layouts) {
            if (l.id == kPictureStatusFont)
                continue;
            SCOPED_TRACE(::testing::Message() << l.id << " at scale " << scale.factor());
            const Image img = loadPicture(l.id, scale);
            int translucent = 0;
            for (const Rgba& p : img.pixels)
                translucent += p.a != 255;
            EXPECT_EQ(translucent, 0);
        }
}

// A control's picture is drawn over the panel beneath its rectangle, so its
// corners (outside the key or knob) show the same pixels as the background,
// at every scale: the editor pastes each at its rectangle's device edges.
TEST(Pictures, ControlsMatchThePanelAtTheirCorners)
{
    for (const Scale scale : kScales) {
        const Image panel = loadPicture(kPicturePanel, scale);
        ASSERT_EQ(panel.width, scale.px(720));
        for (const Placement& p : placements) {
            SCOPED_TRACE(::testing::Message() << p.id << " at scale " << scale.factor());
            const Image img = loadPicture(p.id, scale);
            ASSERT_GT(img.width, 0);
            const int w = scale.px(p.width), h = scale.px(p.height);
            const int left = scale.px(p.left), top = scale.px(p.top);
            const bool horizontal = img.width > w;
            const int frames = horizontal ? img.width / w : img.height / h;
            for (int f = 0; f < frames; ++f) {
                const int ox = horizontal ? f * w : 0, oy = horizontal ? 0 : f * h;
                const int cx[] = {0, w - 1}, cy[] = {0, h - 1};
                for (int x : cx)
                    for (int y : cy)
                        EXPECT_TRUE(samePixel(img.at(ox + x, oy + y), panel.at(left + x, top + y)))
                            << "frame " << f << " corner " << x << "," << y;
            }
        }
    }
}

// The larger scales are drawn, not enlarged: the picture at 2 has detail
// that doubling the one at 1 would not give (some 2 x 2 block whose pixels
// differ), while still showing the same thing (its average colour close to
// the 1x picture's).
TEST(Pictures, LargerScalesAreDrawnForTheirSize)
{
    const Scale two = kScales[2];
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.id);
        const Image one = loadPicture(l.id), big = loadPicture(l.id, two);
        ASSERT_EQ(big.width, 2 * one.width);
        int blocksWithDetail = 0;
        double sumOne = 0.0, sumBig = 0.0;
        for (int y = 0; y < one.height; ++y)
            for (int x = 0; x < one.width; ++x) {
                const Rgba& a = big.at(2 * x, 2 * y);
                blocksWithDetail += !samePixel(a, big.at(2 * x + 1, 2 * y + 1)) || !samePixel(a, big.at(2 * x + 1, 2 * y));
                sumOne += one.at(x, y).g * one.at(x, y).a;
                for (int k = 0; k < 4; ++k)
                    sumBig += big.at(2 * x + k % 2, 2 * y + k / 2).g * big.at(2 * x + k % 2, 2 * y + k / 2).a / 4.0;
            }
        if (l.id != kPictureStatusFont) { // the pixel font is blocky by design
            EXPECT_GT(blocksWithDetail, one.width * one.height / 20);
        }
        EXPECT_NEAR(sumBig / sumOne, 1.0, 0.05);
    }
}

// The span of the lit value ring, as positions along the knob's 270-degree
// scale (0 at the lower left, 1 at the lower right): where its amber core
// starts and ends. Empty (first > second) when nothing is lit.
std::pair<double, double> litSpan(const Image& img, int frame, Scale scale)
{
    const double pi = std::acos(-1.0);
    const double s = scale.factor();
    const int size = scale.px(72);
    double lo = 2.0, hi = -1.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Rgba& p = img.at(frame * size + x, y);
            const bool amber = p.r >= 200 && p.g >= 150 && p.r - p.b >= 90;
            const double dx = (x + 0.5) / s - 36.0, dy = (y + 0.5) / s - 36.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Rows from 59 down hold the Rate knob's name of its rate, below the scale.
            if (!amber || r < 27.0 || r > 31.0 || y >= scale.px(59))
                continue;
            double degrees = std::atan2(dy, dx) * 180.0 / pi - 135.0; // screen angle from the scale's start
            while (degrees < -45.0)
                degrees += 360.0;
            const double t = degrees / 270.0;
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    return {lo, hi};
}

// The ring's lit end follows the value frame by frame, so the knob turns
// evenly: frame k of 55 shows k / 54 of the scale.
TEST(Pictures, MixRingFollowsTheValueEvenly)
{
    for (const Scale scale : kScales) {
        SCOPED_TRACE(scale.factor());
        const Image img = loadPicture(kPictureMixKnob, scale);
        ASSERT_EQ(img.width, scale.px(3960));
        EXPECT_GT(litSpan(img, 0, scale).first, litSpan(img, 0, scale).second) << "nothing lit at 0";
        for (int f = 2; f < 55; ++f) {
            const auto [lo, hi] = litSpan(img, f, scale);
            EXPECT_NEAR(lo, 0.0, 0.02) << "frame " << f;
            EXPECT_NEAR(hi, f / 54.0, 0.02) << "frame " << f;
        }
    }
}

// Swing lights the ring from the centre of the scale out to the value.
TEST(Pictures, SwingRingRunsFromTheCentre)
{
    for (const Scale scale : kScales) {
        SCOPED_TRACE(scale.factor());
        const Image img = loadPicture(kPictureSwingKnob, scale);
        ASSERT_EQ(img.width, scale.px(3960));
        for (int f = 0; f < 55; ++f) {
            if (std::abs(f - 27) < 2)
                continue;
            const auto [lo, hi] = litSpan(img, f, scale);
            EXPECT_NEAR(lo, std::min(0.5, f / 54.0), 0.02) << "frame " << f;
            EXPECT_NEAR(hi, std::max(0.5, f / 54.0), 0.02) << "frame " << f;
        }
    }
}

// The Rate knob has one frame per rate: its lit ring ends on the rate's detent.
TEST(Pictures, RateRingEndsOnEachDetent)
{
    for (const Scale scale : kScales) {
        SCOPED_TRACE(scale.factor());
        const Image img = loadPicture(kPictureRateKnob, scale);
        ASSERT_EQ(img.width, scale.px(936));
        for (int f = 1; f < 13; ++f)
            EXPECT_NEAR(litSpan(img, f, scale).second, f / 12.0, 0.02) << "frame " << f;
    }
}

} // namespace

namespace {

// The playing-step mark lies over a gate cell: a ring at the cell's edge,
// dark outside and bright inside, and the cell itself shows through.
TEST(Pictures, PlayingStepMarkIsARingTheCellShowsThrough)
{
    for (const Scale scale : kScales) {
        SCOPED_TRACE(::testing::Message() << "scale " << scale.factor());
        int files = 0;
        const Image mark = loadPicture(kPicturePlayingStep, scale, &files);
        ASSERT_EQ(mark.width, scale.px(18));
        ASSERT_EQ(mark.height, scale.px(18));
        EXPECT_EQ(files, 1);
        const int mid = mark.width / 2;
        EXPECT_EQ(mark.at(mid, mid).a, 0) << "the centre is clear";
        EXPECT_EQ(mark.at(mid, scale.px(5)).a, 0);
        // Along the middle column from the top: a dark rim, then a bright ring.
        int darkest = 255 * 3, brightest = 0;
        for (int y = 0; y < scale.px(3); ++y) {
            const Rgba& p = mark.at(mid, y);
            if (p.a < 160)
                continue;
            darkest = std::min(darkest, p.r + p.g + p.b);
            brightest = std::max(brightest, p.r + p.g + p.b);
        }
        EXPECT_LT(darkest, 60);
        EXPECT_GT(brightest, 600);
    }
}

// The menu's letters: 16 cells of 6 x 11 to a row, seven rows per state
// (normal, highlighted, disabled) on a clear ground; each state draws its
// letters in its own ink.
TEST(Pictures, MenuFontHasThreeInksOnAClearGround)
{
    for (const Scale scale : kScales) {
        SCOPED_TRACE(::testing::Message() << "scale " << scale.factor());
        int files = 0;
        const Image font = loadPicture(kPictureMenuFont, scale, &files);
        ASSERT_EQ(font.width, scale.px(96));
        ASSERT_EQ(font.height, scale.px(231));
        EXPECT_EQ(files, 1);
        EXPECT_EQ(font.at(0, 0).a, 0) << "the space's cell is clear";
        // The brightest pixel of the 'M' cell (code 77) in each state.
        const int k = 77 - 32;
        int ink[3] = {};
        for (int state = 0; state < 3; ++state)
            for (int y = scale.px((state * 7 + k / 16) * 11); y < scale.px((state * 7 + k / 16) * 11 + 11); ++y)
                for (int x = scale.px((k % 16) * 6); x < scale.px((k % 16) * 6 + 6); ++x)
                    if (font.at(x, y).a == 255)
                        ink[state] = std::max(ink[state], font.at(x, y).r + font.at(x, y).g + font.at(x, y).b);
        EXPECT_GT(ink[0], 500) << "light letters";
        EXPECT_LT(ink[1], 100) << "dark letters on the amber bar";
        EXPECT_GT(ink[2], 200);
        EXPECT_LT(ink[2], ink[0]) << "disabled letters are dimmer";
    }
}

} // namespace
