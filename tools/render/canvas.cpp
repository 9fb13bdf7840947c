/*
 * Draws into an in-memory buffer of packed RGB bytes, three per pixel with the top row first, and
 * saves it as a PNG. Text is built from filled rectangles, and rectangles and lines are built from
 * single pixels, so clipping in the pixel step protects the buffer for every shape. Saving hands
 * libpng pointers into that buffer, writes to a pending file and commits it only after the stream
 * has closed without error.
 */
#include "tools/render/canvas.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "tools/render/font5x7.h"
#include "tools/render/pending_file.h"
#include "tools/render/render_error.h"

namespace tessarel::render {

Canvas::Canvas(int width, int height, Colour background)
    : width_(width), height_(height), rgb_(static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
{
    fill(0, 0, width, height, background);
}

// Silently ignores points outside the picture, so callers may pass coordinates that run over an
// edge. In a picture 100 wide, (3, 2) starts at byte (2 * 100 + 3) * 3 = 609.
void Canvas::pixel(int x, int y, Colour c)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    uint8_t* p = &rgb_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void Canvas::fill(int x0, int y0, int x1, int y1, Colour c)
{
    // Clamping first keeps the loops short for rectangles far larger than the picture; one wholly
    // outside, or with x0 >= x1, draws nothing.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            pixel(x, y, c);
    }
}

// Both ends are drawn, unlike fill's half-open range, and may come in either order.
void Canvas::verticalLine(int x, int y0, int y1, Colour c)
{
    if (y0 > y1)
        std::swap(y0, y1);
    for (int y = y0; y <= y1; ++y)
        pixel(x, y, c);
}

void Canvas::dottedVerticalLine(int x, int y0, int y1, Colour c)
{
    // Dots count from the smaller end whatever the argument order: 10 to 15 gives 10, 12 and 14.
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); y += 2)
        pixel(x, y, c);
}

void Canvas::horizontalLine(int x0, int x1, int y, Colour c)
{
    if (x0 > x1)
        std::swap(x0, x1);
    for (int x = x0; x <= x1; ++x)
        pixel(x, y, c);
}

int Canvas::textWidth(const std::string& s, int scale)
{
    // The gap after the last glyph is not counted: three characters at scale 2 take 3 * 6 * 2 - 2
    // = 34 pixels.
    return s.empty() ? 0 : static_cast<int>(s.size()) * (kGlyphWidth + 1) * scale - scale;
}

int Canvas::textHeight(int scale)
{
    return kCapHeight * scale;
}

void Canvas::text(int x, int y, const std::string& s, Colour c, int scale)
{
    for (char ch : s) {
        const uint8_t* rows = glyphOf(ch);
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int col = 0; col < kGlyphWidth; ++col) {
                // Column 0 tests bit 4, the leftmost pixel; each set bit becomes a scale x scale
                // square.
                if ((rows[row] >> (kGlyphWidth - 1 - col)) & 1)
                    fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, c);
            }
        }
        x += (kGlyphWidth + 1) * scale;
    }
}

namespace {

struct PngFailure {
    std::jmp_buf jump;
    char message[200] = "unknown error";
};

void onPngError(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    // libpng requires that an error handler does not return, so control goes back to the setjmp in
    // encodePng.
    std::longjmp(failure->jump, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Kept apart so that no local of the caller lives across setjmp.
bool encodePng(png_structp png, png_infop info, FILE* file, png_bytep* rows, int width, int height,
               PngFailure& failure)
{
    // Returns 0 when first called and 1 when onPngError jumps back, which turns any libpng error
    // below into a false result.
    if (setjmp(failure.jump) != 0)
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

void Canvas::writePng(const std::string& path) const
{
    PendingFile pending(path, "--plot");
    const int fd = pending.releaseDescriptor();
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        // Saved first because close() may overwrite errno.
        const int error = errno;
        close(fd);
        throw RenderError("cannot write the plot " + path + ": " + std::strerror(error) + "; check the free memory");
    }
    PngFailure failure;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows(static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(&rgb_[static_cast<size_t>(y) * static_cast<size_t>(width_) * 3]);
    bool ok = png != nullptr && info != nullptr &&
              encodePng(png, info, file, rows.data(), width_, height_, failure);
    png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
    // fclose flushes buffered data, so a full disk may show up only here; it must come before the
    // commit.
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok)
        throw RenderError("cannot write the plot " + path + " (" + failure.message + "); check the free disk space");
    pending.commit();
}

} // namespace tessarel::render
