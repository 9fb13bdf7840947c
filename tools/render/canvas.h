#pragma once
// An RGB picture to draw the plot into, written out with libpng.
#include <cstdint>
#include <string>
#include <vector>

namespace tessarel::render {

struct Colour {
    uint8_t r, g, b;
};

class Canvas {
public:
    Canvas(int width, int height, Colour background);
    int width() const { return width_; }
    int height() const { return height_; }

    void pixel(int x, int y, Colour c);
    // Rectangle [x0, x1) x [y0, y1), clipped to the picture.
    void fill(int x0, int y0, int x1, int y1, Colour c);
    void verticalLine(int x, int y0, int y1, Colour c);
    // Every second pixel only.
    void dottedVerticalLine(int x, int y0, int y1, Colour c);
    void horizontalLine(int x0, int x1, int y, Colour c);
    // Text in the 5 x 7 font at `scale`; (x, y) is the top left corner.
    void text(int x, int y, const std::string& s, Colour c, int scale = 1);
    static int textWidth(const std::string& s, int scale = 1);
    static int textHeight(int scale = 1); // above the baseline

    // Throws RenderError when the file cannot be written.
    void writePng(const std::string& path) const;

private:
    int width_, height_;
    std::vector<uint8_t> rgb_;
};

} // namespace tessarel::render
