// The component's state: the 2900-byte image and the bypass record in any
// piece size and with short reads, refused streams leaving the instance as
// it was, the VST 2.4 bank a migrating host hands over, and the load calls
// in any order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "params/parameter_ids.h"
#include "tests/clap/sessions.h"
#include "tests/vst3/vst2_bank_stream.h"
#include "tests/vst3/vst3_test_host.h"

namespace tessarel::testing {
namespace {

// valuesOf reads these two ids by name, because its loop covers only 0 to kNumParams - 1.
constexpr ParamID kBypass = 0x10000;
constexpr ParamID kProgram = 0x10001;
// A full state is this image plus the eight-byte bypass record, 2908 bytes in all.
constexpr std::size_t kImageSize = 2900;
constexpr std::size_t kBankSize = 2880;

// The order is fixed, parameters, then bypass, then program, so two results can be compared with
// ==, which demands exact equality of the doubles.
std::vector<double> valuesOf(Vst3TestHost& host)
{
    std::vector<double> v;
    for (int32_t i = 0; i < kNumParams; ++i)
        v.push_back(host.value(static_cast<ParamID>(i)));
    v.push_back(host.value(kBypass));
    v.push_back(host.value(kProgram));
    return v;
}

// An instance away from its defaults: program 7, edited, bypassed.
void editAway(Vst3TestHost& host)
{
    // The program comes first, so choosing it cannot undo the edits below. There are 60 programs
    // on a 0 to 1 scale, hence program 7 is 7 / 59.
    host.controller->setParamNormalized(kProgram, 7 / 59.0);
    // 0.3125 is 5/16, which a float holds exactly, so tests can compare it without a tolerance
    // even if it passes through a float.
    host.controller->setParamNormalized(kParamMix, 0.3125);
    host.controller->setParamNormalized(kParamFirstGate + 4, 0.0);
    host.controller->setParamNormalized(kBypass, 1.0);
}

// Index 0 of effGetChunk asks for the whole bank. The effect hands back a pointer to its own
// memory, so the bytes are copied before another call can change them. An empty vector means no
// bank was given.
std::vector<unsigned char> vstBank(TestHost& vst)
{
    void* data = nullptr;
    const auto size = static_cast<std::size_t>(vst.dispatch(effGetChunk, 0, 0, &data));
    const auto* p = static_cast<const unsigned char*>(data);
    return size > 0 && p != nullptr ? std::vector<unsigned char>(p, p + size) : std::vector<unsigned char>{};
}

TEST(Vst3State, TheImageIsTheClapOneWithTheBypassRecord)
{
    Vst3TestHost host;
    ASSERT_TRUE(host.loaded()) << host.failure();
    editAway(host);
    const std::vector<unsigned char> state = host.saveState();
    ASSERT_EQ(state.size(), kImageSize + 8);
    EXPECT_EQ(std::string(state.begin(), state.begin() + 8), "TsrlClap");
    // The program number starts eight bytes before the end of the image, at offset 2892, with its
    // low byte first.
    EXPECT_EQ(state[kImageSize - 8], 7); // the current program, little-endian
    EXPECT_EQ(std::string(state.begin() + kImageSize, state.begin() + kImageSize + 4), "TsBp");
    // The record's four-letter tag fills offsets 2900 to 2903, so the switch begins at 2904.
    EXPECT_EQ(state[kImageSize + 4], 1);
    // The image alone, as the CLAP build saves it, loads with bypass off.
    Vst3TestHost other;
    // Bypass is switched on first, so the 0.0 expected below can only come from the load and not
    // from a default.
    other.controller->setParamNormalized(kBypass, 1.0);
    ASSERT_EQ(other.loadState({state.begin(), state.begin() + kImageSize}), kResultOk);
    EXPECT_EQ(other.value(kBypass), 0.0);
    EXPECT_EQ(other.value(kParamMix), 0.3125);
    // The controller side saves the same bytes.
    MemoryStream controllerState;
    ASSERT_EQ(host.controller->getState(&controllerState), kResultOk);
    EXPECT_EQ(controllerState.data, state);
}

TEST(Vst3State, RoundTripsInAnyPieceSizeAndWithShortReads)
{
    Vst3TestHost source;
    ASSERT_TRUE(source.loaded()) << source.failure();
    editAway(source);
    const std::vector<unsigned char> whole = source.saveState();
    // Pieces of 1, 3 and 7 cut through multi-byte fields, and 2908 is no multiple of 3 or 7, so
    // the last piece is a short one. 4096 exceeds the state and lets it pass in one call.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{4096}}) {
        MemoryStream written;
        // Each write takes at most this many bytes and reports the count, so getState has to go on
        // from there until all are taken.
        written.piece = piece;
        ASSERT_EQ(source.component->getState(&written), kResultOk);
        EXPECT_EQ(written.data, whole) << piece;
        Vst3TestHost target;
        ASSERT_EQ(target.loadState(whole, piece), kResultOk) << piece;
        EXPECT_EQ(valuesOf(target), valuesOf(source)) << piece;
        EXPECT_EQ(target.saveState(), whole) << piece;
    }
    // A stream that stops taking bytes part-way is a failed save.
    MemoryStream full;
    // The stream takes 1000 of the 2908 bytes and then answers kResultFalse, so the failure comes
    // after part of the state has been written.
    full.failAfter = 1000;
    EXPECT_NE(source.component->getState(&full), kResultOk);
    EXPECT_NE(source.component->getState(nullptr), kResultOk);
}

TEST(Vst3State, RefusedStreamsLeaveTheInstanceUnchanged)
{
    Vst3TestHost source;
    editAway(source);
    const std::vector<unsigned char> good = source.saveState();
    TestHost vst;
    const std::vector<unsigned char> bank = vstBank(vst);
    ASSERT_EQ(bank.size(), kBankSize);

    std::vector<std::pair<std::string, std::vector<unsigned char>>> bad;
    // The cuts run from an empty stream to one byte short of the image. 2900 is left out because
    // the image without its record is a valid state.
    for (std::size_t n : {0u, 3u, 4u, 100u, 2899u})
        bad.push_back({"image cut to " + std::to_string(n), {good.begin(), good.begin() + n}});
    auto flipped = good;
    // One flipped bit leaves the size, the tag and the version as they were.
    flipped[500] ^= 0x40;
    bad.push_back({"checksum", flipped});
    auto version = good;
    // Byte 8 comes directly after the eight letters of "TsrlClap".
    version[8] = 2;
    bad.push_back({"version", version});
    auto bypassRecord = good;
    bypassRecord[kImageSize + 1] = 'x';
    bad.push_back({"bypass record", bypassRecord});
    // 2905 bytes remain: the whole image, the record's tag and one of the four bytes of the
    // switch.
    bad.push_back({"bypass record cut", {good.begin(), good.end() - 3}});
    bad.push_back({"foreign", std::vector<unsigned char>(4000, 0x5A)});
    bad.push_back({"foreign plug-in's bank", migrationStream(bank, 0, true, 0, 0x41424344)});
    // migrationStream writes the lengths to match the shortened bank, so the stream agrees with
    // itself and only the bank size of 2832 is wrong.
    bad.push_back({"bank of another size", migrationStream({bank.begin(), bank.end() - 48}, 0, false)});
    // Programs run from 0 to 59, so 60 is the first number out of range.
    bad.push_back({"program out of range", migrationStream(bank, 60, false)});
    auto cutBank = migrationStream(bank, 2, true);
    // The byte is removed after the length was written, so the stream still announces 2880 bytes
    // but holds 2879.
    cutBank.pop_back();
    bad.push_back({"bank cut", cutBank});
    auto wrapper = migrationStream(bank, 2, true);
    // Byte 7 is the low byte of the big-endian number after "VstW", which turns from 8 into 9.
    wrapper[7] = 9;
    bad.push_back({"migration header size", wrapper});

    Vst3TestHost host;
    // These values differ from those in the streams, so a load that applied even part of one
    // before refusing it would show.
    host.controller->setParamNormalized(kProgram, 21 / 59.0);
    host.controller->setParamNormalized(kParamSwing, 0.625);
    const std::vector<unsigned char> before = host.saveState();
    const std::vector<double> valuesBefore = valuesOf(host);
    for (const auto& [what, bytes] : bad) {
        // One byte per read and no limit at all: a refusal must not depend on how the bytes
        // arrive.
        for (std::size_t piece : {std::size_t{1}, SIZE_MAX})
            EXPECT_EQ(host.loadState(bytes, piece), kResultFalse) << what;
        EXPECT_EQ(host.saveState(), before) << what;
        EXPECT_EQ(valuesOf(host), valuesBefore) << what;
    }
    // A stream that fails part-way.
    MemoryStream failing(good);
    // Unlike the cut images, where a read at the end succeeds with zero bytes, this stream holds
    // good data and its read itself returns kResultFalse after 1200 bytes.
    failing.failAfter = 1200;
    EXPECT_EQ(host.component->setState(&failing), kResultFalse);
    EXPECT_EQ(host.component->setState(nullptr), kResultFalse);
    EXPECT_EQ(host.saveState(), before);
}

TEST(Vst3State, AVstBankHandedOverSoundsTheSame)
{
    TestHost vst;
    vst.setProgram(13);
    vst.setParameter(kParamMix, 0.40625f);
    vst.setParameter(kParamFirstGate + 2, 0.0f);
    const std::vector<unsigned char> bank = vstBank(vst);
    for (bool header : {false, true}) {
        Vst3TestHost host;
        // Five-byte reads straddle the four-byte fields of the layout. With the header the bypass
        // switch is sent as 1, without it bypass must end up off.
        ASSERT_EQ(host.loadState(migrationStream(bank, 13, header, header ? 1 : 0), 5), kResultOk) << header;
        for (int32_t i = 0; i < kNumParams; ++i)
            ASSERT_EQ(host.value(static_cast<ParamID>(i)), static_cast<double>(vst.getParameter(i))) << i;
        EXPECT_EQ(host.value(kProgram), 13 / 59.0);
        EXPECT_EQ(host.value(kBypass), header ? 1.0 : 0.0);
        // The instance loaded with the header is bypassed, so only the other one can be compared
        // by sound.
        if (header)
            continue;
        // And renders as the VST 2.4 instance.
        TestHost reference;
        reference.dispatch(effSetChunk, 0, static_cast<intptr_t>(bank.size()), const_cast<unsigned char*>(bank.data()));
        // The bank stream carries the program number in its own field outside the chunk, so the
        // reference has to be told it separately.
        reference.setProgram(13);
        ASSERT_TRUE(host.activate(44100.0, 512));
        reference.resume(44100.0f, 512);
        const StereoAudio input = testSignal(8192);
        const Session session = steadySession(input.size(), 512, 0.0, 128.0, 44100.0);
        StereoAudio a{std::vector<float>(input.size()), std::vector<float>(input.size())};
        std::size_t at = 0;
        for (const SessionBlock& b : session) {
            // CLAP counts beats in fixed point with 2^31 units to the beat, so 4294967296 becomes
            // 2.0 quarters.
            ProcessContext context =
                playingContext(static_cast<double>(b.transports[0].event.songPosBeats) / 2147483648.0, 128.0, 44100.0);
            float* in[2] = {const_cast<float*>(input.left.data() + at), const_cast<float*>(input.right.data() + at)};
            float* o[2] = {a.left.data() + at, a.right.data() + at};
            host.process(in, o, static_cast<int32_t>(b.frames), nullptr, &context);
            at += b.frames;
        }
        // -1 stands for no difference, so the two renderings must agree sample for sample.
        EXPECT_EQ(firstDifference(a, renderVst(reference, session, input, 44100.0)), -1);
    }
}

TEST(Vst3State, LoadsInAnyOrderAndRepeatedGiveOneResult)
{
    Vst3TestHost source;
    editAway(source);
    const std::vector<unsigned char> state = source.saveState();
    const std::vector<double> values = valuesOf(source);
    // Component first (most hosts), controller first (some), repeated.
    for (int order = 0; order < 3; ++order) {
        Vst3TestHost host;
        // Every call gets a stream of its own, because reading moves a stream's position and a
        // second load would start at the end.
        MemoryStream a(state), b(state), c(state);
        if (order == 0) {
            ASSERT_EQ(host.component->setState(&a), kResultOk);
            ASSERT_EQ(host.controller->setComponentState(&b), kResultOk);
        } else if (order == 1) {
            ASSERT_EQ(host.controller->setComponentState(&a), kResultOk);
            ASSERT_EQ(host.component->setState(&b), kResultOk);
        } else {
            ASSERT_EQ(host.component->setState(&a), kResultOk);
            ASSERT_EQ(host.controller->setComponentState(&b), kResultOk);
            ASSERT_EQ(host.controller->setState(&c), kResultOk);
        }
        EXPECT_EQ(valuesOf(host), values) << order;
        EXPECT_EQ(host.saveState(), state) << order;
        // At least one, because the repeated loads may announce the new values more than once.
        EXPECT_GE(host.handler.restartsWith(kParamValuesChanged), 1);
    }
}

} // namespace
} // namespace tessarel::testing
