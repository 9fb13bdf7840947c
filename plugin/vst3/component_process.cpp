// process(): the host's parameter points and audio through the unchanged
// engine.
//
// The block is split at every point of an effect parameter or of Bypass
// (steps, not ramps, between points); the engine runs once per piece with
// the host time at the piece's start, extrapolated from the block's
// process context. Proxy controllers become control-change messages at the
// start of the block, as MIDI takes effect in VST 2.4. Note-ons of the event
// bus and points of the program-change parameter (where the host maps MIDI
// program changes) are the core's MIDI pattern actions, at their frames. Points out of order
// count as at the frame reached so far, points past the end as at the end.
// A block of 0 samples applies its points and touches no buffer.
//
// When the MIDI pattern choice selects programs, the core takes points of
// the Program parameter at their frames (above). Otherwise they are the
// host's program choice, which the effect loads on the user-interface
// thread only: the block's last point is noted here and loaded at the
// controller's next call from the host, or the open editor's idle, unless
// that program is already the current one (the host chose it through the
// controller too).
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/floating_point_guard.h"
#include "plugin/vst3/component.h"

namespace tessarel::vst3 {

namespace {

// Bounds on what one block's changes can make us read, whatever counts the
// host reports: queues looked at, queues that split, points per queue.
constexpr int32_t kMaxQueuesScanned = 4096;
constexpr int32_t kMaxSplittingQueues = 256;
constexpr int32_t kMaxPointsPerQueue = 1 << 16;
constexpr int32_t kMaxEventsScanned = 1 << 16;

struct PointCursor {
    IParamValueQueue* queue;
    ParamID id;
    int32_t count; // points to read (capped)
    int32_t next;  // the point `offset` and `value` hold
    int32_t offset;
    ParamValue value;

    bool pending() const { return next < count; }
    // Loads point `next`; a point the queue will not give ends the queue.
    void load()
    {
        if (next < count && queue->getPoint(next, offset, value) != kResultOk)
            count = next;
    }
};

template <typename Sample>
Sample* hostChannel(const AudioBusBuffers* buses, int32_t busCount, int32_t c)
{
    if (buses == nullptr || busCount < 1 || buses[0].numChannels <= c)
        return nullptr;
    Sample** channels;
    if constexpr (sizeof(Sample) == sizeof(float))
        channels = buses[0].channelBuffers32;
    else
        channels = buses[0].channelBuffers64;
    return channels != nullptr ? channels[c] : nullptr;
}

} // namespace

void Component::readTransport(const ProcessContext* context)
{
    timeGiven_ = context != nullptr;
    if (context == nullptr)
        return;
    // A field counts only with its flag; the anchor keeps the last value
    // of a field the host leaves out.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const uint32_t state = context->state;
    const double quarters = (state & ProcessContext::kProjectTimeMusicValid) != 0 ? context->projectTimeMusic : nan;
    const double bpm = (state & ProcessContext::kTempoValid) != 0 ? context->tempo : nan;
    const double speed = (state & ProcessContext::kPlaying) != 0 ? 1.0 : 0.0;
    transport_.anchor(quarters, bpm, speed, sampleRate_);
    TimeSignature signature; // 4/4 unless the host tells
    if ((state & ProcessContext::kTimeSigValid) != 0)
        signature = {context->timeSigNumerator, context->timeSigDenominator};
    core_.setTimeSignature(signature);
}

void Component::queuePatternEvents(const ProcessData& data, int32_t begin, int32_t end)
{
    // Each event belongs to the piece that holds its frame (below 0: the
    // first frame, at or past the end: the last).
    const int32_t last = data.numSamples - 1;
    const auto inPiece = [&](int32_t offset, int32_t& frame) {
        frame = std::clamp(offset, 0, last);
        return frame >= begin && frame < end;
    };
    if (IEventList* events = data.inputEvents) {
        const int32_t count = std::min(events->getEventCount(), kMaxEventsScanned);
        for (int32_t i = 0; i < count; ++i) {
            Event e{};
            int32_t frame = 0;
            if (events->getEvent(i, e) != kResultOk || e.type != Event::kNoteOnEvent || e.busIndex != 0 ||
                !inPiece(e.sampleOffset, frame))
                continue;
            const NoteOnEvent& note = e.noteOn;
            if (note.pitch < 0 || note.pitch > 127 || !(note.velocity > 0.0f))
                continue; // velocity 0 is a note-off
            // Any positive velocity is a note-on: at least 1 of 127.
            const double scaled = std::round(std::min(static_cast<double>(note.velocity), 1.0) * 127.0);
            const uint8_t bytes[3] = {static_cast<uint8_t>(0x90 | (note.channel >= 0 && note.channel < 16 ? note.channel : 0)),
                                      static_cast<uint8_t>(note.pitch), static_cast<uint8_t>(scaled < 1.0 ? 1.0 : scaled)};
            core_.queuePatternEvent(frame - begin, bytes, 3);
        }
    }
    if (IParameterChanges* changes = data.inputParameterChanges) {
        const int32_t queues = std::min(changes->getParameterCount(), kMaxQueuesScanned);
        for (int32_t q = 0; q < queues; ++q) {
            IParamValueQueue* queue = changes->getParameterData(q);
            if (queue == nullptr || kindOf(queue->getParameterId()) != ParamKind::programChange)
                continue;
            const int32_t points = std::min(queue->getPointCount(), kMaxPointsPerQueue);
            for (int32_t p = 0; p < points; ++p) {
                int32_t offset = 0, frame = 0;
                ParamValue value = 0.0;
                if (queue->getPoint(p, offset, value) != kResultOk)
                    break;
                if (std::isnan(value) || !inPiece(offset, frame))
                    continue;
                const uint8_t bytes[3] = {0xC0, static_cast<uint8_t>(programOfValue(value)), 0};
                core_.queuePatternEvent(frame - begin, bytes, 2);
            }
        }
    }
}

void Component::sendControllerMessages(IParameterChanges* changes)
{
    const int32_t queues = std::min(changes->getParameterCount(), kMaxQueuesScanned);
    for (int32_t q = 0; q < queues; ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (queue == nullptr || kindOf(queue->getParameterId()) != ParamKind::proxy)
            continue;
        const auto controller = static_cast<int32_t>(queue->getParameterId() - kFirstProxyId);
        const int32_t points = std::min(queue->getPointCount(), kMaxPointsPerQueue);
        for (int32_t p = 0; p < points; ++p) {
            int32_t offset = 0;
            ParamValue value = 0.0;
            if (queue->getPoint(p, offset, value) != kResultOk)
                break;
            if (std::isnan(value))
                continue;
            const uint8_t level = controllerValueOf(value);
            proxyValues_[static_cast<std::size_t>(controller)].store(static_cast<float>(level) / 127.0f,
                                                                      std::memory_order_relaxed);
            const uint8_t message[3] = {0xB0, static_cast<uint8_t>(controller), level};
            core_.midiMessage(message, 3);
        }
    }
}

void Component::noteProgramPoint(IParamValueQueue* queue)
{
    const NoteMode notes = core_.patternChoice().notes;
    if (notes == NoteMode::program || notes == NoteMode::both)
        return;
    const int32_t points = std::min(queue->getPointCount(), kMaxPointsPerQueue);
    int32_t offset = 0;
    ParamValue value = 0.0;
    if (points < 1 || queue->getPoint(points - 1, offset, value) != kResultOk || std::isnan(value))
        return;
    const int32_t program = programOfValue(value);
    requestedProgram_.store(program != core_.getProgram() ? program : -1, std::memory_order_release);
}

void Component::applyPoint(ParamID id, ParamValue value)
{
    if (std::isnan(value))
        return;
    const double v = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    if (kindOf(id) == ParamKind::bypass)
        bypass_.store(v > 0.5, std::memory_order_relaxed);
    else
        core_.setParameter(static_cast<int32_t>(id), static_cast<float>(v));
}

template <typename Sample>
void Component::renderPiece(const engine::HeldFloatingPointMode& mode, const ProcessData& data, int32_t begin,
                            int32_t end)
{
    Sample* zeros;
    Sample* spare[2];
    if constexpr (sizeof(Sample) == sizeof(float)) {
        zeros = scratch32_[0];
        spare[0] = scratch32_[1];
        spare[1] = scratch32_[2];
    } else {
        zeros = scratch64_[0];
        spare[0] = scratch64_[1];
        spare[1] = scratch64_[2];
    }
    const Sample* in[2];
    Sample* out[2];
    bool scratch = false;
    for (int32_t c = 0; c < 2; ++c) {
        in[c] = hostChannel<Sample>(data.inputs, data.numInputs, c);
        out[c] = hostChannel<Sample>(data.outputs, data.numOutputs, c);
        scratch = scratch || in[c] == nullptr || out[c] == nullptr;
    }
    const bool bypassed = bypass_.load(std::memory_order_relaxed);
    // Missing channels read silence and write into a spare buffer, in
    // pieces of the spare buffers' size.
    const int32_t step = scratch ? kScratchFrames : end - begin;
    for (int32_t at = begin; at < end;) {
        const int32_t frames = std::min(step, end - at);
        const Sample* pieceIn[2];
        Sample* pieceOut[2];
        for (int32_t c = 0; c < 2; ++c) {
            pieceIn[c] = in[c] != nullptr ? in[c] + at : zeros;
            pieceOut[c] = out[c] != nullptr ? out[c] + at : spare[c];
        }
        if (bypassed) {
            for (int32_t c = 0; c < 2; ++c) {
                if (pieceOut[c] != pieceIn[c])
                    std::copy(pieceIn[c], pieceIn[c] + frames, pieceOut[c]);
            }
        } else {
            if (core_.patternChoice().notes != NoteMode::off)
                queuePatternEvents(data, at, at + frames);
            pieceStart_ = at;
            const engine::HostTime time = timeGiven_ ? transport_.now(sampleRate_) : engine::HostTime{};
            core_.process(mode, time, sampleRate_, pieceIn, pieceOut, frames);
        }
        transport_.advance(frames);
        at += frames;
    }
}

void Component::renderPiece(const engine::HeldFloatingPointMode& mode, const ProcessData& data, int32_t begin,
                            int32_t end)
{
    if (end <= begin)
        return;
    if (data.symbolicSampleSize == kSample64)
        renderPiece<double>(mode, data, begin, end);
    else
        renderPiece<float>(mode, data, begin, end);
}

tresult Component::process(ProcessData& data)
{
    checkAudioThread("process");
    struct Leave {
        Component* component;
        ~Leave() { component->leaveAudioThread(); }
    } leave{this};
    const ProcessScope scope;
    if (!active_)
        return kNotInitialized;
    if (data.numSamples < 0 || (data.symbolicSampleSize != kSample32 && data.symbolicSampleSize != kSample64))
        return kInvalidArgument;
    // The points are applied in the processing mode too (no traps, no
    // denormals), and the host gets its own mode back.
    engine::ScopedCallMode floatingPointMode;
    const engine::HeldFloatingPointMode mode(floatingPointMode);
    output_ = data.outputParameterChanges;
    readTransport(data.processContext);

    IParameterChanges* changes = data.inputParameterChanges;
    std::array<PointCursor, kMaxSplittingQueues> cursors;
    int32_t cursorCount = 0;
    if (changes != nullptr) {
        sendControllerMessages(changes);
        const int32_t queues = std::min(changes->getParameterCount(), kMaxQueuesScanned);
        for (int32_t q = 0; q < queues && cursorCount < kMaxSplittingQueues; ++q) {
            IParamValueQueue* queue = changes->getParameterData(q);
            if (queue == nullptr)
                continue;
            const ParamID id = queue->getParameterId();
            const ParamKind kind = kindOf(id);
            if (kind == ParamKind::programChange)
                noteProgramPoint(queue);
            if (kind != ParamKind::effect && kind != ParamKind::bypass)
                continue;
            PointCursor cursor{queue, id, std::clamp(queue->getPointCount(), 0, kMaxPointsPerQueue), 0, 0, 0.0};
            cursor.load();
            if (cursor.pending())
                cursors[static_cast<std::size_t>(cursorCount++)] = cursor;
        }
    }

    const int32_t frames = data.numSamples;
    int32_t reached = 0;
    for (;;) {
        // The earliest pending point; at equal frames the host's order.
        PointCursor* earliest = nullptr;
        int32_t earliestAt = 0;
        for (int32_t i = 0; i < cursorCount; ++i) {
            PointCursor& c = cursors[static_cast<std::size_t>(i)];
            if (!c.pending())
                continue;
            const int32_t at = std::clamp(c.offset, reached, frames);
            if (earliest == nullptr || at < earliestAt) {
                earliest = &c;
                earliestAt = at;
            }
        }
        if (earliest == nullptr)
            break;
        renderPiece(mode, data, reached, earliestAt);
        reached = earliestAt;
        applyPoint(earliest->id, earliest->value);
        ++earliest->next;
        earliest->load();
    }
    renderPiece(mode, data, reached, frames);
    if (frames > 0 && data.outputs != nullptr && data.numOutputs > 0)
        data.outputs[0].silenceFlags = 0;
    output_ = nullptr;
    return kResultOk;
}

// --- Output parameter changes -------------------------------------------------

void Component::programSelectedByMidi(int32_t frame)
{
    if (output_ == nullptr)
        return;
    const int32_t offset = pieceStart_ + frame;
    const auto point = [&](ParamID id, ParamValue value) {
        int32_t queueIndex = 0;
        int32_t pointIndex = 0;
        if (IParamValueQueue* queue = output_->addParameterData(id, queueIndex))
            queue->addPoint(offset, value, pointIndex);
    };
    for (int32_t index = 0; index < kNumParams; ++index)
        point(static_cast<ParamID>(index), static_cast<ParamValue>(core_.getParameter(index)));
    point(kProgramChangeId, valueOfProgram(core_.getProgram()));
}

void Component::parameterAutomated(int32_t index, float value)
{
    if (output_ == nullptr || !isParameterIndex(index))
        return;
    int32_t queueIndex = 0;
    const ParamID id = static_cast<ParamID>(index);
    IParamValueQueue* queue = output_->addParameterData(id, queueIndex);
    if (queue == nullptr)
        return;
    int32_t pointIndex = 0;
    queue->addPoint(0, static_cast<ParamValue>(value), pointIndex);
}

} // namespace tessarel::vst3
