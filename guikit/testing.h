#pragma once
// Driving a frame without a screen: for tests and the screenshot tool.
// Open the editor with a null parent window (or build a CFrame with a null
// system window) and the frame is offscreen; these helpers inject input at
// window coordinates, exactly as a platform window would, and read the
// back buffer. They work on an on-screen frame too.
#include <cstdint>
#include <string>
#include <vector>

#include "guikit/frame.h"

namespace tessarel::gui::testing {

void mouseDown(CFrame& frame, CCoord x, CCoord y, CButtonState buttons = kLButton);
void mouseMove(CFrame& frame, CCoord x, CCoord y, CButtonState buttons = 0);
void mouseUp(CFrame& frame, CCoord x, CCoord y, CButtonState buttons = kLButton);
// distance +1 is one notch away from the user.
void wheel(CFrame& frame, CCoord x, CCoord y, float distance, CButtonState buttons = 0);
// The pointer leaves the window.
void mouseLeave(CFrame& frame);
// Move onto the point, press and release there.
void click(CFrame& frame, CCoord x, CCoord y, CButtonState buttons = kLButton);
// A press at `from`, moves through every point in `via`, the release at the
// last one (or at `from`).
void drag(CFrame& frame, CPoint from, const std::vector<CPoint>& via, CButtonState buttons = kLButton);
bool keyDown(CFrame& frame, unsigned char virtualKey, unsigned char modifiers = 0, int32_t character = 0);

// The window's pixel at (x, y) as 0xRRGGBB (0 outside).
uint32_t pixel(const CFrame& frame, CCoord x, CCoord y);
// The whole window as 8-bit RGBA, rows top to bottom.
std::vector<unsigned char> rgbaPixels(const CFrame& frame);
// Writes the window as an RGBA PNG file; false on failure.
bool savePng(const CFrame& frame, const std::string& path);

} // namespace tessarel::gui::testing
