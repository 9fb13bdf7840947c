/*
 * Copies text into a fixed buffer and draws it glyph by glyph from the font grid; getDrawBounds
 * covers the longest text, not the current one.
 */
#include "controls/display.h"

#include <algorithm>
#include <cstring>

CDisplay::CDisplay(const CRect& rect, CControlListener* l, int32_t t, CBitmap* font, int32_t pitch)
    : CControl(rect, l, t, font), glyphSize(font != nullptr ? font->getWidth() / 16 : 0), advance(pitch)
{
}

void CDisplay::setText(const char* newText)
{
    std::size_t length = 0;
    if (newText != nullptr) {
        while (length < kMaxChars && newText[length] != '\0')
            ++length;
        std::memcpy(text, newText, length);
    }
    // Clears at least the final byte, which ends the loop in draw.
    std::fill(text + length, text + kMaxChars + 1, '\0');
    setDirty(true);
}

void CDisplay::draw(CDrawContext* context)
{
    if (background != nullptr) {
        CCoord x = size.left;
        const CCoord y = size.top;
        for (const char* p = text; *p != '\0'; ++p) {
            // Plain char may be signed; codes above 127 would then give a wrong cell. 'A' (65) is
            // column 1, row 4.
            const auto code = static_cast<unsigned char>(*p);
            const CRect cell(x, y, x + glyphSize, y + glyphSize);
            background->draw(context, cell, CPoint((code & 15) * glyphSize, (code >> 4) * glyphSize));
            x += advance;
        }
    }
    setDirty(false);
}

CRect CDisplay::getDrawBounds() const
{
    // The last character starts 14 advances in: with pitch 12 and glyphs of 16, the reach is 184
    // pixels.
    const CCoord reach = size.left + (kMaxChars - 1) * std::max(advance, 0) + glyphSize;
    return size.united(CRect(size.left, size.top, std::max(reach, size.left), size.top + glyphSize));
}
