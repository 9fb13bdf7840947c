/*
 * Turns PNG bytes in memory into premultiplied 32-bit pixels through libpng's row reader, and
 * straight-alpha pixels back into PNG bytes through its simplified write API. Decoding checks the
 * signature, parses under one setjmp in decodeInto, destroys the libpng structures on success and
 * failure alike, and premultiplies last. Encoding fills a vector, which writePngFile then puts on
 * disk. Working state lives in locals, so calls share nothing.
 */
#include "guikit/png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace tessarel::gui {
namespace {

// At this limit on both sides the decoded picture takes 16384 * 16384 * 4 bytes, which is 1 GiB.
constexpr png_uint_32 kMaxSide = 16384;

// A cursor over the caller's bytes, which it does not own; pos stays between 0 and size.
struct MemoryReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Compared by subtraction, which cannot wrap because pos never exceeds size, while pos + count
    // could. With size 100 and pos 90, a count of 10 passes and 11 fails. png_error does not
    // return: it jumps to the setjmp in decodeInto, so the copy is not reached.
    if (count > reader->size - reader->pos)
        png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->pos, count);
    reader->pos += count;
}

// libpng reports errors by longjmp; everything between setjmp and the end
// of this function is plain data, so nothing is skipped that needs cleaning.
bool decodeInto(png_structp png, png_infop info, MemoryReader* reader, DecodedImage& out,
                std::vector<png_bytep>& rows)
{
    // A libpng error in the calls below arrives here as a second, nonzero return. The vectors
    // belong to decodePng, whose frame the jump does not leave, so they are still destroyed
    // normally.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, reader, readFromMemory);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return false;

    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER); // no-op where alpha exists
    // On a little-endian machine these four bytes read as the uint32_t 0xAARRGGBB that premultiply
    // takes apart.
    png_set_bgr(png);                            // memory order B, G, R, A
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Each row gets exactly width * 4 bytes in the buffer below, so another row size would make
    // libpng write outside its row.
    if (png_get_rowbytes(png, info) != width * 4)
        return false;

    out.pixels.assign(static_cast<std::size_t>(width) * height, 0u);
    // Rows point straight into out.pixels, and all of them are needed at once because an
    // interlaced file revisits rows in later passes.
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(out.pixels.data() + static_cast<std::size_t>(y) * width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    return true;
}

// 0xAARRGGBB straight alpha to premultiplied; notes whether all is opaque.
bool premultiply(std::vector<uint32_t>& pixels)
{
    bool opaque = true;
    for (uint32_t& p : pixels) {
        const uint32_t a = p >> 24;
        if (a == 255u)
            continue;
        opaque = false;
        if (a == 0u) {
            p = 0u;
            continue;
        }
        auto scale = [a](uint32_t c) {
            // Divides by 255 with rounding but no division: c = 200 and a = 128 give t = 25728,
            // then (25728 + 100) >> 8 = 100, where the exact quotient is about 100.4.
            const uint32_t t = c * a + 128u;
            return (t + (t >> 8)) >> 8;
        };
        p = (a << 24) | (scale((p >> 16) & 0xFFu) << 16) | (scale((p >> 8) & 0xFFu) << 8) |
            scale(p & 0xFFu);
    }
    return opaque;
}

} // namespace

bool decodePng(const unsigned char* data, std::size_t size, DecodedImage& out)
{
    out = DecodedImage{};
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{data, size, 0};
    std::vector<png_bytep> rows;
    const bool ok = info != nullptr && decodeInto(png, info, &reader, out, rows);
    // Reached after a libpng error too, since decodeInto turns the jump into an ordinary false.
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    if (!ok) {
        // An error can strike midway through the rows, so a partly filled picture is dropped.
        out = DecodedImage{};
        return false;
    }
    out.opaque = premultiply(out.pixels);
    return true;
}

bool encodePng(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
               std::vector<unsigned char>& out)
{
    out.clear();
    if (pixels == nullptr || width <= 0 || height <= 0 || stride < width)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t bytes = 0;
    // libpng counts the stride in components, here one byte each, so 100 pixels become 400. A
    // positive stride means the top row comes first.
    const png_int_32 rowStride = stride * 4;
    // With a null buffer this call only measures, storing the encoded size in bytes for the
    // resize; the second call does the writing.
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, pixels, rowStride, nullptr))
        return false;
    out.resize(bytes);
    if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, pixels, rowStride, nullptr)) {
        out.clear();
        return false;
    }
    out.resize(bytes);
    return true;
}

bool writePngFile(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                  int32_t stride)
{
    std::vector<unsigned char> bytes;
    if (!encodePng(pixels, width, height, stride, bytes))
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose flushes buffered data, so its failure also means an incomplete file. It stands first
    // so that the file is closed even after a short write.
    return std::fclose(f) == 0 && written;
}

} // namespace tessarel::gui
