/*
 * Reshapes the 32 gate bits and 32 tie bits of a step pattern without touching the editor. Most
 * commands pass both words through the same bit operation, so ties move with their gates. onSpan
 * decides whether that operation sees all 32 bits or one 16-bit half at a time. Commands that
 * change gates alone mask or clear the ties, so that none is left without its gate.
 */
#include "editor/pattern_commands.h"

#include <algorithm>
#include <bit>

namespace tessarel::editor {

namespace {

constexpr uint32_t kLowerHalf = 0x0000FFFFu;
constexpr uint32_t kUpperHalf = 0xFFFF0000u;
// Steps 1, 5, 9 and 13 of both halves.
constexpr uint32_t kDownbeats = 0x11111111u;

// One 16-step half, as the low 16 bits.
uint16_t half(uint32_t bits, int32_t which)
{
    return static_cast<uint16_t>(bits >> (16 * which));
}

// Replaces one half and keeps the other: 0xAAAABBBB with which = 1 and value 0x1234 becomes
// 0x1234BBBB.
uint32_t withHalf(uint32_t bits, int32_t which, uint16_t value)
{
    const uint32_t mask = which == 0 ? kLowerHalf : kUpperHalf;
    return (bits & ~mask) | (static_cast<uint32_t>(value) << (16 * which));
}

bool coversHalf(PatternSpan span, int32_t which)
{
    return span == PatternSpan::EachHalf || (span == PatternSpan::LowerHalf && which == 0) ||
           (span == PatternSpan::UpperHalf && which == 1);
}

// Applies a 32-step function to the whole word, or a 16-step one to each
// half the span covers.
template <typename Whole, typename Half>
uint32_t onSpan(uint32_t bits, PatternSpan span, Whole whole, Half halfFunction)
{
    if (span == PatternSpan::Whole)
        return whole(bits);
    for (int32_t which = 0; which < 2; ++which)
        if (coversHalf(span, which))
            bits = withHalf(bits, which, halfFunction(half(bits, which)));
    return bits;
}

// Whole and EachHalf both cover all 32 bits, hence the shared default.
uint32_t spanMask(PatternSpan span)
{
    switch (span) {
    case PatternSpan::LowerHalf:
        return kLowerHalf;
    case PatternSpan::UpperHalf:
        return kUpperHalf;
    default:
        return 0xFFFFFFFFu;
    }
}

uint16_t reverse16(uint16_t v)
{
    uint16_t r = 0;
    for (int32_t i = 0; i < 16; ++i)
        if ((v >> i) & 1u)
            r = static_cast<uint16_t>(r | (1u << (15 - i)));
    return r;
}

// Each half is mirrored and the two change places, so bit 0 ends at bit 31.
uint32_t reverse32(uint32_t v)
{
    return (static_cast<uint32_t>(reverse16(static_cast<uint16_t>(v))) << 16) | reverse16(static_cast<uint16_t>(v >> 16));
}

// Spreads the pulses as evenly as whole steps allow. For 16 steps and 5 pulses, i * 5 mod 16 is
// below 5 at i = 0, 4, 7, 10 and 13. Zero pulses give no bits, and as many pulses as steps give
// all.
uint32_t euclid(int32_t steps, int32_t pulses)
{
    uint32_t bits = 0;
    for (int32_t i = 0; i < steps; ++i)
        if ((i * pulses) % steps < pulses)
            bits |= 1u << i;
    return bits;
}

StepPattern keepingTieRule(StepPattern p)
{
    p.ties &= p.gates;
    return p;
}

} // namespace

StepPattern rotateLeft(StepPattern p, PatternSpan span)
{
    // Step 1 is bit 0: moving every step one place earlier is a rotation
    // towards bit 0.
    const auto whole = [](uint32_t v) { return std::rotr(v, 1); };
    // The 16-bit parameter type makes the rotation wrap within the half: 0x0001 becomes 0x8000.
    const auto halfRotate = [](uint16_t v) { return std::rotr(v, 1); };
    return {onSpan(p.gates, span, whole, halfRotate), onSpan(p.ties, span, whole, halfRotate)};
}

StepPattern rotateRight(StepPattern p, PatternSpan span)
{
    const auto whole = [](uint32_t v) { return std::rotl(v, 1); };
    const auto halfRotate = [](uint16_t v) { return std::rotl(v, 1); };
    return {onSpan(p.gates, span, whole, halfRotate), onSpan(p.ties, span, whole, halfRotate)};
}

StepPattern reversed(StepPattern p, PatternSpan span)
{
    return {onSpan(p.gates, span, reverse32, reverse16), onSpan(p.ties, span, reverse32, reverse16)};
}

StepPattern invertedGates(StepPattern p, PatternSpan span)
{
    // Needs the mask only for gates switched off; a gate switched on had no tie if the pattern
    // kept the rule before.
    return keepingTieRule({p.gates ^ spanMask(span), p.ties});
}

StepPattern copyLowerToUpper(StepPattern p)
{
    return {withHalf(p.gates, 1, half(p.gates, 0)), withHalf(p.ties, 1, half(p.ties, 0))};
}

StepPattern copyUpperToLower(StepPattern p)
{
    return {withHalf(p.gates, 0, half(p.gates, 1)), withHalf(p.ties, 0, half(p.ties, 1))};
}

StepPattern swapHalves(StepPattern p)
{
    // Rotating by half the word exchanges the halves, whichever the direction.
    return {std::rotl(p.gates, 16), std::rotl(p.ties, 16)};
}

int32_t spanSteps(PatternSpan span)
{
    return span == PatternSpan::Whole ? 32 : 16;
}

StepPattern euclideanFill(StepPattern p, PatternSpan span, int32_t pulses)
{
    const int32_t steps = spanSteps(span);
    const int32_t k = std::clamp(pulses, int32_t{0}, steps);
    // One word serves every covered half, so with EachHalf both halves get the same rhythm.
    const uint32_t word = euclid(steps, k);
    const auto whole = [word](uint32_t) { return word; };
    const auto halfFill = [word](uint16_t) { return static_cast<uint16_t>(word); };
    // Only the span's ties are cleared; a half outside it keeps gates and ties.
    return {onSpan(p.gates, span, whole, halfFill), p.ties & ~spanMask(span)};
}

StepPattern randomWithDensity(RandomState& state, int32_t onSteps)
{
    uint32_t gates = kDownbeats;
    const int32_t wanted = std::clamp(onSteps, int32_t{8}, int32_t{32});
    // The eight downbeats are already on, so 16 wanted steps take eight draws, from 24 free steps
    // down to 17. With 8 wanted, the random state does not advance.
    for (int32_t have = 8; have < wanted; ++have) {
        // The n-th of the steps still off, n drawn evenly.
        const int32_t free = 32 - have;
        int32_t n = static_cast<int32_t>(nextRandom(state) % static_cast<uint32_t>(free));
        for (int32_t bit = 0; bit < 32; ++bit) {
            if ((gates >> bit) & 1u)
                continue;
            // n counts down over free steps only: with n = 2, the third step still off is switched
            // on.
            if (n-- == 0) {
                gates |= 1u << bit;
                break;
            }
        }
    }
    return {gates, 0};
}

StepPattern clearedTies(StepPattern p)
{
    return {p.gates, 0};
}

} // namespace tessarel::editor
