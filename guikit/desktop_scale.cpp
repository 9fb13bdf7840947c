/*
 * Turns a DPI value or a scale factor, given as text or number, into a supported UI scale. Text
 * must parse completely before UiScale::nearest sees it, and a refusal by either gives nullopt.
 */
#include "guikit/desktop_scale.h"

namespace tessarel::gui {
namespace {

// A plain decimal number ("192", "144.0", " 120"), read without the C
// locale (a host may run with a decimal comma). Anything else: false.
bool parsePlainNumber(const char* text, double& out)
{
    if (text == nullptr)
        return false;
    while (*text == ' ' || *text == '\t')
        ++text;
    double value = 0.0;
    int digits = 0;
    for (; *text >= '0' && *text <= '9'; ++text, ++digits) {
        // Up to nine digits are taken before the point; a tenth refuses the text.
        if (digits < 9)
            value = value * 10.0 + (*text - '0');
        else
            return false; // absurdly large
    }
    if (*text == '.') {
        ++text;
        double unit = 0.1;
        for (; *text >= '0' && *text <= '9'; ++text, ++digits, unit *= 0.1)
            value += (*text - '0') * unit;
    }
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    // digits counts both sides of the point, so ".5" passes and "." does not. Leftover text, as in
    // "96dpi", is refused too.
    if (digits == 0 || *text != '\0')
        return false;
    out = value;
    return true;
}

} // namespace

std::optional<UiScale> scaleFromDpi(double dpi)
{
    UiScale scale;
    // 96 DPI is scale 1, so 144 asks for 1.5.
    if (!UiScale::nearest(dpi / 96.0, scale))
        return std::nullopt;
    return scale;
}

std::optional<UiScale> scaleFromDpi(const char* text)
{
    double dpi = 0.0;
    if (!parsePlainNumber(text, dpi))
        return std::nullopt;
    return scaleFromDpi(dpi);
}

std::optional<UiScale> scaleFromGdkScale(const char* text)
{
    double factor = 0.0;
    UiScale scale;
    if (!parsePlainNumber(text, factor) || !UiScale::nearest(factor, scale))
        return std::nullopt;
    return scale;
}

} // namespace tessarel::gui
