#include "plugin/core/display_text_reader.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "params/parameter_table.h"

namespace tessarel {

namespace {

// The text between leading and trailing blanks, and without a trailing "%".
struct Trimmed {
    const char* begin;
    std::size_t length;
};

Trimmed trim(const char* text, bool dropPercent)
{
    const char* b = text;
    while (*b != '\0' && std::isspace(static_cast<unsigned char>(*b)))
        ++b;
    std::size_t n = std::strlen(b);
    while (n > 0 && std::isspace(static_cast<unsigned char>(b[n - 1])))
        --n;
    if (dropPercent && n > 0 && b[n - 1] == '%') {
        --n;
        while (n > 0 && std::isspace(static_cast<unsigned char>(b[n - 1])))
            --n;
    }
    return {b, n};
}

bool equalsIgnoringCase(const Trimmed& t, const char* name)
{
    if (std::strlen(name) != t.length)
        return false;
    for (std::size_t i = 0; i < t.length; ++i)
        if (std::toupper(static_cast<unsigned char>(t.begin[i])) != std::toupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// A whole decimal number, nothing else; false for anything else.
bool readNumber(const Trimmed& t, double& number)
{
    if (t.length == 0 || t.length > 31)
        return false;
    char buffer[32];
    std::memcpy(buffer, t.begin, t.length);
    buffer[t.length] = '\0';
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(buffer, &end);
    if (end != buffer + t.length || errno != 0 || !std::isfinite(x))
        return false;
    number = x;
    return true;
}

float clampUnit(double v)
{
    return static_cast<float>(v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v));
}

// The Swing value whose read-out is the text `number` would show. The
// inverse of the read-out, rounded to single precision, can land a hair on
// the wrong side of a display boundary ("0.1" read back as 0.0999...): the
// nearest floats around it are tried for one that displays as typed.
float swingValueOf(double number)
{
    // The read-out is +-99 d^2 for d = 2v - 1 (swingPercent).
    const double magnitude = std::sqrt(std::fabs(number) / 99.0);
    const double d = number < 0.0 ? -magnitude : magnitude;
    const float guess = clampUnit((d + 1.0) / 2.0);
    if (!(std::fabs(number) <= 99.0))
        return guess;
    char wanted[32];
    char shown[32];
    std::snprintf(wanted, sizeof wanted, "%.1f", number);
    if (std::strcmp(wanted, "-0.0") == 0)
        std::strcpy(wanted, "0.0");
    float below = guess;
    float above = guess;
    for (int step = 0; step < 64; ++step) {
        for (const float candidate : {above, below}) {
            parameterDisplayText(kParamSwing, candidate, shown);
            if (std::strcmp(shown, wanted) == 0)
                return candidate;
        }
        above = std::nextafter(above, 2.0f);
        below = std::nextafter(below, -1.0f);
    }
    return guess;
}

} // namespace

bool parseParameterValue(int32_t index, const char* text, float& value)
{
    if (!isParameterIndex(index) || text == nullptr)
        return false;
    const ParameterInfo& p = parameterInfo(index);
    if (p.kind == ParameterKind::fraction) {
        double number = 0.0;
        if (!readNumber(trim(text, true), number))
            return false;
        if (index == kParamSwing) {
            value = swingValueOf(number);
        } else {
            value = clampUnit(number / 100.0);
        }
        return true;
    }
    const Trimmed t = trim(text, false);
    for (int32_t choice = 0; choice < p.choiceCount; ++choice) {
        if (equalsIgnoringCase(t, p.choiceNames[choice])) {
            value = valueOfChoice(index, choice);
            return true;
        }
    }
    double number = 0.0;
    if (readNumber(t, number) && number == std::floor(number) && number >= 0.0 && number < p.choiceCount) {
        value = valueOfChoice(index, static_cast<int32_t>(number));
        return true;
    }
    return false;
}

} // namespace tessarel
