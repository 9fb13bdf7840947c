// Bitmaps: loading by resource number, decoding, reference counting, and
// alpha-blended drawing checked on pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gui_test_support.h"
#include "guikit/draw_context.h"
#include "guikit/png_codec.h"
#include "guikit/resource_loader.h"

using namespace guitest;

namespace {

// Exercises CBitmap from loading to drawn pixels. Pictures come either from a resource number or
// from PNG bytes made by encode, and the drawing tests paint them through a CDrawContext into a
// PixelBuffer whose pixels are then read back. Blended colours are compared with channelDistance,
// which leaves out alpha, so alpha needs its own check beside it. PNG overrides are shared by the
// whole process and have to be cleared before a real resource is loaded again.
struct Size {
    int32_t id, width, height;
};
// The window's pictures and their sizes.
constexpr Size kPictures[] = {
    {128, 720, 90},  {129, 36, 36},  {130, 36, 36},   {131, 36, 36},  {132, 36, 36}, {133, 3960, 72},
    {134, 936, 72},  {135, 18, 72},  {136, 18, 36},   {137, 288, 36}, {138, 36, 36}, {139, 18, 72},
    {140, 3960, 72}, {141, 36, 162}, {142, 54, 5346}, {143, 720, 72}, {145, 192, 192},
};

// Passes w as the row length too, so argb must hold w * h pixels without padding. A failed encode
// is reported but the bytes are still returned, because gtest's ASSERT macros cannot be used in a
// function that returns a value.
std::vector<unsigned char> encode(int32_t w, int32_t h, const std::vector<uint32_t>& argb)
{
    std::vector<unsigned char> png;
    EXPECT_TRUE(tessarel::gui::encodePng(argb.data(), w, h, w, png));
    return png;
}

int channelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    // Stops before bit 24, so two colours that differ in alpha alone have distance 0. The casts to
    // int matter: an unsigned difference such as 0 - 1 would wrap to a huge number.
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

} // namespace

TEST(Bitmap, EveryWindowPictureLoadsByNumberWithItsSize)
{
    for (const Size& s : kPictures) {
        BitmapRef bitmap(new CBitmap(s.id));
        EXPECT_TRUE(bitmap.get()->isLoaded()) << s.id;
        EXPECT_EQ(bitmap.get()->getWidth(), s.width) << s.id;
        EXPECT_EQ(bitmap.get()->getHeight(), s.height) << s.id;
        EXPECT_EQ(bitmap.get()->getResourceID(), s.id);
    }
}

TEST(Bitmap, MissingOrBrokenPictureIsEmptyAndDrawsNothing)
{
    const unsigned char garbage[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4, 5};
    // 144 is the gap between 143 and 145 in kPictures. The garbage begins with the PNG signature,
    // so the first eight bytes alone do not give it away.
    for (CBitmap* bitmap : {new CBitmap(144), new CBitmap(9999), new CBitmap(garbage, sizeof garbage),
                            new CBitmap(nullptr, 0)}) {
        BitmapRef ref(bitmap);
        EXPECT_FALSE(bitmap->isLoaded());
        EXPECT_EQ(bitmap->getWidth(), 0);
        PixelBuffer buffer(4, 4);
        CDrawContext context(buffer.get());
        bitmap->draw(&context, CRect(0, 0, 4, 4));
        EXPECT_EQ(buffer.get().pixels[5], 0xFF000000u);
    }
}

TEST(Bitmap, TruncatedPngIsRefused)
{
    std::vector<uint32_t> pixels(16 * 16, 0xFF336699u);
    std::vector<unsigned char> png = encode(16, 16, pixels);
    // The signature and the size fields at the front survive the cut, but the closing chunk is
    // lost. A picture must therefore be refused even when its size could still be read.
    png.resize(png.size() / 2);
    BitmapRef bitmap(new CBitmap(png.data(), png.size()));
    EXPECT_FALSE(bitmap.get()->isLoaded());
}

TEST(Bitmap, DecodedPixelsKeepColourAndAlpha)
{
    const std::vector<uint32_t> pixels = {0xFFFAE100u, 0x00000000u, 0x80FF0000u, 0xFF0000FFu};
    const std::vector<unsigned char> png = encode(2, 2, pixels);
    BitmapRef bitmap(new CBitmap(png.data(), png.size()));
    ASSERT_TRUE(bitmap.get()->isLoaded());
    EXPECT_EQ(bitmap.get()->getPixel(0, 0), 0xFFFAE100u);
    EXPECT_EQ(bitmap.get()->getPixel(1, 0), 0u);
    // The half-transparent pixel may lose one step of colour, but its alpha must be exact, which
    // the next line checks separately.
    EXPECT_LE(channelDistance(bitmap.get()->getPixel(0, 1), 0x80FF0000u), 1);
    EXPECT_EQ(bitmap.get()->getPixel(0, 1) >> 24, 0x80u);
    EXPECT_EQ(bitmap.get()->getPixel(1, 1), 0xFF0000FFu);
    EXPECT_FALSE(bitmap.get()->isOpaque());
}

TEST(Bitmap, ReferencesAreCountedAndTheLastForgetDeletes)
{
    // Held by a bare pointer, since a BitmapRef would take part in the counting. The count of 1
    // belongs to the creator.
    CBitmap* bitmap = solidBitmap(2, 2, 0xFF000000u);
    EXPECT_EQ(bitmap->getNbReference(), 1);
    bitmap->remember();
    EXPECT_EQ(bitmap->getNbReference(), 2);
    {
        // The control takes a reference of its own and gives it back when the scope ends, hence 3
        // and then 2 again.
        CControl control(CRect(0, 0, 2, 2), nullptr, 0, bitmap);
        EXPECT_EQ(bitmap->getNbReference(), 3);
    }
    EXPECT_EQ(bitmap->getNbReference(), 2);
    bitmap->forget();
    bitmap->forget(); // deleted here; the sanitizer build checks nothing leaks or is used after
}

// Blending table: source (straight alpha) over an opaque destination.
TEST(Bitmap, PiecesAreAlphaBlendedOverWhatIsBeneath)
{
    struct Case {
        uint32_t source, destination, expected;
    };
    // Each channel is source * a / 255 + destination * (255 - a) / 255. In the last row a is 192,
    // so red is 16 * 192 / 255 + 240 * 63 / 255, about 71, which is 0x47.
    const Case cases[] = {
        {0xFFFF0000u, 0xFF0000FFu, 0xFF0000u}, // opaque replaces
        {0x00FF0000u, 0xFF0000FFu, 0x0000FFu}, // transparent leaves alone
        {0x80FF0000u, 0xFF0000FFu, 0x80007Fu}, // half red over blue
        {0x40FFFFFFu, 0xFF000000u, 0x404040u}, // quarter white over black
        {0xC0102030u, 0xFFF0E0D0u, 0x474F57u},
    };
    for (const Case& c : cases) {
        BitmapRef bitmap(solidBitmap(3, 3, c.source));
        PixelBuffer buffer(3, 3);
        CDrawContext context(buffer.get());
        context.fillRect(CRect(0, 0, 3, 3), c.destination & 0xFFFFFFu);
        bitmap.get()->draw(&context, CRect(0, 0, 3, 3));
        // Exact up to one step of rounding.
        EXPECT_LE(channelDistance(buffer.get().pixels[4], c.expected), 1)
            << std::hex << c.source << " over " << c.destination << " gave " << buffer.get().pixels[4];
        EXPECT_EQ(buffer.get().pixels[4] >> 24, 0xFFu);
    }
}

TEST(Bitmap, DrawCopiesTheTargetSizedPieceFromTheSourcePoint)
{
    // Pixel colour encodes its own position.
    BitmapRef bitmap(makeBitmap(40, 30, [](int32_t x, int32_t y) {
        // x goes into the green byte and y into the blue one; both stay below 256, so they cannot
        // run into each other.
        return 0xFF000000u | static_cast<uint32_t>(x << 8) | static_cast<uint32_t>(y);
    }));
    PixelBuffer buffer(20, 20);
    CDrawContext context(buffer.get());
    // The target's top left shows source pixel (30, 20), so target pixel (8, 9) shows (33, 23).
    // Right and bottom are exclusive, which leaves column 9 untouched.
    bitmap.get()->draw(&context, CRect(5, 6, 9, 10), CPoint(30, 20));
    const PixelSurface& s = buffer.get();
    EXPECT_EQ(s.row(6)[5], 0xFF000000u | (30u << 8) | 20u);
    EXPECT_EQ(s.row(9)[8], 0xFF000000u | (33u << 8) | 23u);
    EXPECT_EQ(s.row(5)[5], 0xFF000000u); // outside the target: untouched
    EXPECT_EQ(s.row(6)[9], 0xFF000000u);

    // A piece reaching past the picture's edge draws only what exists.
    bitmap.get()->draw(&context, CRect(0, 0, 20, 20), CPoint(35, 25));
    // From (35, 25) a 40 x 30 picture has 5 x 5 pixels left, so (4, 4) is the last one drawn.
    // Pixel (5, 5) was outside the first draw as well and keeps its starting colour.
    EXPECT_EQ(s.row(4)[4], 0xFF000000u | (39u << 8) | 29u);
    EXPECT_EQ(s.row(5)[5], 0xFF000000u);
}

TEST(Bitmap, DrawingStaysInsideTheClipAndTheSurface)
{
    BitmapRef bitmap(solidBitmap(50, 50, 0xFFFFFFFFu));
    PixelBuffer buffer(10, 10);
    CDrawContext context(buffer.get());
    context.setClipRect(CRect(2, 2, 4, 4));
    bitmap.get()->draw(&context, CRect(-20, -20, 30, 30));
    int white = 0;
    for (int i = 0; i < 100; ++i)
        white += buffer.get().pixels[i] == 0xFFFFFFFFu ? 1 : 0;
    // The target covers the whole surface and starts at negative coordinates, so the 2 x 2 clip
    // alone decides the count.
    EXPECT_EQ(white, 4);
}

TEST(Bitmap, TestPicturesCanStandInForResources)
{
    std::vector<uint32_t> pixels(5 * 7, 0xFF123456u);
    tessarel::gui::testing::overridePngResource(131, encode(5, 7, pixels));
    {
        BitmapRef bitmap(new CBitmap(131));
        EXPECT_EQ(bitmap.get()->getWidth(), 5);
        EXPECT_EQ(bitmap.get()->getPixel(1, 1), 0xFF123456u);
    }
    // Without this, later tests in the same process would get the 5 x 7 picture for 131.
    tessarel::gui::testing::clearPngResourceOverrides();
    BitmapRef bitmap(new CBitmap(131));
    EXPECT_EQ(bitmap.get()->getWidth(), 36);
}
