// The host side as the plug-in sees it: callback answers, the transport
// reported to audioMasterGetTime, and the life cycle calls.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/render/memory_audio.h"
#include "tests/render/render_support.h"
#include "tools/render/plugin_host.h"
#include "tools/render/render.h"
#include "tools/render/render_error.h"

namespace tessarel::render::testing {
namespace {

// Returned as a shared pointer because that is what PluginInstance is constructed from.
std::shared_ptr<PluginLibrary> tessarel()
{
    return std::make_shared<PluginLibrary>(pluginPath());
}

TEST(RenderHost, CallbackAnswersWithoutAnEffect)
{
    // A plug-in may ask for the version from inside its entry point, before any AEffect exists, so
    // a null effect must still get an answer. 2400 means VST 2.4.
    EXPECT_EQ(PluginInstance::hostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 2400);
    EXPECT_EQ(PluginInstance::hostCallback(nullptr, audioMasterGetTime, 0, 0, nullptr, 0.0f), 0);
}

TEST(RenderHost, CallbackAnswersTheEffectsQuestions)
{
    PluginInstance plugin(tessarel());
    AEffect* fx = plugin.effect();
    // Puts the arguments the questions below vary first and passes zero for index and opt.
    auto call = [&](int32_t opcode, void* ptr = nullptr, intptr_t value = 0) {
        return PluginInstance::hostCallback(fx, opcode, 0, value, ptr, 0.0f);
    };
    EXPECT_EQ(call(audioMasterVersion), 2400);
    EXPECT_EQ(call(audioMasterCurrentId), fourCharCode("Tsrl"));
    char text[64] = {};
    EXPECT_EQ(call(audioMasterGetProductString, text), 1);
    EXPECT_STREQ(text, "Tessarel Render");
    EXPECT_EQ(call(audioMasterGetVendorString, text), 1);
    EXPECT_STRNE(text, "");
    // canDo has three answers: 1 for yes, -1 for no and 0 for don't know. The const_cast is needed
    // because the callback takes a plain void pointer.
    EXPECT_EQ(call(audioMasterCanDo, const_cast<char*>("sendVstTimeInfo")), 1);
    EXPECT_EQ(call(audioMasterCanDo, const_cast<char*>("sendVstMidiEvent")), -1);
    EXPECT_EQ(call(audioMasterCanDo, const_cast<char*>("no such thing")), 0);
    EXPECT_EQ(call(audioMasterAutomate), 1);
    EXPECT_EQ(call(audioMasterBeginEdit), 1);
    EXPECT_EQ(call(audioMasterEndEdit), 1);
    EXPECT_EQ(call(audioMasterWantMidi, nullptr, 1), 1);

    Transport t;
    t.sampleRate = 48000.0;
    // The sample rate, block size and time asked for below are those given to start(), so it has
    // to come first.
    plugin.start(t, 256, false);
    EXPECT_EQ(call(audioMasterGetSampleRate), 48000);
    EXPECT_EQ(call(audioMasterGetBlockSize), 256);
    // The callback returns the address of the time record as an integer, hence the cast back to a
    // pointer.
    const auto* info = reinterpret_cast<const VstTimeInfo*>(call(audioMasterGetTime, nullptr, 0x600));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->sampleRate, 48000.0);
    plugin.stop();
}

TEST(RenderHost, RunningTransportGivesThePositionOfEachBlocksFirstSample)
{
    PluginInstance plugin(tessarel());
    Transport t;
    t.sampleRate = 44100.0;
    t.bpm = 140.0;
    t.startBeat = -2.0;
    plugin.start(t, 512, false);
    // The start, the second block and one hour in. The hour is 8400 beats at 140 BPM, so the
    // position is 8398; an error building up from block to block would show there.
    for (int64_t done : {int64_t{0}, int64_t{512}, int64_t{44100} * 3600}) {
        const VstTimeInfo info = plugin.timeAt(done);
        EXPECT_DOUBLE_EQ(info.ppqPos, -2.0 + static_cast<double>(done) * 140.0 / 60.0 / 44100.0);
        // Beat -2 at 140 BPM lies 37800 samples before zero, so samplePos is negative during the
        // pre-roll.
        EXPECT_DOUBLE_EQ(info.samplePos, -2.0 * 60.0 / 140.0 * 44100.0 + static_cast<double>(done));
        EXPECT_EQ(info.tempo, 140.0);
        EXPECT_EQ(info.sampleRate, 44100.0);
        const int32_t wanted = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid;
        // Masked, so the host may set further flags without failing the test.
        EXPECT_EQ(info.flags & wanted, wanted);
    }
    plugin.stop();
}

TEST(RenderHost, StoppedTransportStandsStill)
{
    PluginInstance plugin(tessarel());
    Transport t;
    t.startBeat = 8.5;
    t.playing = false;
    plugin.start(t, 512, false);
    for (int64_t done : {int64_t{0}, int64_t{512}, int64_t{1} << 30}) {
        const VstTimeInfo info = plugin.timeAt(done);
        // Exact comparison is right here: the start beat is reported unchanged however many
        // samples are done.
        EXPECT_EQ(info.ppqPos, 8.5);
        EXPECT_EQ(info.flags & kVstTransportPlaying, 0);
        // A stopped transport still has a valid position; only the playing flag is off.
        EXPECT_NE(info.flags & kVstPpqPosValid, 0);
    }
    plugin.stop();
}

TEST(RenderHost, PluginAsksForTheTimeOncePerBlockAndSeesTheLastBlockShort)
{
    PluginInstance plugin(tessarel());
    FunctionSource source(44100.0, 1000, [](int64_t, int) { return 0.25; });
    MemorySink sink;
    RenderSetup setup;
    setup.source = &source;
    setup.plugin = &plugin;
    setup.sink = &sink;
    setup.block = 300;
    // The return value counts frames rendered, so a last block padded to 300 would give 1200
    // instead of 1000.
    EXPECT_EQ(renderStream(setup), 1000);
    EXPECT_EQ(plugin.timeRequests(), 4); // 300 + 300 + 300 + 100
    EXPECT_EQ(sink.left.size(), 1000u);
}

TEST(RenderHost, DoubleProcessingNeedsThePluginsFlag)
{
    PluginInstance plugin(tessarel());
    EXPECT_NO_THROW(checkProcessing(plugin, true));
    // The flag is changed in the plug-in's own record, which checkProcessing must consult at each
    // call. It is put back at the end.
    plugin.effect()->flags &= ~effFlagsCanDoubleReplacing; // as a 32-bit-only plug-in would report
    EXPECT_THROW(checkProcessing(plugin, true), UsageError);
    EXPECT_NO_THROW(checkProcessing(plugin, false));
    plugin.effect()->flags |= effFlagsCanDoubleReplacing;
}

TEST(RenderHost, LoaderRejectsWhatIsNoVstPlugin)
{
    ScratchFolder scratch;
    scratch.writeText("text.so", "not a library");
    // The first file exists but cannot be loaded, the second does not exist; both must end in the
    // same error type.
    EXPECT_THROW(PluginLibrary(scratch.path("text.so")), RenderError);
    EXPECT_THROW(PluginLibrary(scratch.path("missing.so")), RenderError);
    // A real shared library without the entry point (its dependency
    // libstdc++ has a `main` of nobody's; it must not be taken for one).
    EXPECT_THROW(PluginLibrary(FIXTURE_NO_ENTRY_PATH), RenderError);
    // Made outside EXPECT_THROW because loading must succeed here: the entry point exists, and the
    // failure comes only when PluginInstance calls it.
    auto nullEntry = std::make_shared<PluginLibrary>(FIXTURE_NULL_PATH);
    // Braces are needed, since PluginInstance(nullEntry) as a statement would declare a new
    // variable called nullEntry.
    EXPECT_THROW(PluginInstance{nullEntry}, RenderError);
    auto badMagic = std::make_shared<PluginLibrary>(FIXTURE_BAD_MAGIC_PATH);
    EXPECT_THROW(PluginInstance{badMagic}, RenderError);
}

} // namespace
} // namespace tessarel::render::testing
