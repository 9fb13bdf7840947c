#pragma once
// A block of 32-bit pixels, 0xAARRGGBB in native byte order (little-endian
// memory order B, G, R, A): the layout X11 TrueColor images and Windows DIB
// sections take without conversion.
#include <cstdint>
#include <vector>

struct PixelSurface {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0; // pixels from one row to the next

    uint32_t* row(int32_t y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
};

// An owned, opaque black surface of a fixed size.
class PixelBuffer {
public:
    PixelBuffer(int32_t width, int32_t height) { resize(width, height); }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    // A new size, all black again; the PixelSurface object stays the same
    // (whoever holds a reference to it sees the new pixels and size).
    void resize(int32_t width, int32_t height)
    {
        std::vector<uint32_t> fresh(static_cast<std::size_t>(width > 0 && height > 0 ? width * height : 0),
                                    0xFF000000u);
        storage.swap(fresh);
        surface.pixels = storage.data();
        surface.width = storage.empty() ? 0 : width;
        surface.height = storage.empty() ? 0 : height;
        surface.stride = surface.width;
    }

    PixelSurface& get() { return surface; }
    const PixelSurface& get() const { return surface; }

private:
    std::vector<uint32_t> storage;
    PixelSurface surface;
};
