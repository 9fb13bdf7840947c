#pragma once
// A one-line text display drawn from a bitmap font: a 16 by 16 grid of
// square glyph cells (code c at column c & 15, row c >> 4), pasted at a
// fixed pitch from the left edge. Shows at most 15 characters; takes no
// mouse input.
#include <cstdint>

#include "guikit/control.h"

class CDisplay : public CControl {
public:
    static constexpr int32_t kMaxChars = 15;

    // glyphSize is the font bitmap's width / 16; pitch is the advance from
    // one character to the next.
    CDisplay(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* font, int32_t pitch);

    // Keeps the first 15 characters (null: empty) and marks the display
    // dirty, changed or not. GUI thread.
    void setText(const char* newText);
    const char* getText() const { return text; }
    int32_t getGlyphSize() const { return glyphSize; }
    int32_t getAdvance() const { return advance; }

    void draw(CDrawContext* context) override;
    // Characters are not cut at the right edge: the area the longest text
    // can reach is repainted with the display.
    CRect getDrawBounds() const override;

    static constexpr CViewClass kViewClass{"CDisplay", &CControl::kViewClass};
    const CViewClass& viewClass() const override { return kViewClass; }
    CView* newCopy() const override { return new CDisplay(*this); }

protected:
    CDisplay(const CDisplay&) = default;

private:
    char text[kMaxChars + 1] = {};
    int32_t glyphSize;
    int32_t advance;
};
