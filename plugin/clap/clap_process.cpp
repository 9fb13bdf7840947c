// process(): the host's events and audio through the unchanged engine.
//
// The block is split at every parameter and transport event; the engine
// runs once per piece with the host time at the piece's start (the
// transport anchor). MIDI controllers take effect at the start of their
// block, as they do in VST 2.4; notes and program changes (MIDI events and
// CLAP note-ons) go to the core's MIDI pattern actions at their frames.
// Events out of order count as at the frame reached so far, events past the
// end as at the end.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/floating_point_guard.h"
#include "params/parameter_table.h"
#include "plugin/clap/clap_parameters.h"
#include "plugin/clap/clap_tessarel.h"

namespace tessarel::clap {

namespace {

// The engine counts frames in int32.
constexpr uint32_t kLongestCall = 1u << 30;

bool isCore(const clap::EventHeader& event)
{
    return event.spaceId == clap::kCoreEventSpaceId;
}

// A parameter change the effect takes (a known parameter, a number).
const clap::EventParamValue* paramChangeOf(const clap::EventHeader& event)
{
    if (!isCore(event) || event.type != clap::kEventParamValue || event.size < sizeof(clap::EventParamValue))
        return nullptr;
    const auto* change = reinterpret_cast<const clap::EventParamValue*>(&event);
    if (change->paramId >= static_cast<clap::Id>(kNumParams) || std::isnan(change->value))
        return nullptr;
    return change;
}

const clap::EventTransport* transportOf(const clap::EventHeader& event)
{
    if (!isCore(event) || event.type != clap::kEventTransport || event.size < sizeof(clap::EventTransport))
        return nullptr;
    return reinterpret_cast<const clap::EventTransport*>(&event);
}

// A note-on or a MIDI message as MIDI bytes, for the pattern actions; false
// for every other event.
bool patternBytesOf(const clap::EventHeader& event, uint8_t (&bytes)[3])
{
    if (!isCore(event))
        return false;
    if (event.type == clap::kEventMidi && event.size >= sizeof(clap::EventMidi)) {
        const auto& midi = reinterpret_cast<const clap::EventMidi&>(event);
        bytes[0] = midi.data[0];
        bytes[1] = midi.data[1];
        bytes[2] = midi.data[2];
        return true;
    }
    if (event.type != clap::kEventNoteOn || event.size < sizeof(clap::EventNote))
        return false;
    const auto& note = reinterpret_cast<const clap::EventNote&>(event);
    if (note.key < 0 || note.key > 127 || !(note.velocity > 0.0))
        return false;
    // Any positive velocity is a note-on: at least 1 of 127.
    const double scaled = std::round(std::min(note.velocity, 1.0) * 127.0);
    bytes[0] = static_cast<uint8_t>(0x90 | (note.channel >= 0 && note.channel < 16 ? note.channel : 0));
    bytes[1] = static_cast<uint8_t>(note.key);
    bytes[2] = static_cast<uint8_t>(scaled < 1.0 ? 1.0 : scaled);
    return true;
}

// A transport whose numbers convert without rounding and compare without
// raising a floating-point flag: a position in beats within 2^53 units, a
// tempo that is a normal number or not given. Anchoring it leaves the
// host's floating-point mode untouched, whatever that mode is.
bool anchorsWithoutFlags(const clap::EventTransport& t)
{
    constexpr int64_t kExact = int64_t{1} << 53;
    if ((t.flags & clap::kTransportHasBeatsTimeline) == 0 || t.songPosBeats > kExact || t.songPosBeats < -kExact)
        return false;
    if ((t.flags & clap::kTransportHasTempo) == 0)
        return true;
    uint64_t bits; // the bits, not a comparison, which could raise a flag
    std::memcpy(&bits, &t.tempo, sizeof bits);
    const uint64_t exponent = (bits >> 52) & 0x7FF;
    return exponent != 0 && exponent != 0x7FF;
}

template <typename Sample>
Sample** channelsOf(const clap::AudioBuffer& buffer);
template <>
float** channelsOf<float>(const clap::AudioBuffer& buffer) { return buffer.data32; }
template <>
double** channelsOf<double>(const clap::AudioBuffer& buffer) { return buffer.data64; }

// The host's channel `c` of the first port, or null.
template <typename Sample>
Sample* hostChannel(const clap::AudioBuffer* ports, uint32_t portCount, uint32_t c)
{
    if (ports == nullptr || portCount == 0 || ports[0].channelCount <= c)
        return nullptr;
    Sample** channels = channelsOf<Sample>(ports[0]);
    return channels != nullptr ? channels[c] : nullptr;
}

} // namespace

void ClapTessarel::anchorTransport(const clap::EventTransport& t)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double quarters = (t.flags & clap::kTransportHasBeatsTimeline) != 0
                                ? static_cast<double>(t.songPosBeats) / clap::kBeatTimeFactor
                                : nan;
    const double bpm = (t.flags & clap::kTransportHasTempo) != 0 ? t.tempo : nan;
    const double speed = (t.flags & clap::kTransportIsPlaying) != 0 ? 1.0 : 0.0;
    transport_.anchor(quarters, bpm, speed, sampleRate_);
    TimeSignature signature; // 4/4 unless the host tells
    if ((t.flags & clap::kTransportHasTimeSignature) != 0)
        signature = {t.tsigNum, t.tsigDenom};
    core_.setTimeSignature(signature);
}

void ClapTessarel::applyParamEvent(const clap::EventHeader& event)
{
    const clap::EventParamValue* change = paramChangeOf(event);
    if (change == nullptr)
        return;
    const auto index = static_cast<int32_t>(change->paramId);
    if (const auto normalised = normalisedOf(index, change->value))
        core_.setParameter(index, *normalised);
}

void ClapTessarel::applyMidiEvents(const clap::InputEvents* in, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        const clap::EventHeader* event = in->get(in, i);
        if (event == nullptr || !isCore(*event) || event->type != clap::kEventMidi ||
            event->size < sizeof(clap::EventMidi))
            continue;
        const auto& midi = reinterpret_cast<const clap::EventMidi&>(*event);
        core_.midiMessage(midi.data, 3);
    }
    // Each learned controller's changes of this block are one gesture.
    if (midiGestures_.none())
        return;
    for (int32_t index = 0; index < kNumParams; ++index) {
        if (midiGestures_.test(static_cast<std::size_t>(index)))
            pushGesture(out_, index, false);
    }
    midiGestures_.reset();
}

template <typename Sample>
struct ClapTessarel::BlockChannels {
    const Sample* in[2];
    Sample* out[2];
};

template <typename Sample>
void ClapTessarel::renderPiece(const engine::HeldFloatingPointMode* mode, const BlockChannels<Sample>& channels,
                               uint32_t begin, uint32_t end)
{
    for (uint32_t at = begin; at < end;) {
        const uint32_t frames = std::min(kLongestCall, end - at);
        const Sample* pieceIn[2];
        Sample* pieceOut[2];
        for (uint32_t c = 0; c < 2; ++c) {
            pieceIn[c] = channels.in[c] != nullptr ? channels.in[c] + at : nullptr;
            pieceOut[c] = channels.out[c] != nullptr ? channels.out[c] + at : nullptr;
        }
        pieceStart_ = at;
        const engine::HostTime time = transport_.now(sampleRate_);
        if (mode != nullptr)
            core_.process(*mode, time, sampleRate_, pieceIn, pieceOut, static_cast<int32_t>(frames));
        else
            core_.process(time, sampleRate_, pieceIn, pieceOut, static_cast<int32_t>(frames));
        transport_.advance(static_cast<int32_t>(frames));
        at += frames;
    }
}

bool ClapTessarel::automationWaiting()
{
    flushRequested_.store(false, std::memory_order_release);
    return !automation_.empty();
}

template <typename Sample>
ClapTessarel::BlockChannels<Sample> ClapTessarel::channelsOfBlock(const clap::Process& process)
{
    // The host's channels as they are: the core answers a missing one (see
    // docs/effect-core.md).
    BlockChannels<Sample> channels;
    for (uint32_t c = 0; c < 2; ++c) {
        channels.in[c] = hostChannel<Sample>(process.audioInputs, process.audioInputsCount, c);
        channels.out[c] = hostChannel<Sample>(process.audioOutputs, process.audioOutputsCount, c);
    }
    return channels;
}

template <typename Sample>
void ClapTessarel::renderBlock(const clap::Process& process)
{
    const clap::InputEvents* in = process.inEvents;
    const uint32_t count = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size(in) : 0;
    const uint32_t frames = process.framesCount;
    const clap::EventTransport* transport = process.transport;

    // The usual block: the transport at its start, no other event, nothing
    // to send. Nothing of it is computed here (the piece starts at the
    // transport's own position), and the core computes all in the
    // processing mode itself, as for VST 2.4 (switching the mode here as
    // well cost about 2.5 % at 64-frame blocks, see docs/clap.md).
    if (count == 0 && frames <= kLongestCall && transport != nullptr && anchorsWithoutFlags(*transport) &&
        (out_ == nullptr || !automationWaiting())) {
        anchorTransport(*transport);
        renderPiece<Sample>(nullptr, channelsOfBlock<Sample>(process), 0, frames);
        return;
    }

    // Otherwise the events are handled in the processing mode too (no
    // traps, no denormals), and the host gets its own mode back.
    const engine::ScopedCallMode floatingPointMode;
    const engine::HeldFloatingPointMode mode(floatingPointMode);
    const BlockChannels<Sample> channels = channelsOfBlock<Sample>(process);
    if (out_ != nullptr)
        sendQueuedAutomation(out_);
    if (transport != nullptr)
        anchorTransport(*transport);
    uint32_t cursor = 0;
    if (count != 0)
        cursor = renderEvents(mode, channels, *in, count, frames);
    renderPiece(&mode, channels, cursor, frames);
}

template <typename Sample>
uint32_t ClapTessarel::renderEvents(const engine::HeldFloatingPointMode& mode, const BlockChannels<Sample>& channels,
                                    const clap::InputEvents& in, uint32_t count, uint32_t frames)
{
    applyMidiEvents(&in, count);
    uint32_t cursor = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const clap::EventHeader* event = in.get(&in, i);
        if (event == nullptr)
            continue;
        // Only events that change something split the block: others are
        // skipped (unknown types and spaces, damaged events, NaN).
        const clap::EventParamValue* change = paramChangeOf(*event);
        const clap::EventTransport* transport = transportOf(*event);
        uint8_t bytes[3];
        if (patternBytesOf(*event, bytes)) { // at its frame of the next piece
            const uint32_t at = std::clamp(event->time, cursor, frames);
            core_.queuePatternEvent(static_cast<int32_t>(at - cursor), bytes, 3);
            continue;
        }
        if (change == nullptr && transport == nullptr)
            continue;
        const uint32_t at = std::clamp(event->time, cursor, frames);
        renderPiece(&mode, channels, cursor, at);
        cursor = at;
        if (change != nullptr)
            applyParamEvent(*event);
        else
            anchorTransport(*transport);
    }
    return cursor;
}

int32_t ClapTessarel::process(const clap::Process& process)
{
    checkAudioThread("process");
    if (!active_)
        return clap::kProcessError;
    out_ = (process.outEvents != nullptr && process.outEvents->tryPush != nullptr) ? process.outEvents : nullptr;
    // The output port decides the precision (the port asks for a common
    // sample size on input and output).
    const bool doubles = process.audioOutputs != nullptr && process.audioOutputsCount > 0 &&
                         process.audioOutputs[0].data32 == nullptr && process.audioOutputs[0].data64 != nullptr;
    if (doubles)
        renderBlock<double>(process);
    else
        renderBlock<float>(process);
    out_ = nullptr;
    return clap::kProcessContinue;
}

// --- Output events ------------------------------------------------------------

// Audio thread, inside process: the selected program's values, at the
// selection's frame.
void ClapTessarel::programSelectedByMidi(int32_t frame)
{
    for (int32_t index = 0; index < kNumParams; ++index)
        pushValue(out_, index, core_.getParameter(index), pieceStart_ + static_cast<uint32_t>(frame));
}

void ClapTessarel::pushValue(const clap::OutputEvents* out, int32_t index, float normalised, uint32_t time)
{
    if (out == nullptr)
        return;
    clap::EventParamValue event{};
    event.header = {sizeof event, time, clap::kCoreEventSpaceId, clap::kEventParamValue, 0};
    event.paramId = static_cast<clap::Id>(index);
    event.cookie = nullptr;
    event.noteId = -1;
    event.portIndex = -1;
    event.channel = -1;
    event.key = -1;
    event.value = plainValueOf(index, normalised);
    out->tryPush(out, &event.header);
}

void ClapTessarel::pushGesture(const clap::OutputEvents* out, int32_t index, bool begin)
{
    if (out == nullptr)
        return;
    clap::EventParamGesture event{};
    event.header = {sizeof event, 0, clap::kCoreEventSpaceId,
                    begin ? clap::kEventParamGestureBegin : clap::kEventParamGestureEnd, 0};
    event.paramId = static_cast<clap::Id>(index);
    out->tryPush(out, &event.header);
}

void ClapTessarel::sendQueuedAutomation(const clap::OutputEvents* out)
{
    flushRequested_.store(false, std::memory_order_release);
    automation_.drain([&](const AutomationRecord& record) {
        switch (record.kind) {
        case AutomationRecord::Kind::begin:
            pushGesture(out, record.index, true);
            break;
        case AutomationRecord::Kind::value:
            pushValue(out, record.index, record.value);
            break;
        case AutomationRecord::Kind::end:
            pushGesture(out, record.index, false);
            break;
        }
    });
}

} // namespace tessarel::clap
