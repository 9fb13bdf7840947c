/*
 * Builds sessions of timed blocks, renders them through the CLAP host and the VST host, and finds
 * the first sample where two renders differ. The CLAP side gets each block whole with an ordered
 * event list, while the VST side gets the same block cut into pieces at its event frames, with
 * position and tempo worked out for each piece. Both walk the session with a running frame offset
 * into one input, so a session must not hold more frames than the input has samples. The hosts are
 * passed in and keep their state between calls, so successive renders carry on from each other.
 */
#include "tests/clap/sessions.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace tessarel::testing {

// Positions are computed from the frame count instead of being summed block by block, so rounding
// does not build up. The last block takes what is left: 20000 frames in blocks of 64 give 313
// blocks, the last of 32 frames. blockSize must be above zero, since the loop advances by it.
Session steadySession(std::size_t frames, uint32_t blockSize, double startQuarters, double bpm, double sampleRate)
{
    Session session;
    for (std::size_t at = 0; at < frames; at += blockSize) {
        SessionBlock block;
        block.frames = static_cast<uint32_t>(std::min<std::size_t>(blockSize, frames - at));
        const double quarters = startQuarters + static_cast<double>(at) * bpm / (60.0 * sampleRate);
        block.transports.push_back({0, makeTransport(quarters, bpm, true)});
        session.push_back(block);
    }
    return session;
}

StereoAudio renderClap(ClapTestHost& host, const Session& session, const StereoAudio& input)
{
    StereoAudio out{std::vector<float>(input.size()), std::vector<float>(input.size())};
    std::size_t at = 0;
    EventList events;
    for (const SessionBlock& block : session) {
        events.clear();
        // Events by frame, transports first at equal frames.
        std::set<uint32_t> frames;
        // The set sorts the frames and merges equal ones, so the event list comes out in rising
        // frame order even if the block's vectors are not sorted.
        for (const auto& t : block.transports)
            frames.insert(t.frame);
        for (const auto& p : block.params)
            frames.insert(p.frame);
        for (uint32_t frame : frames) {
            for (const auto& t : block.transports)
                if (t.frame == frame)
                    events.transport(frame, t.event);
            for (const auto& p : block.params)
                if (p.frame == frame)
                    events.paramValue(frame, p.id, p.plain);
        }
        float* in[2] = {const_cast<float*>(input.left.data() + at), const_cast<float*>(input.right.data() + at)};
        float* o[2] = {out.left.data() + at, out.right.data() + at};
        host.process(in, o, block.frames, &events);
        at += block.frames;
    }
    return out;
}

// Each piece between two cuts is one process call. Transports at its first frame are applied
// first, then the parameters, then position and tempo are set, so the audio of the piece already
// sees them.
StereoAudio renderVst(TestHost& host, const Session& session, const StereoAudio& input, double sampleRate)
{
    StereoAudio out{std::vector<float>(input.size()), std::vector<float>(input.size())};
    // The transport anchor as the reference host keeps it.
    double anchorQuarters = 0.0, bpm = 120.0, speed = 0.0;
    std::size_t anchorFrame = 0;
    std::size_t at = 0;
    for (const SessionBlock& block : session) {
        // With frame 0 and the block's end in the set, the pieces cover the block without gaps:
        // 512 frames with events at 100 and 300 give 0-100, 100-300 and 300-512. The end entry
        // also makes std::next below valid.
        std::set<uint32_t> cuts{0};
        for (const auto& t : block.transports)
            cuts.insert(t.frame);
        for (const auto& p : block.params)
            cuts.insert(p.frame);
        cuts.insert(block.frames);
        for (auto it = cuts.begin(); *it < block.frames; ++it) {
            const uint32_t begin = *it;
            const uint32_t end = *std::next(it);
            for (const auto& t : block.transports) {
                if (t.frame != begin)
                    continue;
                const auto& e = t.event;
                // Position and tempo are replaced just when their flag is set; the playing state
                // is taken from each transport.
                if (e.flags & clap::kTransportHasBeatsTimeline)
                    anchorQuarters = static_cast<double>(e.songPosBeats) / 2147483648.0;
                if (e.flags & clap::kTransportHasTempo)
                    bpm = e.tempo;
                speed = (e.flags & clap::kTransportIsPlaying) ? 1.0 : 0.0;
                anchorFrame = at + begin;
            }
            for (const auto& p : block.params)
                if (p.frame == begin)
                    host.setParameter(static_cast<int32_t>(p.id), vstValueOf(p.id, p.plain));
            const std::size_t frame = at + begin;
            host.timeInfo.tempo = bpm;
            // While playing at 120 bpm and 48000 Hz, a piece 24000 frames after the anchor adds
            // 24000 x 120 / (60 x 48000) = 1 quarter. When stopped, speed is 0 and the position
            // stays at the anchor.
            host.timeInfo.ppqPos =
                frame == anchorFrame
                    ? anchorQuarters
                    : anchorQuarters + static_cast<double>(frame - anchorFrame) * speed * bpm / (60.0 * sampleRate);
            float* in[2] = {const_cast<float*>(input.left.data() + frame),
                            const_cast<float*>(input.right.data() + frame)};
            float* o[2] = {out.left.data() + frame, out.right.data() + frame};
            host.process(in, o, static_cast<int32_t>(end - begin));
        }
        at += block.frames;
    }
    return out;
}

// Compares bit patterns, not values: 0.0 and -0.0 count as different, and two NaNs with the same
// bits as equal, which a float comparison would judge the other way round.
long firstDifference(const StereoAudio& a, const StereoAudio& b)
{
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a.left[i], &b.left[i], sizeof(float)) != 0 ||
            std::memcmp(&a.right[i], &b.right[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    }
    return a.size() == b.size() ? -1 : static_cast<long>(a.size());
}

} // namespace tessarel::testing
