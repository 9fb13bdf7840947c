// The processing operations: one block of audio through the effect core,
// and the host's MIDI events.
#include <cstddef>

#include "plugin/tessarel.h"

namespace tessarel::vst2 {

namespace {

constexpr int32_t kTimeFilter = kVstPpqPosValid | kVstTempoValid; // 0x600

engine::HostTime hostTimeOf(const VstTimeInfo* info)
{
    engine::HostTime time;
    if (info != nullptr) {
        time.valid = true;
        time.tempo = info->tempo;
        time.ppqPos = info->ppqPos;
    }
    return time;
}

// The host's event pointers: as many as numEvents, though the structure
// declares two. Reached through a pointer to the first, never by indexing
// the declared array past its end.
VstEvent* const* eventList(const VstEvents* events)
{
    const auto* base = reinterpret_cast<const unsigned char*>(events) + offsetof(VstEvents, events);
    return reinterpret_cast<VstEvent* const*>(base);
}

} // namespace

// Host thread that switches processing on.
void Tessarel::resume()
{
    core.resume(static_cast<double>(getSampleRate()));
    wantEvents(1);
}

engine::HostTime Tessarel::blockTime()
{
    const PatternChoice choice = core.patternChoice();
    if (choice.notes == NoteMode::off || choice.quantise != Quantise::bar)
        return hostTimeOf(getTimeInfo(kTimeFilter));
    const VstTimeInfo* info = getTimeInfo(kTimeFilter | kVstTimeSigValid);
    TimeSignature signature; // 4/4 unless the host tells
    if (info != nullptr && (info->flags & kVstTimeSigValid) != 0)
        signature = {info->timeSigNumerator, info->timeSigDenominator};
    core.setTimeSignature(signature);
    return hostTimeOf(info);
}

void Tessarel::reportMidiSelection()
{
    if (!programSelectedInBlock)
        return;
    programSelectedInBlock = false;
    updateDisplay();
}

// Audio thread; the host may pass the same buffers as input and output.
void Tessarel::processReplacing(float** inputs, float** outputs, int32_t sampleFrames)
{
    core.process(blockTime(), static_cast<double>(getSampleRate()), inputs, outputs, sampleFrames);
    reportMidiSelection();
}

void Tessarel::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames)
{
    core.process(blockTime(), static_cast<double>(getSampleRate()), inputs, outputs, sampleFrames);
    reportMidiSelection();
}

// Audio thread. Control changes on any channel drive MIDI learn; notes and
// program changes are pattern actions at their deltaFrames when the pattern
// choice gives them one; all other events are ignored.
int32_t Tessarel::processEvents(VstEvents* events)
{
    if (events == nullptr)
        return 1;
    VstEvent* const* list = eventList(events);
    for (int32_t i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (event == nullptr || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        const uint8_t bytes[3] = {static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
                                  static_cast<uint8_t>(midi->midiData[2])};
        core.midiEvent(midi->deltaFrames, bytes, 3);
    }
    return 1;
}

} // namespace tessarel::vst2
