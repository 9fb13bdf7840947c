// tessarel-render as a user runs it: the demo, files of several formats,
// the information options, and every way a command can go wrong.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "plugin/vst/aeffect.h"
#include "tests/render/render_support.h"
#include "tools/render/fx_files.h"

namespace tessarel::render::testing {
namespace {

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
// Also used as a frame count, where it means one second.
constexpr int kRate = 44100;

// The channels differ in pitch, so they can be told apart. The phase assumes kRate: written to a
// 96000 Hz file, 220 Hz becomes about 479 Hz, which does not matter where just format and length
// are checked.
double tone(long frame, int channel)
{
    return 0.5 * std::sin(2.0 * 3.14159265358979 * (channel == 0 ? 220.0 : 330.0) * frame / kRate);
}

// Googletest builds a new fixture for each test, so each starts with its own scratch folder
// holding nothing but in.wav. That is why in.wav turns up in the expected folder listings.
class RenderCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeAudio(scratch.path("in.wav"), kWav16, 2, kRate, kRate, tone);
        plugin = "--plugin=" + std::string(pluginPath());
    }
    // Puts the plug-in and --quiet before the test's own arguments, so even an empty list starts
    // the program with a plug-in to load. Tests that need another plug-in, or none, call runRender
    // directly.
    RunResult run(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {plugin, "--quiet"};
        all.insert(all.end(), args.begin(), args.end());
        return runRender(all);
    }
    std::string at(const std::string& name) const { return scratch.path(name); }

    ScratchFolder scratch;
    std::string plugin;
};

TEST_F(RenderCli, DemoRendersFourBarsOfStereoAndAPicture)
{
    const RunResult r = run({"--demo", at("demo.wav"), "--plot", at("demo.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    const Audio demo = readAudio(at("demo.wav"));
    EXPECT_EQ(demo.info.channels, 2);
    EXPECT_EQ(demo.info.samplerate, 44100);
    // A bar of four beats lasts 2 seconds at 120 BPM, so the file has 352800 frames.
    EXPECT_EQ(demo.info.frames, 4 * 2 * 44100); // four bars at 120 BPM
    std::ifstream png(at("demo.png"), std::ios::binary);
    char signature[8] = {};
    png.read(signature, 8);
    // A PNG file starts with a byte that is not text, followed by these three letters. If the file
    // is missing or too short, the zeroed array makes the comparison fail.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    // The full listing also proves that no temporary file stays behind.
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"demo.png", "demo.wav", "in.wav"}));
}

TEST_F(RenderCli, DemoFollowsTempoBarsAndSampleRate)
{
    const RunResult r = run({"--demo", at("d.flac"), "--bpm", "150", "--bars", "2", "--sample-rate", "48000"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Audio d = readAudio(at("d.flac"));
    EXPECT_EQ(d.info.samplerate, 48000);
    // Two bars of four beats at 150 BPM last 3.2 seconds, 153600 frames. Multiplying before
    // dividing keeps the integer result exact.
    EXPECT_EQ(d.info.frames, 2 * 4 * 60 * 48000 / 150);
}

TEST_F(RenderCli, FormatsSampleRatesAndDepthsAreKeptOrChosen)
{
    struct Case {
        const char* in;
        int inFormat;
        int inRate;
        int inChannels;
        const char* out;
        std::vector<std::string> extra;
        int outMajor;
        int outSubtype;
    };
    // Without --bits the output keeps a 16-bit or 24-bit depth, while Vorbis and float sources
    // become 24-bit in the WAV and FLAC files here. An Ogg output is Vorbis whatever comes in.
    // G.WAV checks that the ending is matched without regard to case.
    const std::vector<Case> cases = {
        {"a.wav", kWav16, 44100, 2, "a.flac", {}, SF_FORMAT_FLAC, SF_FORMAT_PCM_16},
        {"b.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 2, "b.wav", {}, SF_FORMAT_WAV, SF_FORMAT_PCM_24},
        {"c.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 1, "c.aiff", {}, SF_FORMAT_AIFF, SF_FORMAT_PCM_24},
        {"d.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 2, "d.wav", {}, SF_FORMAT_WAV, SF_FORMAT_PCM_24},
        {"e.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, "e.flac", {}, SF_FORMAT_FLAC, SF_FORMAT_PCM_24},
        {"f.wav", kWav16, 44100, 1, "f.ogg", {}, SF_FORMAT_OGG, SF_FORMAT_VORBIS},
        {"g.wav", kWav16, 44100, 2, "G.WAV", {"--bits", "32f"}, SF_FORMAT_WAV, SF_FORMAT_FLOAT},
        {"h.wav", kWav16, 44100, 2, "h.aif", {"--bits", "24", "--double"}, SF_FORMAT_AIFF, SF_FORMAT_PCM_24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Half a second at the file's own rate, for example 11025 frames at 22050 Hz.
        const long frames = c.inRate / 2;
        writeAudio(at(c.in), c.inFormat, c.inChannels, c.inRate, frames, tone);
        std::vector<std::string> args = {at(c.in), at(c.out)};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const RunResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const Audio out = readAudio(at(c.out));
        EXPECT_EQ(out.info.format & SF_FORMAT_TYPEMASK, c.outMajor);
        EXPECT_EQ(out.info.format & SF_FORMAT_SUBMASK, c.outSubtype);
        EXPECT_EQ(out.info.samplerate, c.inRate);
        // Mono sources, c.flac and f.wav, must come out as stereo too.
        EXPECT_EQ(out.info.channels, 2);
        // The length must match to the frame, so a block left over at the end may be neither
        // dropped nor padded.
        EXPECT_EQ(out.info.frames, frames);
    }
}

TEST_F(RenderCli, MonoInputFeedsBothChannels)
{
    // A constant input makes any difference between the channels come from the processing. Float
    // files on both sides let the samples be compared exactly, without rounding to a bit depth.
    writeAudio(at("mono.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kRate, kRate, [](long, int) { return 0.5; });
    const RunResult r = run({at("mono.wav"), at("out.wav"), "--bits", "32f", "--program", "Note Eyes"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Audio out = readAudio(at("out.wav"));
    for (long i = 0; i < out.info.frames; ++i)
        ASSERT_EQ(out.at(i, 0), out.at(i, 1)) << i; // "Note Eyes" is linked
}

TEST_F(RenderCli, InformationOptions)
{
    const RunResult info = run({"--info"});
    ASSERT_EQ(info.status, 0) << info.err;
    // The ID appears as text, decimal and hexadecimal of one value: the bytes 54 73 72 6C are the
    // characters T, s, r and l.
    for (const char* text : {"Tessarel", "Velmora Audio", "'Tsrl' (1416852076, 0x5473726C)", "4000",
                             "2 (Left input, Right input)", "CanReplacing", "CanDoubleReplacing", "ProgramChunks"})
        EXPECT_NE(info.out.find(text), std::string::npos) << text;

    const RunResult programs = run({"--list-programs"});
    ASSERT_EQ(programs.status, 0);
    EXPECT_EQ(std::count(programs.out.begin(), programs.out.end(), '\n'), 60);
    // rfind with position 0 tests for a prefix. The star marks the selected program, which is
    // program 0 when no option chooses another.
    EXPECT_EQ(programs.out.rfind("*  0  Tripped Up\n", 0), 0u);
    EXPECT_NE(programs.out.find(" 59  Smoothie\n"), std::string::npos);

    // Parameter names match in any case, so "mix" sets Mix, and --param may be repeated. The
    // settings are applied on top of the chosen program.
    const RunResult params = run({"--list-params", "--program", "5", "--param", "Rate=1/8T", "--param", "mix=0.5"});
    ASSERT_EQ(params.status, 0) << params.err;
    EXPECT_EQ(std::count(params.out.begin(), params.out.end(), '\n'), 72); // heading and 71 rows
    EXPECT_NE(params.out.find("    0  Mix        0.500000  50.0      %"), std::string::npos) << params.out;
    EXPECT_NE(params.out.find("1/8T"), std::string::npos);
    // Gate names depend on the link state: a stereo program lists "Gate L1", a linked one plain
    // names such as "Gate 3". A change to the naming also affects the --param cases below, which
    // look gates up by these names.
    EXPECT_NE(params.out.find("Gate L1"), std::string::npos); // program 5 is stereo
}

TEST_F(RenderCli, ParameterValuesByNumberOrDisplayText)
{
    struct Case {
        std::string setting;
        std::string row;
    };
    // A number from 0 to 1 is taken as the raw parameter value and a larger one as the displayed
    // value: Mix=0.25 gives 25.0, Mix=75 gives 0.75. Swing=0 is therefore the lowest raw value,
    // shown as -99.0, and not a displayed 0. "gate 3" is row 9 because the gates start at 7.
    const std::vector<Case> cases = {
        {"Rate=1/8T", "    1  Rate       0.416667  1/8T"},
        {"rate=bypass", "    1  Rate       0.000000  BYPASS"},
        {"Shape=RAMP", "    3  Shape      0.500000  RAMP"},
        {"Shape=trapez", "    3  Shape      1.000000  TRAPEZ"},
        {"Link=STEREO", "    5  Link       0.000000  STEREO"},
        {"Mix=0.25", "    0  Mix        0.250000  25.0"},
        {"Mix=75", "    0  Mix        0.750000  75.0"},
        {"Mix=40.0%", "    0  Mix        0.400000  40.0"},
        {"Swing=0", "    2  Swing      0.000000  -99.0"},
        {"gate 3=off", "    9  Gate 3     0.000000  OFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        const RunResult r = run({"--list-params", "--param", c.setting});
        ASSERT_EQ(r.status, 0) << r.err;
        // The expected text includes the column spacing, so a change to the table's layout fails
        // here as well.
        EXPECT_NE(r.out.find(c.row), std::string::npos) << r.out;
    }
}

TEST_F(RenderCli, PresetFilesSaveAndLoad)
{
    // One run saves both files without rendering audio. The preset holds the changed program
    // alone; the bank holds all programs and which one is selected.
    ASSERT_EQ(run({"--program", "Lazy", "--param", "Mix=0.5", "--save-preset", at("lazy.fxp"), "--save-bank",
                   at("all.fxb")})
                  .status,
              0);
    const RunResult fromPreset = run({"--preset", at("lazy.fxp"), "--list-params"});
    ASSERT_EQ(fromPreset.status, 0) << fromPreset.err;
    EXPECT_NE(fromPreset.out.find("50.0"), std::string::npos);
    const RunResult fromBank = run({"--bank", at("all.fxb"), "--list-programs"});
    ASSERT_EQ(fromBank.status, 0) << fromBank.err;
    // No --program is given, so the star at 11 can only come from the selection stored in the
    // bank.
    EXPECT_NE(fromBank.out.find("* 11  Lazy"), std::string::npos) << fromBank.out;
    // The same sound either way.
    ASSERT_EQ(run({at("in.wav"), at("a.wav"), "--preset", at("lazy.fxp")}).status, 0);
    ASSERT_EQ(run({at("in.wav"), at("b.wav"), "--program", "11", "--param", "Mix=0.5"}).status, 0);
    // The second render reaches the same settings through options instead of the file. The samples
    // must be identical, so a value that changed slightly on its way through the preset would show
    // if it altered any sample.
    EXPECT_EQ(readAudio(at("a.wav")).samples, readAudio(at("b.wav")).samples);
}

TEST_F(RenderCli, FailuresSayWhatToDoOnOneLineAndLeaveNoOutput)
{
    scratch.writeText("notes.txt", "hello, not audio\n");
    // This starts with the magic of real preset files, so it gets past the first check and must be
    // reported as damaged. notes.txt lacks the magic and gets the other message, "not a VST preset
    // file".
    scratch.writeText("junk.fxp", "CcnK but not really a preset");
    mkdir(at("folder").c_str(), 0755);
    // The link has another name than in.wav but leads to it, so comparing the paths as text would
    // not notice that the output overwrites the input.
    symlink(at("in.wav").c_str(), at("link.wav").c_str());
    FILE* f = std::fopen(at("other.fxb").c_str(), "wb");
    // A bank header with big-endian numbers: the size 20 counts the bytes after the first eight,
    // then come the chunk-bank magic, version 1, the plug-in ID "Abcd", its version and 60
    // programs. The header is complete, so the foreign ID is what gets reported.
    const unsigned char foreign[] = {'C', 'c', 'n', 'K', 0, 0, 0, 20,  'F', 'B', 'C', 'h', 0, 0, 0, 1,
                                     'A', 'b', 'c', 'd', 0, 0, 0, 1,   0,   0,   0,   60};
    std::fwrite(foreign, 1, sizeof foreign, f);
    std::fclose(f);
    FxProgram shortChunk;
    shortChunk.name = "Short";
    // One byte less than the 48-byte program record. The file around it is well formed and carries
    // the right ID, so the refusal has to come from the plug-in when it is handed the chunk.
    shortChunk.chunk.assign(47, 0);
    writeWholeFile(at("short.fxp"), programFileBytes(shortChunk, fourCharCode("Tsrl"), 1, 71), "--save-preset");

    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const std::string in = at("in.wav"), out = at("out.wav");
    // Status 2 means the command itself is wrong, status 1 that a file or folder it names cannot
    // be used. Messages are matched in part. The long AIFF is refused by calculation: 1800 bars
    // last 3600 seconds, and at 192000 Hz with two 4-byte channels that makes 5529600000 bytes,
    // above 4 GiB.
    std::vector<Case> cases = {
        {{at("missing.wav"), out}, 1, "cannot read"},
        {{at("notes.txt"), out}, 1, "as audio"},
        {{at("folder"), out}, 1, "is a folder"},
        {{in, at("out.mp4")}, 2, "end OUT with .wav"},
        {{in, at("noext")}, 2, "end OUT with .wav"},
        {{in, in}, 2, "same file"},
        {{in, at("link.wav")}, 2, "same file"},
        {{in, at("nofolder/out.wav")}, 1, "does not exist"},
        {{in, at("folder")}, 2, "output format"},
        {{in}, 2, "missing OUT"},
        {{}, 2, "nothing to do"},
        {{in, out, at("third.wav")}, 2, "too many"},
        {{in, out, "--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {{in, out, "--bmp", "128"}, 2, "did you mean --bpm?"},
        {{in, out, "--bpm"}, 2, "--bpm needs a value"},
        {{in, out, "--bpm", "fast"}, 2, "--bpm takes a number"},
        {{in, out, "--bpm", "0"}, 2, "--bpm takes a number"},
        {{in, out, "--block", "0"}, 2, "--block takes a whole number"},
        // Numbers are decimal only, in every option that takes one.
        {{in, out, "--bpm", "0x10"}, 2, "--bpm takes a number from 1 to 999 (e.g. 128), not '0x10'"},
        {{in, out, "--bpm", " 120"}, 2, "--bpm takes a number"},
        {{in, out, "--start-beat", "0x1p2"}, 2, "--start-beat takes a number"},
        {{in, out, "--start-beat", "infinity"}, 2, "--start-beat takes a number"},
        {{in, out, "--block", "0x200"}, 2, "--block takes a whole number"},
        {{in, out, "--block", " 512"}, 2, "--block takes a whole number"},
        {{"--demo", out, "--bars", "0x4"}, 2, "--bars takes a whole number"},
        {{"--demo", out, "--sample-rate", "0xAC44"}, 2, "--sample-rate takes a number"},
        {{in, out, "--program", "0x10"}, 2, "no program named '0x10'"},
        {{in, out, "--param", "Mix=0x0.8p0"}, 2, "Mix has no value '0x0.8p0'"},
        {{"--demo", at("long.aiff"), "--bars", "1800", "--sample-rate", "192000", "--bits", "32f"}, 2,
         "AIFF files hold at most 4 GiB of samples"},
        {{in, out, "--bits", "12"}, 2, "--bits takes"},
        {{in, at("out.flac"), "--bits", "32f"}, 2, "cannot hold"},
        {{in, at("out.ogg"), "--bits", "16"}, 2, "no bit depth"},
        {{in, out, "--program", "60"}, 2, "no program 60; choose 0 to 59"},
        {{in, out, "--program", "Tripped"}, 2, "no program named 'Tripped'"},
        {{in, out, "--param", "Volume=1"}, 2, "no parameter named 'Volume'"},
        {{in, out, "--param", "Gate L1=ON"}, 2, "no parameter named 'Gate L1'"}, // program 0 is linked
        {{in, out, "--param", "Mix"}, 2, "NAME=VALUE"},
        {{in, out, "--param", "Rate=1/7"}, 2, "Rate has no value '1/7'"},
        {{in, out, "--param", "Link=2"}, 2, "LINK"},
        {{in, out, "--param", "Mix=loud"}, 2, "give a number from 0 to 1"},
        {{in, out, "--preset", at("notes.txt")}, 1, "not a VST preset file"},
        {{in, out, "--preset", at("junk.fxp")}, 1, "damaged"},
        {{in, out, "--preset", at("missing.fxp")}, 1, "cannot read the preset"},
        {{in, out, "--bank", at("other.fxb")}, 1, "'Abcd', not 'Tsrl'"},
        {{in, out, "--preset", at("short.fxp")}, 1, "refused the 47-byte program"},
        {{in, out, "--plot", at("plot.jpg")}, 2, "end its name with .png"},
        {{"--demo", in, out}, 2, "give only OUT"},
        {{"--demo"}, 2, "--demo needs OUT"},
        {{in, out, "--sample-rate", "48000"}, 2, "--demo source only"},
    };
    // Sorted by name, as the listing is compared in order. It has none of the outputs the cases
    // ask for.
    std::vector<std::string> expectedEntries = {"folder",    "in.wav",    "junk.fxp", "link.wav",
                                                "notes.txt", "other.fxb", "short.fxp"};
    if (geteuid() != 0) { // permissions do not stop root
        writeAudio(at("locked.wav"), kWav16, 2, kRate, 100, tone);
        chmod(at("locked.wav").c_str(), 0);
        cases.push_back({{at("locked.wav"), out}, 1, "check the file's permissions"});
        // Position 4 lies between link.wav and notes.txt, which keeps the list sorted.
        expectedEntries.insert(expectedEntries.begin() + 4, "locked.wav");
    }
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        // The whole command goes into the trace, since many cases share a message.
        SCOPED_TRACE(line);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("tessarel-render: ", 0), 0u) << r.err;
        // On an empty string find answers npos and size() - 1 wraps round to the same value, so
        // the one-line check below would pass. Stopping here prevents that.
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err; // one line
        EXPECT_EQ(r.out, "");
        // Checked after each case, so a leftover file is blamed on the command that made it. From
        // then on the later cases fail too.
        EXPECT_EQ(scratch.entries(), expectedEntries);
    }
}

TEST_F(RenderCli, PluginsThatAreNotVstPluginsAreRefused)
{
    scratch.writeText("fake.so", "not a library");
    const std::string in = at("in.wav"), out = at("out.wav");
    struct Case {
        std::string plugin;
        const char* message;
    };
    // The cases follow the steps of loading: opening the library, finding its entry point, calling
    // it, and checking the magic number of what it returns. Each step has its own message.
    const std::vector<Case> cases = {
        {at("fake.so"), "cannot load the plug-in"},
        {at("none.so"), "cannot load the plug-in"},
        {FIXTURE_NO_ENTRY_PATH, "exports no VSTPluginMain"},
        {FIXTURE_NULL_PATH, "entry point answered null"},
        {FIXTURE_BAD_MAGIC_PATH, "wrong magic number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        // Called directly because run() would add the working plug-in as well. --quiet is absent
        // too, and the error must still be a single line.
        const RunResult r = runRender({in, out, "--plugin", c.plugin});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_FALSE(fileExists(out));
    }
    // Neither an output nor a temporary file may remain after all the refusals.
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"fake.so", "in.wav"}));
}

TEST_F(RenderCli, HelpAndVersion)
{
    // Both options work without a --plugin argument, and the help goes to standard output, not to
    // the error stream.
    const RunResult help = runRender({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: tessarel-render IN OUT"), std::string::npos);
    EXPECT_EQ(runRender({"--version"}).status, 0);
}

} // namespace
} // namespace tessarel::render::testing
