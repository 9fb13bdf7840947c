// State through the host's streams: saved and restored in pieces of any
// size, and refused, with the instance unchanged, when short, damaged or
// foreign.
#include <gtest/gtest.h>

#include "tests/clap/sessions.h"

namespace tessarel::testing {
namespace {

// An instance moved away from its factory state: program 9, edited.
void edit(ClapTestHost& clap)
{
    // The program comes first so that the edits below land in program 9. The render test further
    // down repeats this order on the VST 2.4 instance.
    const auto* presets = clap.extension<clap::PluginPresetLoad>(clap::kExtPresetLoad);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(presets->fromLocation(clap.plugin(), clap::kPresetLocationPlugin, nullptr, "9"));
    EventList events;
    events.paramValue(0, kParamSwing, 0.71);
    events.paramValue(0, kParamRate, 11);
    events.paramValue(0, gateParam(30), 0);
    events.paramValue(0, kParamLink, 1);
    clap.flush(&events);
}

std::vector<double> valuesOf(const ClapTestHost& clap)
{
    std::vector<double> v;
    // Ids 0 to 70 in order, so position i is parameter i and two instances compare with a single
    // ==.
    for (uint32_t id = 0; id < 71; ++id)
        v.push_back(clap.value(id));
    return v;
}

TEST(ClapState, RoundTripsInPiecesOfAnySize)
{
    ClapTestHost source;
    edit(source);
    // Neither 3, 7 nor 512 divides 2900, so the last transfer is a short one: 7 x 414 leaves 2
    // bytes. 100000 offers more room than the whole state needs.
    for (std::size_t piece : {1u, 3u, 7u, 512u, 100000u}) {
        const std::vector<uint8_t> saved = source.saveState(piece);
        // 12 bytes of header, 2880 of bank, 4 of program number and 4 of checksum.
        ASSERT_EQ(saved.size(), 2900u);
        ClapTestHost target;
        ASSERT_TRUE(target.loadState(saved, piece)) << piece;
        EXPECT_EQ(valuesOf(target), valuesOf(source)) << piece;
        // This save uses the default piece size, so the bytes must not depend on how the stream
        // was cut.
        EXPECT_EQ(target.saveState(), saved) << piece;
        EXPECT_EQ(std::string(target.info(gateParam(17)).name), "Gate 17");
    }
}

TEST(ClapState, RestoredInstanceRendersAsTheVstWithTheSameBankAndProgram)
{
    ClapTestHost source;
    edit(source);
    ClapTestHost clap;
    ASSERT_TRUE(clap.loadState(source.saveState(5), 5));
    TestHost vst;
    // The VST 2.4 instance gets the same edits the same way a host would.
    vst.setProgram(9);
    vst.setParameter(kParamSwing, 0.71f);
    vst.setParameter(kParamRate, vstValueOf(kParamRate, 11));
    vst.setParameter(gateParam(30), 0.0f);
    vst.setParameter(kParamLink, 1.0f);
    ASSERT_TRUE(clap.activate(44100.0, 512));
    vst.resume(44100.0f, 512);
    // 16 blocks of 512 frames, which at 128 bpm run from 3.0 to about 3.4 quarters.
    const Session session = steadySession(8192, 512, 3.0, 128.0, 44100.0);
    const StereoAudio input = testSignal(8192);
    EXPECT_EQ(firstDifference(renderClap(clap, session, input), renderVst(vst, session, input, 44100.0)), -1);
}

// A session being opened: the host restores a saved state and must hear
// nothing back that it would take for a change (values to rescan or record,
// gestures, flush requests, a dirty mark). Renamed parameters are told,
// as they must be, but only by name.
TEST(ClapState, RestoreReportsNoChangeToTheHost)
{
    ClapTestHost source;
    edit(source);
    const std::vector<uint8_t> saved = source.saveState();
    // Output events leave through process() when active and through flush() when not, so both ways
    // are tried.
    for (bool active : {false, true}) {
        ClapTestHost target;
        if (active) {
            ASSERT_TRUE(target.activate(44100.0, 64));
        }
        ASSERT_TRUE(target.loadState(saved));
        // Runs callbacks until none is pending, so that work the load put off is done before the
        // checks.
        while (target.serveCallback()) {
        }
        float buffer[64] = {};
        float* io[2] = {buffer, buffer};
        if (active)
            target.process(io, io, 64);
        else
            target.flush();
        EXPECT_TRUE(target.takeOutput().empty()) << active;
        EXPECT_EQ(target.dirtyMarks, 0) << active;
        EXPECT_EQ(target.flushRequests, 0) << active;
        // The flags are a bit set: a rescan for names may be there, but the values bit must be
        // clear.
        for (uint32_t flags : target.rescans)
            EXPECT_EQ(flags & clap::kParamRescanValues, 0u) << active;
        // Shows that the restore took effect, since a load that did nothing would be just as
        // quiet.
        EXPECT_EQ(valuesOf(target), valuesOf(source)) << active;
    }
}

TEST(ClapState, ShortDamagedOrForeignStreamsAreRefusedAndChangeNothing)
{
    ClapTestHost donor;
    edit(donor);
    const std::vector<uint8_t> good = donor.saveState();
    std::vector<std::pair<const char*, std::vector<uint8_t>>> bad;
    bad.push_back({"empty", {}});
    bad.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    bad.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
    // Offsets 0 and 5 hit the leading tag, 8 the version, 12, 1000 and 2891 the first, a middle
    // and the last bank byte, 2892 the program and 2899 the end of the checksum.
    for (std::size_t at : {0u, 5u, 8u, 12u, 1000u, 2891u, 2892u, 2899u}) {
        std::vector<uint8_t> damaged = good;
        damaged[at] ^= 0x10;
        bad.push_back({"a flipped bit", damaged});
    }
    std::vector<uint8_t> farProgram = good;
    farProgram[2892] = 60; // program 60, with a checksum that fits it
    {
        // CRC-32 over the 2896 bytes before the checksum, stored low byte first. With a matching
        // checksum, only the range check on the program can refuse this image.
        uint32_t crc = 0xFFFFFFFFu;
        for (std::size_t i = 0; i < 2896; ++i) {
            crc ^= farProgram[i];
            for (int b = 0; b < 8; ++b)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc = ~crc;
        for (int i = 0; i < 4; ++i)
            farProgram[2896 + i] = static_cast<uint8_t>(crc >> (8 * i));
    }
    bad.push_back({"program out of range", farProgram});
    bad.push_back({"a raw VST bank chunk", std::vector<uint8_t>(good.begin() + 12, good.begin() + 12 + 2880)});
    bad.push_back({"noise", std::vector<uint8_t>(2900, 0xA5)});

    // Left at its factory state, unlike the edited donor, so a refused load that had copied even
    // part of the donor's edits would show.
    ClapTestHost clap;
    const std::vector<uint8_t> before = clap.saveState();
    const std::vector<double> valuesBefore = valuesOf(clap);
    for (const auto& [what, bytes] : bad) {
        EXPECT_FALSE(clap.loadState(bytes, 64)) << what;
        EXPECT_EQ(clap.saveState(), before) << what;
        EXPECT_EQ(valuesOf(clap), valuesBefore) << what;
    }
    // After fourteen refusals the intact state must still load.
    EXPECT_TRUE(clap.loadState(good, 64));
}

TEST(ClapState, StreamErrorsFailTheCall)
{
    ClapTestHost clap;
    const auto* state = clap.extension<clap::PluginState>(clap::kExtState);
    clap::OutputStream full{nullptr, [](const clap::OutputStream*, const void*, uint64_t) -> int64_t { return -1; }};
    EXPECT_FALSE(state->save(clap.plugin(), &full));
    // A host that accepts 0 bytes makes no progress, so save() has to give up rather than try
    // again for ever.
    clap::OutputStream stuck{nullptr, [](const clap::OutputStream*, const void*, uint64_t) -> int64_t { return 0; }};
    EXPECT_FALSE(state->save(clap.plugin(), &stuck));
    clap::InputStream failing{nullptr, [](const clap::InputStream*, void*, uint64_t) -> int64_t { return -1; }};
    EXPECT_FALSE(state->load(clap.plugin(), &failing));
    EXPECT_FALSE(state->load(clap.plugin(), nullptr));
}

} // namespace
} // namespace tessarel::testing
