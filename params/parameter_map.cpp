// The 71 parameters: how each one reads and writes the current program's
// record and the working copy, and the names, labels and display texts the
// host shows.
#include <cstdio>
#include <cstring>

#include "engine/rate_table.h"
#include "engine/step_tables.h"
#include "params/field_access.h"
#include "plugin/tessarel.h"

namespace tessarel {

namespace {

using engine::kFlagLink;
using engine::kFlagStretch;
using engine::kFlagTriplet;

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
        gate.activeMix.store(v, std::memory_order_relaxed);
        break;
    case kParamRate: {
        const int rate = rateIndexOf(v);
        const unsigned bits = (rate & 1 ? kFlagTriplet : 0u) | static_cast<unsigned>(rate / 2);
        gate.stepsPerQuarter.store(engine::kStepsPerQuarter[rate], std::memory_order_relaxed);
        gate.bypassBits.store(rate == 0 ? 32 : 0, std::memory_order_relaxed);
        replaceBits(std::atomic_ref<uint8_t>(r.flags), 0x0Fu, bits);
        replaceBits(gate.activeFlags, 0x0Fu, bits);
        break;
    }
    case kParamSwing: {
        storeField(r.swing, v);
        gate.activeSwing.store(v, std::memory_order_relaxed);
        gate.swingSplit.store(swingSplitOf(v), std::memory_order_relaxed);
        break;
    }
    case kParamShape: {
        const int k = shapeIndexOf(v);
        replaceBits(std::atomic_ref<uint8_t>(r.flags), 0x30u, static_cast<unsigned>(k) << 4);
        replaceBits(gate.activeFlags, 0x30u, static_cast<unsigned>(k) << 4);
        gate.shapeShift.store(2 * k, std::memory_order_relaxed);
        break;
    }
    case kParamAdjust:
        storeField(r.adjust, v);
        gate.activeAdjust.store(v, std::memory_order_relaxed);
        break;
    case kParamLink:
        replaceBits(std::atomic_ref<uint8_t>(r.flags), kFlagLink, on ? kFlagLink : 0u);
        replaceBits(gate.activeFlags, kFlagLink, on ? kFlagLink : 0u);
        break;
    case kParamTiedMode:
        replaceBits(std::atomic_ref<uint8_t>(r.flags), kFlagStretch, on ? kFlagStretch : 0u);
        replaceBits(gate.activeFlags, kFlagStretch, on ? kFlagStretch : 0u);
        gate.fillTies.store(on ? 0 : 1, std::memory_order_relaxed);
        break;
    default:
        if (index < kParamFirstTie) {
            const uint32_t bit = bitOf(index, kParamFirstGate);
            if (on) {
                std::atomic_ref<uint32_t>(r.gates).fetch_or(bit, std::memory_order_relaxed);
                gate.activeGates.fetch_or(bit, std::memory_order_relaxed);
            } else {
                std::atomic_ref<uint32_t>(r.gates).fetch_and(~bit, std::memory_order_relaxed);
                gate.activeGates.fetch_and(~bit, std::memory_order_relaxed);
            }
        } else {
            const uint32_t bit = bitOf(index, kParamFirstTie);
            if (on) {
                std::atomic_ref<uint32_t>(r.ties).fetch_or(bit, std::memory_order_relaxed);
                gate.activeTies.fetch_or(bit, std::memory_order_relaxed);
            } else {
                std::atomic_ref<uint32_t>(r.ties).fetch_and(~bit, std::memory_order_relaxed);
                gate.activeTies.fetch_and(~bit, std::memory_order_relaxed);
            }
        }
        break;
    }

    engine::markTableInputsChanged(gate);
    engine::rebuildStepTables(gate, gate.swingSplit.load(std::memory_order_relaxed));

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
    const bool linked = (gate.activeFlags.load(std::memory_order_relaxed) & kFlagLink) != 0;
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
