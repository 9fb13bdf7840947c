/*
 * Converts the gate and tie bits to a three-line text and back. Reading strips blanks from the
 * whole text first, then demands exactly a title, a gates row and a ties row in that order, so
 * spacing and blank lines do not matter but an extra line rejects the text.
 */
#include "editor/pattern_text.h"

#include <vector>

namespace tessarel::editor {

namespace {

constexpr std::string_view kTitle = "Tessarel pattern";

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string row(uint32_t bits)
{
    std::string text(32, '.');
    for (int32_t i = 0; i < 32; ++i)
        if ((bits >> i) & 1u)
            text[static_cast<size_t>(i)] = 'x';
    return text;
}

// Lines of the text with their blanks removed; empty lines dropped.
std::vector<std::string> compactLines(std::string_view text)
{
    std::vector<std::string> lines(1);
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            // The line feed of a CR LF pair finds the line just opened still empty and adds no
            // second one.
            if (!lines.back().empty())
                lines.emplace_back();
        } else if (!isBlank(c)) {
            lines.back().push_back(c);
        }
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

// A row after its label: 16 or 32 step characters.
std::optional<uint32_t> readRow(const std::string& line, std::string_view label)
{
    // A line shorter than the label compares unequal here, so the substr below cannot start past
    // the end.
    if (line.compare(0, label.size(), label) != 0)
        return std::nullopt;
    const std::string_view steps = std::string_view(line).substr(label.size());
    if (steps.size() != 16 && steps.size() != 32)
        return std::nullopt;
    uint32_t bits = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const char c = steps[i];
        if (c == 'x' || c == 'X' || c == '1')
            bits |= 1u << i;
        else if (c != '.' && c != '-' && c != '0')
            return std::nullopt;
    }
    // The upper half is still zero here, so a 16-character row with only its first step on gives
    // 0x00000001 and becomes 0x00010001, steps 1 and 17.
    if (steps.size() == 16)
        bits |= bits << 16;
    return bits;
}

} // namespace

std::string writePatternText(StepPattern pattern)
{
    return std::string(kTitle) + "\ngates " + row(pattern.gates) + "\nties  " + row(pattern.ties) + "\n";
}

std::optional<StepPattern> readPatternText(std::string_view text)
{
    // The title's own space is one of the blanks removed.
    const std::vector<std::string> lines = compactLines(text);
    if (lines.size() != 3 || lines[0] != "Tessarelpattern")
        return std::nullopt;
    const std::optional<uint32_t> gates = readRow(lines[1], "gates");
    const std::optional<uint32_t> ties = readRow(lines[2], "ties");
    if (!gates || !ties)
        return std::nullopt;
    return StepPattern{*gates, *ties};
}

} // namespace tessarel::editor
