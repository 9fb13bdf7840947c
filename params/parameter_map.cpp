// The 71 parameters: how each one reads and writes the current program's
// record and drives the engine's settings, and the names, labels and display
// texts the host shows.
#include <cstdio>
#include <cstring>

#include "engine/rate_table.h"
#include "params/field_access.h"
#include "plugin/tessarel.h"

namespace tessarel {

namespace {

// Bits of the record's flag byte.
constexpr uint8_t kFlagTriplet = 0x08;
constexpr uint8_t kFlagLink = 0x40;
constexpr uint8_t kFlagStretch = 0x80;

constexpr float kOneTwelfth = 0.083333336f;

// Parameter texts are at most 8 characters and a terminator.
void writeParamText(char* dst, const char* src)
{
    const std::size_t n = strnlen(src, kVstMaxParamStrLen);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

const char* const kShapeNames[] = {"GATE", "RAMP", "TRAPEZ"};

int rateIndexOf(float value)
{
    const int r = static_cast<int>(value * 12.0f + 0.5f);
    return r > 12 ? 12 : (r < 0 ? 0 : r);
}

int shapeIndexOf(float value)
{
    const int k = static_cast<int>(value * 2.0f + 0.5f);
    return k > 2 ? 2 : (k < 0 ? 0 : k);
}

double swingSplitOf(float v)
{
    const double d = static_cast<double>(2.0f * v) - 1.0;
    const double s = d > 0.0 ? d * d : -(d * d);
    return s * 0.98 + 1.01;
}

uint32_t bitOf(int32_t index, int32_t first)
{
    return 1u << static_cast<unsigned>(index - first);
}

// Sets or clears one bit of a record's step word and hands the whole word to
// the engine until the word holds still: when two threads change two bits at
// once, the engine ends with both.
template <class SetWord>
void changeStepBit(uint32_t& field, uint32_t bit, bool on, SetWord setWord)
{
    std::atomic_ref<uint32_t> word(field);
    if (on)
        word.fetch_or(bit, std::memory_order_seq_cst);
    else
        word.fetch_and(~bit, std::memory_order_seq_cst);
    for (;;) {
        const uint32_t value = word.load(std::memory_order_seq_cst);
        setWord(value);
        if (word.load(std::memory_order_seq_cst) == value)
            return;
    }
}

} // namespace

GateProgram& Tessarel::currentRecord()
{
    return bank.programs[curProgram.load(std::memory_order_relaxed)];
}

void Tessarel::setParameter(int32_t index, float value)
{
    if (!isParameterIndex(index))
        return;
    float v = value;
    if (v > 1.0f)
        v = 1.0f;
    else if (!(v >= 0.0f))
        v = 0.0f; // also not-a-number

    GateProgram& r = currentRecord();
    const bool on = v > 0.5f;
    switch (index) {
    case kParamMix:
        storeField(r.mix, v);
        engine.setMix(v);
        break;
    case kParamRate: {
        const int rate = rateIndexOf(v);
        const unsigned bits = (rate & 1 ? kFlagTriplet : 0u) | static_cast<unsigned>(rate / 2);
        replaceBits(std::atomic_ref<uint8_t>(r.flags), 0x0Fu, bits);
        engine.setRate(rate);
        break;
    }
    case kParamSwing:
        storeField(r.swing, v);
        engine.setSwingSplit(swingSplitOf(v));
        break;
    case kParamShape: {
        const int k = shapeIndexOf(v);
        replaceBits(std::atomic_ref<uint8_t>(r.flags), 0x30u, static_cast<unsigned>(k) << 4);
        engine.setShape(k);
        break;
    }
    case kParamAdjust:
        storeField(r.adjust, v);
        engine.setAdjust(v);
        break;
    case kParamLink:
        replaceBits(std::atomic_ref<uint8_t>(r.flags), kFlagLink, on ? kFlagLink : 0u);
        engine.setLinked(on);
        break;
    case kParamTiedMode:
        replaceBits(std::atomic_ref<uint8_t>(r.flags), kFlagStretch, on ? kFlagStretch : 0u);
        engine.setStretchTies(on);
        break;
    default:
        if (index < kParamFirstTie)
            changeStepBit(r.gates, bitOf(index, kParamFirstGate), on, [this](uint32_t w) { engine.setGates(w); });
        else
            changeStepBit(r.ties, bitOf(index, kParamFirstTie), on, [this](uint32_t w) { engine.setTies(w); });
        break;
    }

    if (editor != nullptr)
        editor->setParameter(index, v);
}

float Tessarel::getParameter(int32_t index)
{
    if (!isParameterIndex(index))
        return 0.0f;
    const GateProgram& r = currentRecord();
    const unsigned f = loadField(r.flags);
    switch (index) {
    case kParamMix:
        return loadField(r.mix);
    case kParamRate:
        return static_cast<float>((f & 7u) * 2u + ((f >> 3) & 1u)) * kOneTwelfth;
    case kParamSwing:
        return loadField(r.swing);
    case kParamShape:
        return static_cast<float>((f >> 4) & 3u) * 0.5f;
    case kParamAdjust:
        return loadField(r.adjust);
    case kParamLink:
        return (f & kFlagLink) != 0 ? 1.0f : 0.0f;
    case kParamTiedMode:
        return (f & kFlagStretch) != 0 ? 1.0f : 0.0f;
    default:
        if (index < kParamFirstTie)
            return (loadField(r.gates) & bitOf(index, kParamFirstGate)) != 0 ? 1.0f : 0.0f;
        return (loadField(r.ties) & bitOf(index, kParamFirstTie)) != 0 ? 1.0f : 0.0f;
    }
}

void Tessarel::getParameterName(int32_t index, char* text)
{
    if (!isParameterIndex(index))
        return;
    static const char* const fixed[] = {"Mix", "Rate", "Swing", "Shape", "Adjust", "Link", "TiedMode"};
    if (index < kParamFirstGate) {
        writeParamText(text, fixed[index]);
        return;
    }
    const bool linked = (loadField(currentRecord().flags) & kFlagLink) != 0;
    const bool isGate = index < kParamFirstTie;
    const int step = index - (isGate ? kParamFirstGate : kParamFirstTie); // 0..31
    const char* word = isGate ? "Gate" : "Tied";
    char buffer[16];
    if (linked)
        std::snprintf(buffer, sizeof buffer, "%s %d", word, step + 1);
    else
        std::snprintf(buffer, sizeof buffer, "%s %c%d", word, step < 16 ? 'L' : 'R', step % 16 + 1);
    writeParamText(text, buffer);
}

void Tessarel::getParameterLabel(int32_t index, char* label)
{
    if (index == kParamMix || index == kParamSwing || index == kParamAdjust)
        writeParamText(label, "%");
}

void Tessarel::getParameterDisplay(int32_t index, char* text)
{
    if (!isParameterIndex(index))
        return;
    const float v = getParameter(index);
    char buffer[32];
    switch (index) {
    case kParamMix:
    case kParamAdjust:
        std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(v * 100.0f));
        break;
    case kParamRate:
        std::snprintf(buffer, sizeof buffer, "%s", engine::kRateNames[rateIndexOf(v)]);
        break;
    case kParamSwing: {
        const float d = 2.0f * v - 1.0f;
        float amount = d > 0.0f ? d * d * 99.0f : d * d * -99.0f;
        if (amount > -0.1f && amount < 0.1f)
            amount = 0.0f;
        std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(amount));
        break;
    }
    case kParamShape:
        std::snprintf(buffer, sizeof buffer, "%s", kShapeNames[shapeIndexOf(v)]);
        break;
    case kParamLink:
        std::snprintf(buffer, sizeof buffer, "%s", v >= 0.5f ? "LINK" : "STEREO");
        break;
    case kParamTiedMode:
        std::snprintf(buffer, sizeof buffer, "%s", v >= 0.5f ? "STRETCH" : "FILL");
        break;
    default:
        std::snprintf(buffer, sizeof buffer, "%s", v >= 0.5f ? "ON" : "OFF");
        break;
    }
    writeParamText(text, buffer);
}

} // namespace tessarel
