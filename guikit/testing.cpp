/*
 * Drives a frame with made-up input and reads back what it drew, for tests. The input helpers pass
 * window coordinates straight to the frame's handlers, and click and drag chain them in the order
 * a real mouse would give. The pixel readers work on the frame's back buffer as it stands and
 * request no redraw, and they ignore its alpha byte.
 */
#include "guikit/testing.h"

#include "guikit/png_codec.h"

namespace tessarel::gui::testing {

void mouseDown(CFrame& frame, CCoord x, CCoord y, CButtonState buttons)
{
    frame.handleMouseDown(CPoint(x, y), buttons);
}

void mouseMove(CFrame& frame, CCoord x, CCoord y, CButtonState buttons)
{
    frame.handleMouseMoved(CPoint(x, y), buttons);
}

void mouseUp(CFrame& frame, CCoord x, CCoord y, CButtonState buttons)
{
    frame.handleMouseUp(CPoint(x, y), buttons);
}

void wheel(CFrame& frame, CCoord x, CCoord y, float distance, CButtonState buttons)
{
    frame.handleWheel(CPoint(x, y), distance, buttons);
}

void mouseLeave(CFrame& frame)
{
    frame.handleMouseLeft();
}

void click(CFrame& frame, CCoord x, CCoord y, CButtonState buttons)
{
    // The pointer arrives with the button bits removed and the other bits kept, so the frame sees
    // a hover before the press.
    mouseMove(frame, x, y, buttons & ~kButtonMask);
    mouseDown(frame, x, y, buttons);
    mouseUp(frame, x, y, buttons);
}

void drag(CFrame& frame, CPoint from, const std::vector<CPoint>& via, CButtonState buttons)
{
    mouseMove(frame, from.h, from.v, buttons & ~kButtonMask);
    mouseDown(frame, from.h, from.v, buttons);
    // With an empty `via` the release lands on the starting point.
    CPoint last = from;
    for (const CPoint& p : via) {
        mouseMove(frame, p.h, p.v, buttons);
        last = p;
    }
    mouseUp(frame, last.h, last.v, buttons);
}

bool keyDown(CFrame& frame, unsigned char virtualKey, unsigned char modifiers, int32_t character)
{
    CKeyEvent key{};
    key.character = character;
    key.virt = virtualKey;
    key.modifier = modifiers;
    return frame.handleKeyDown(key);
}

uint32_t pixel(const CFrame& frame, CCoord x, CCoord y)
{
    const PixelSurface& s = frame.getBackBuffer();
    // Outside the buffer the answer is 0, which can't be told from a black pixel.
    if (x < 0 || y < 0 || x >= s.width || y >= s.height)
        return 0;
    return s.row(y)[x] & 0x00FFFFFFu;
}

std::vector<unsigned char> rgbaPixels(const CFrame& frame)
{
    const PixelSurface& s = frame.getBackBuffer();
    std::vector<unsigned char> out;
    // The cast comes first so that the product is computed in size_t and not in 32 bits.
    out.reserve(static_cast<std::size_t>(s.width) * s.height * 4);
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) {
            const uint32_t p = s.row(y)[x];
            // A pixel 0x00FAE100 becomes the bytes FA, E1, 00, FF.
            out.push_back(static_cast<unsigned char>(p >> 16));
            out.push_back(static_cast<unsigned char>(p >> 8));
            out.push_back(static_cast<unsigned char>(p));
            out.push_back(255);
        }
    }
    return out;
}

bool savePng(const CFrame& frame, const std::string& path)
{
    const PixelSurface& s = frame.getBackBuffer();
    // The back buffer is opaque: store it as such whatever its alpha bytes.
    std::vector<uint32_t> opaque(static_cast<std::size_t>(s.width) * s.height);
    for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x)
            opaque[static_cast<std::size_t>(y) * s.width + x] = s.row(y)[x] | 0xFF000000u;
    // The copy is packed without gaps, so its stride is the width. With alpha at 255,
    // premultiplied and plain colours are the same, which suits the encoder's plain format.
    return writePngFile(path, opaque.data(), s.width, s.height, s.width);
}

} // namespace tessarel::gui::testing
