// Events inside a block: parameter and transport events split the block
// exactly as a VST 2.4 host whose block boundary falls there; bad events
// and blocks get a defined answer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "tests/clap/sessions.h"

namespace tessarel::testing {
namespace {

// Drives the built CLAP plug-in with parameter and transport events at chosen frames, and with
// malformed ones, then checks the audio, the held values or the returned status. The comparison
// tests build a Session, render it through a ClapTestHost and a VST TestHost at the same rate and
// with the same input, and expect firstDifference to give -1, meaning no differing frame. Other
// tests go through renderOneBlock or call process and flush directly. Hosts are created fresh for
// each render or case unless a test means to carry state over, and activate comes before process
// except where its absence is the subject.
constexpr double kRate = 48000.0;

// One session with changes at frames that fall anywhere in the blocks:
// automation of every kind of parameter, a jump, a tempo change, a stop
// (position held) and a restart.
Session eventfulSession(uint32_t blockSize)
{
    // Frames count from the start of the session, not of a block. A kind 0 row uses id and value;
    // a kind 1 row uses quarters, bpm and playing. The other columns are filler.
    struct Change {
        uint32_t frame;
        int kind; // 0 parameter, 1 transport
        uint32_t id;
        double value;
        double quarters;
        double bpm;
        bool playing;
    };
    // Transports and parameters go into separate lists of a block, so the order between the two
    // kinds on one frame would be lost. No frame here has both; rows sharing a frame, such as
    // 2049, 4100 and 6500, are all parameters and keep their table order.
    const Change changes[] = {
        {0, 1, 0, 0, 0.5, 120.0, true},
        {777, 0, kParamRate, 8, 0, 0, false},
        {1500, 0, kParamMix, 0.62, 0, 0, false},
        {2049, 0, gateParam(3), 0, 0, 0, false},
        {2049, 0, kParamSwing, 0.8, 0, 0, false},
        {3001, 1, 0, 0, 9.75, 133.0, true},
        {4100, 0, kParamShape, 2, 0, 0, false},
        {4100, 0, kParamAdjust, 0.9, 0, 0, false},
        {5333, 0, kParamLink, 1, 0, 0, false},
        {6000, 1, 0, 0, 12.0, 133.0, false}, // stopped: held
        {6500, 0, kParamTiedMode, 1, 0, 0, false},
        {6500, 0, kParamFirstTie + 5, 1, 0, 0, false},
        {7111, 1, 0, 0, 12.0, 90.5, true},
        {8200, 0, kParamRate, 3, 0, 0, false},
    };
    const uint32_t total = 9600;
    Session session;
    // blockSize must not be 0, or the loop would never advance. The last block takes what remains:
    // with 4096 the blocks are 4096, 4096 and 1408 frames.
    for (uint32_t at = 0; at < total; at += blockSize) {
        SessionBlock block;
        block.frames = std::min(blockSize, total - at);
        for (const Change& c : changes) {
            // The range is half open, so a change on a boundary belongs to the later block only.
            // With blocks of 512, frame 777 falls in the block starting at 512 and gets offset
            // 265; with blocks of 1, every offset is 0.
            if (c.frame < at || c.frame >= at + block.frames)
                continue;
            if (c.kind == 1)
                block.transports.push_back({c.frame - at, makeTransport(c.quarters, c.bpm, c.playing)});
            else
                block.params.push_back({c.frame - at, c.id, c.value});
        }
        session.push_back(block);
    }
    return session;
}

TEST(ClapEvents, MidBlockEventsActAsVstBlockBoundariesAtEveryBlockSize)
{
    // The reference serves only to size the input. Each comparison is between CLAP and VST at the
    // same block size, not between one size and another.
    const Session reference = eventfulSession(9600);
    const StereoAudio input = testSignal(sessionFrames(reference));
    for (uint32_t blockSize : {1u, 32u, 100u, 512u, 4096u, 9600u}) {
        ClapTestHost clap;
        TestHost vst;
        ASSERT_TRUE(clap.activate(kRate, 9600));
        vst.resume(static_cast<float>(kRate), static_cast<int32_t>(blockSize));
        const Session session = eventfulSession(blockSize);
        const long at = firstDifference(renderClap(clap, session, input), renderVst(vst, session, input, kRate));
        EXPECT_EQ(at, -1) << "blocks of " << blockSize << ": first difference at frame " << at;
    }
}

TEST(ClapEvents, BeforeAnyTransportTheGateRunsOnAt120Bpm)
{
    // No block of this session gets a transport, so both sides must fall back on their own tempo.
    // At 120 bpm and 48000 Hz a quarter note is 24000 frames, so the 6144 frames rendered cover
    // just over one sixteenth (6000).
    ClapTestHost clap;
    TestHost vst;
    ASSERT_TRUE(clap.activate(kRate, 512));
    vst.resume(static_cast<float>(kRate), 512);
    Session session(12, SessionBlock{});
    for (SessionBlock& b : session)
        b.frames = 512;
    // Lands at frame 5 * 512 + 100 = 2660, so a parameter change inside a block is also covered
    // while no transport is known.
    session[5].params.push_back({100, kParamRate, 6});
    const StereoAudio input = testSignal(sessionFrames(session));
    EXPECT_EQ(firstDifference(renderClap(clap, session, input), renderVst(vst, session, input, kRate)), -1);
}

// Renders `events` in one block of 1024 frames on a fresh instance.
StereoAudio renderOneBlock(const EventList& events, uint32_t frames = 1024)
{
    // A new instance for each call keeps one render from influencing the next, so two results
    // differ only through their events. frames must stay within the 4096 activated here. The
    // checks are EXPECT because gtest's ASSERT macros need a function returning void.
    ClapTestHost clap;
    EXPECT_TRUE(clap.activate(kRate, 4096));
    const StereoAudio input = testSignal(frames);
    StereoAudio out{std::vector<float>(frames), std::vector<float>(frames)};
    // The host interface takes non-const channel pointers. The output has its own buffers, so the
    // input is not processed in place.
    float* in[2] = {const_cast<float*>(input.left.data()), const_cast<float*>(input.right.data())};
    float* o[2] = {out.left.data(), out.right.data()};
    const clap::EventTransport transport = makeTransport(0.0, 128.0, true);
    EXPECT_EQ(clap.process(in, o, frames, &events, &transport), clap::kProcessContinue);
    return out;
}

bool allFinite(const StereoAudio& a)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!std::isfinite(a.left[i]) || !std::isfinite(a.right[i]))
            return false;
    return true;
}

TEST(ClapEvents, EventsTheGateDoesNotKnowChangeNothing)
{
    EventList plain;
    plain.paramValue(300, kParamRate, 10);
    const StereoAudio expected = renderOneBlock(plain);

    // The junk surrounds the same Rate change at frame 300 that the plain list has. Equal audio
    // therefore shows both that the junk has no effect and that it does not keep a later good
    // event from applying.
    EventList noisy;
    clap::EventHeader unknown{sizeof(clap::EventHeader), 10, clap::kCoreEventSpaceId, 99, 0};
    noisy.raw(unknown, sizeof unknown);
    // A well-formed value event but for its space id, 7. If only the type were looked at, it would
    // set Mix to 0 and change the audio.
    clap::EventParamValue otherSpace{};
    otherSpace.header = {sizeof otherSpace, 20, 7, clap::kEventParamValue, 0};
    otherSpace.paramId = kParamMix;
    otherSpace.value = 0.0;
    noisy.raw(otherSpace.header, sizeof otherSpace);
    clap::EventParamValue truncated = otherSpace;
    // The header declares 16 bytes, too few for a whole value event, though the full struct is
    // handed over. The parameter id and value lie beyond the declared size and must not be used.
    truncated.header = {16, 30, clap::kCoreEventSpaceId, clap::kEventParamValue, 0};
    noisy.raw(truncated.header, sizeof truncated);
    noisy.paramValue(40, 71, 1.0);          // no such parameter
    noisy.paramValue(50, kParamMix, std::numeric_limits<double>::quiet_NaN());
    noisy.midi(60, 0x90, 60, 100);          // a note: not for a gate
    noisy.paramValue(300, kParamRate, 10);
    clap::EventParamGesture gesture{{sizeof(clap::EventParamGesture), 400, clap::kCoreEventSpaceId,
                                     clap::kEventParamGestureBegin, 0},
                                    kParamMix};
    noisy.raw(gesture.header, sizeof gesture);
    EXPECT_EQ(firstDifference(renderOneBlock(noisy), expected), -1);
}

TEST(ClapEvents, OutOfRangeValuesAreClampedAsInVst)
{
    struct Case {
        uint32_t id;
        double sent;
        double held;
    };
    // Stepped parameters are rounded as well as limited: 5.5 is held as 6 and 1.49 as 1. A half
    // does not simply go up, since Link sent 0.5 is held as 0. The value 0.5000001 remains above
    // one half even as a float, whose steps there are about 0.00000006, so it must switch Link on.
    const Case cases[] = {
        {kParamMix, 7.0, 1.0},     {kParamMix, -3.0, 0.0},       {kParamRate, 40.0, 12.0},
        {kParamRate, -1.0, 0.0},   {kParamRate, 5.5, 6.0},       {kParamShape, 1.49, 1.0},
        {kParamLink, 0.5, 0.0},    {kParamLink, 0.5000001, 1.0}, {gateParam(1), 2.0, 1.0},
        {kParamSwing, -0.0, 0.0},
    };
    for (const Case& c : cases) {
        ClapTestHost clap;
        ASSERT_TRUE(clap.activate(kRate, 64));
        EventList events;
        events.paramValue(0, c.id, c.sent);
        // The plug-in is active, so the flush goes to the audio thread; no audio has to be
        // processed for the values to be held.
        clap.flush(&events);
        EXPECT_EQ(clap.value(c.id), c.held) << "parameter " << c.id << " sent " << c.sent;
    }
}

TEST(ClapEvents, OutOfOrderAndLateEventsApplyAtTheFrameReachedAndAtTheEnd)
{
    EventList late;
    late.paramValue(600, kParamRate, 12);
    late.paramValue(200, kParamMix, 0.25); // earlier than the one before: applies at 600
    late.paramValue(5000, gateParam(1), 0); // past the end of the block: after its last frame
    // The gate change at 5000 is left out on purpose: applied after the last of the 1024 frames,
    // it cannot alter a sample of this block.
    EventList ordered;
    ordered.paramValue(600, kParamRate, 12);
    ordered.paramValue(600, kParamMix, 0.25);
    EXPECT_EQ(firstDifference(renderOneBlock(late), renderOneBlock(ordered)), -1);

    ClapTestHost clap;
    ASSERT_TRUE(clap.activate(kRate, 4096));
    float silence[64] = {};
    float* io[2] = {silence, silence};
    // In a block of 64 frames all three events lie past the end. Reading the gate back shows that
    // such an event is applied and not dropped, which the audio comparison above cannot tell.
    clap.process(io, io, 64, &late);
    EXPECT_EQ(clap.value(gateParam(1)), 0.0);
}

TEST(ClapEvents, ZeroFrameBlocksApplyTheirEvents)
{
    ClapTestHost clap;
    ASSERT_TRUE(clap.activate(kRate, 64));
    EventList events;
    events.transport(0, 3.0, 100.0, true);
    events.paramValue(0, kParamRate, 2);
    // With no frames there is nothing to read or write, so null channels must be accepted while
    // the events still take effect.
    float* none[2] = {nullptr, nullptr};
    EXPECT_EQ(clap.process(none, none, 0, &events), clap::kProcessContinue);
    EXPECT_EQ(clap.value(kParamRate), 2.0);
}

TEST(ClapEvents, ActivationAcceptsEveryUsableRateAndRefusesTheRest)
{
    for (double rate : {1.0, 8000.0, 44100.0, 96000.0, 384000.0, 705600.0}) {
        ClapTestHost clap;
        ASSERT_TRUE(clap.activate(rate, 256)) << rate;
        const StereoAudio input = testSignal(2048);
        StereoAudio out{std::vector<float>(2048), std::vector<float>(2048)};
        for (uint32_t at = 0; at < 2048; at += 256) {
            float* in[2] = {const_cast<float*>(input.left.data() + at), const_cast<float*>(input.right.data() + at)};
            float* o[2] = {out.left.data() + at, out.right.data() + at};
            // The position advances 0.256 quarters per block whatever the rate, which matches 174
            // bpm at none of these rates. The engine thus meets a jump at each block, as well as
            // extreme rates.
            const clap::EventTransport transport = makeTransport(at / 1000.0, 174.0, true);
            ASSERT_EQ(clap.process(in, o, 256, nullptr, &transport), clap::kProcessContinue);
        }
        EXPECT_TRUE(allFinite(out)) << rate;
    }
    // NaN needs its own case because every ordered comparison with it is false, so a test such as
    // rate <= 0 alone would let it through.
    for (double rate : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
        ClapTestHost clap;
        EXPECT_FALSE(clap.activate(rate, 256)) << rate;
    }
}

TEST(ClapEvents, TransportWithoutTimelineKeepsThePositionAndTempo)
{
    // A transport that names neither tempo nor position, then one that is
    // full of non-numbers: the gate runs on, the audio stays finite.
    EventList events;
    // Only the playing flag is set, so the zeroed tempo and position must not be taken as real
    // values. renderOneBlock passes a valid transport for the block, which gives the gate a
    // position and tempo to run on with.
    clap::EventTransport bare{};
    bare.header = {sizeof bare, 100, clap::kCoreEventSpaceId, clap::kEventTransport, 0};
    bare.flags = clap::kTransportIsPlaying;
    events.transport(100, bare);
    clap::EventTransport broken = makeTransport(0.0, std::numeric_limits<double>::quiet_NaN(), true);
    // INT64_MIN has no positive counterpart in 64 bits, so code that negates it would overflow.
    broken.songPosBeats = INT64_MIN;
    events.transport(500, broken);
    EXPECT_TRUE(allFinite(renderOneBlock(events)));
}

TEST(ClapEvents, StrictHostThreadsNeitherTrapNorLoseTheirMode)
{
    // Every program, with events that take the engine through its
    // divisions (Adjust 0 and 1) and bad values, on a thread with traps on.
    ClapTestHost clap;
    // Set before the first process call, so that each block runs with exceptions unmasked. One
    // instance serves all 60 programs, so each program also starts from the state the previous one
    // left.
    clap.strictFloatingPoint = true;
    ASSERT_TRUE(clap.activate(kRate, 512));
    const auto* presets = clap.extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
    const StereoAudio input = testSignal(512);
    for (int program = 0; program < 60; ++program) {
        ASSERT_TRUE(presets->fromLocation(clap.plugin(), clap::kPresetLocationPlugin, nullptr,
                                          std::to_string(program).c_str()));
        EventList events;
        events.paramValue(100, kParamAdjust, 0.0);
        events.paramValue(200, kParamAdjust, 1.0);
        events.paramValue(300, kParamSwing, std::numeric_limits<double>::infinity());
        // 1.0e300 is beyond the range of both a float and a 64-bit integer; converting it
        // unchecked would raise an exception flag, and here that means a trap.
        events.transport(400, 1.0e300, 1.0e300, true);
        StereoAudio out{std::vector<float>(512), std::vector<float>(512)};
        float* in[2] = {const_cast<float*>(input.left.data()), const_cast<float*>(input.right.data())};
        float* o[2] = {out.left.data(), out.right.data()};
        const clap::EventTransport transport = makeTransport(program * 2.0, 128.0, true);
        ASSERT_EQ(clap.process(in, o, 512, &events, &transport), clap::kProcessContinue);
        EXPECT_TRUE(allFinite(out)) << program;
        EXPECT_EQ(clap.modeAfterProcess, clap.modeBeforeProcess) << program;
    }
}

TEST(ClapEvents, BlocksWithTheTransportAloneKeepAStrictHostsMode)
{
    // A block with the transport and no other event: whether its numbers
    // convert exactly or would raise a flag (a signalling NaN, a denormal
    // or no tempo, a position beyond 2^53 units, no position at all), the
    // host's mode, flags included, is what it was.
    const clap::EventTransport plain = makeTransport(2.0, 128.0, true);
    // Works on a copy of the plain transport, so each case differs from it in one respect only.
    auto with = [&](auto change) {
        clap::EventTransport t = plain;
        change(t);
        return t;
    };
    const struct {
        const char* name;
        clap::EventTransport transport;
    } cases[] = {
        {"plain", plain},
        {"no tempo", with([](clap::EventTransport& t) { t.flags &= ~clap::kTransportHasTempo; })},
        {"signalling tempo", with([](clap::EventTransport& t) { t.tempo = std::numeric_limits<double>::signaling_NaN(); })},
        {"denormal tempo", with([](clap::EventTransport& t) { t.tempo = std::numeric_limits<double>::denorm_min(); })},
        {"zero tempo", with([](clap::EventTransport& t) { t.tempo = 0.0; })},
        {"inexact position", with([](clap::EventTransport& t) { t.songPosBeats = INT64_MAX; })},
        {"no position", with([](clap::EventTransport& t) { t.flags &= ~clap::kTransportHasBeatsTimeline; })},
    };
    for (const auto& c : cases) {
        ClapTestHost clap;
        clap.strictFloatingPoint = true;
        ASSERT_TRUE(clap.activate(kRate, 256));
        const StereoAudio input = testSignal(256);
        // Repeating the block checks the mode again once the engine holds state from an earlier
        // block, not just on the first one after activation.
        for (int block = 0; block < 3; ++block) {
            StereoAudio out{std::vector<float>(256), std::vector<float>(256)};
            float* in[2] = {const_cast<float*>(input.left.data()), const_cast<float*>(input.right.data())};
            float* o[2] = {out.left.data(), out.right.data()};
            ASSERT_EQ(clap.process(in, o, 256, nullptr, &c.transport), clap::kProcessContinue) << c.name;
            EXPECT_TRUE(allFinite(out)) << c.name;
            EXPECT_EQ(clap.modeAfterProcess, clap.modeBeforeProcess) << c.name << " block " << block;
        }
    }
}

TEST(ClapEvents, ProcessBeforeActivationIsAnError)
{
    ClapTestHost clap;
    float buffer[16] = {};
    float* io[2] = {buffer, buffer};
    EXPECT_EQ(clap.process(io, io, 16), clap::kProcessError);
}

TEST(ClapEvents, MissingChannelsReadSilenceAndWriteNowhere)
{
    ClapTestHost clap;
    ASSERT_TRUE(clap.activate(kRate, 2048));
    std::vector<float> left(2048, 0.5f);
    // The right channel is missing on both sides, while the left is processed in place, input and
    // output being the same buffer.
    float* in[2] = {left.data(), nullptr};
    float* out[2] = {left.data(), nullptr};
    EXPECT_EQ(clap.process(in, out, 2048), clap::kProcessContinue);
    for (float v : left)
        ASSERT_TRUE(std::isfinite(v));
}

} // namespace
} // namespace tessarel::testing
