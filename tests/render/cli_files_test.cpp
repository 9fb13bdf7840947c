// tessarel-render's files as a user meets them: outputs that are links,
// read-only files or pipes, long names, a streamed input, and Ctrl-C.
#include <gtest/gtest.h>

#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "tests/render/render_support.h"

namespace tessarel::render::testing {
namespace {

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kRate = 44100;

double sine(long frame, int)
{
    return 0.5 * std::sin(2.0 * 3.14159265358979 * 440.0 * frame / kRate);
}

bool isPartial(const std::string& name)
{
    return name.find(".partial-") != std::string::npos;
}

// The bytes of a WAV file as a program streaming into a pipe writes it:
// the header cannot know the length, so it holds a placeholder.
std::string streamedWav(const ScratchFolder& scratch, long frames)
{
    writeAudio(scratch.path("stream-source.wav"), kWav16, 2, kRate, frames, sine);
    std::string bytes = readFile(scratch.path("stream-source.wav"));
    std::remove(scratch.path("stream-source.wav").c_str());
    const unsigned char placeholder[4] = {0x00, 0xF0, 0xFF, 0x7F};
    std::memcpy(&bytes[4], placeholder, 4);  // RIFF size
    std::memcpy(&bytes[40], placeholder, 4); // data size
    return bytes;
}

class RenderFiles : public ::testing::Test {
protected:
    void SetUp() override { plugin = "--plugin=" + std::string(pluginPath()); }
    RunResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {plugin, "--quiet"});
        return runRender(args);
    }
    std::string at(const std::string& name) const { return scratch.path(name); }

    ScratchFolder scratch;
    std::string plugin;
};

TEST_F(RenderFiles, OutputThroughALinkIsWrittenWhereItPoints)
{
    mkdir(at("sub").c_str(), 0755);
    scratch.writeText("sub/target.wav", "old");
    symlink("sub/target.wav", at("link.wav").c_str());
    const RunResult r = run({"--demo", at("link.wav"), "--bars", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(lstat(at("link.wav").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readAudio(at("link.wav")).info.frames, 2 * kRate);
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"link.wav", "sub"}));
    EXPECT_EQ(folderEntries(at("sub")), std::vector<std::string>{"target.wav"});
}

TEST_F(RenderFiles, OutputsThatMayNotBeReplacedAreRefusedBeforeAnythingIsWritten)
{
    scratch.writeText("locked.wav", "keep");
    scratch.writeText("locked.png", "keep");
    scratch.writeText("locked.fxp", "keep");
    for (const char* name : {"locked.wav", "locked.png", "locked.fxp"})
        chmod(at(name).c_str(), 0444);
    mkfifo(at("pipe.wav").c_str(), 0644);
    mkfifo(at("pipe.png").c_str(), 0644);
    const std::vector<std::string> before = scratch.entries();
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each asks for a second file, which must not be written either.
    const std::vector<Case> cases = {
        {{"--demo", at("locked.wav"), "--save-preset", at("new.fxp")}, "locked.wav: it is read-only"},
        {{"--demo", at("new.wav"), "--plot", at("locked.png")}, "locked.png: it is read-only"},
        {{"--demo", at("new.wav"), "--save-preset", at("locked.fxp")}, "locked.fxp: it is read-only"},
        {{"--save-preset", at("new.fxp"), "--save-bank", at("locked.fxp")}, "locked.fxp: it is read-only"},
        {{"--demo", at("pipe.wav"), "--save-bank", at("new.fxb")}, "pipe.wav: it is a named pipe (FIFO)"},
        {{"--demo", at("new.wav"), "--plot", at("pipe.png")}, "pipe.png: it is a named pipe (FIFO)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(scratch.entries(), before);
    }
    for (const char* name : {"locked.wav", "locked.png", "locked.fxp"}) {
        struct stat st {};
        stat(at(name).c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0444u) << name;
        EXPECT_EQ(readFile(at(name)), "keep") << name;
    }
}

TEST_F(RenderFiles, EveryNameTheFolderTakesCanBeWritten)
{
    const std::string stem(251, 'n'); // + ".wav": 255 bytes, the most ext4 takes
    const RunResult r = run({"--demo", at(stem + ".wav"), "--bars", "1", "--plot", at(stem + ".png"),
                             "--save-preset", at(stem + ".fxp"), "--save-bank", at(stem + ".fxb")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(scratch.entries(),
              (std::vector<std::string>{stem + ".fxb", stem + ".fxp", stem + ".png", stem + ".wav"}));

    const RunResult tooLong = run({"--demo", at(stem + "n.wav")});
    EXPECT_EQ(tooLong.status, 1);
    EXPECT_NE(tooLong.err.find("its name is 256 bytes long and its folder takes names of at most 255 bytes"),
              std::string::npos)
        << tooLong.err;
    EXPECT_EQ(scratch.entries().size(), 4u);
}

// A picture's column as the count of output-blue pixels in it.
std::vector<int> outputPixelsPerColumn(const std::string& png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, png.c_str()) == 0)
        return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0)
        return {};
    std::vector<int> counts(image.width);
    for (size_t y = 0; y < image.height; ++y) {
        for (size_t x = 0; x < image.width; ++x) {
            const unsigned char* p = &rgb[(y * image.width + x) * 3];
            if ((p[0] == 70 && p[1] == 136 && p[2] == 222) || (p[0] == 22 && p[1] == 72 && p[2] == 150))
                ++counts[x];
        }
    }
    return counts;
}

TEST_F(RenderFiles, StreamedInputIsMeasuredAndDrawnByWhatArrived)
{
    const RunResult r = runRenderFed({plugin, "/dev/stdin", at("out.wav"), "--plot", at("out.png")},
                                     streamedWav(scratch, 2 * kRate));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("wrote " + at("out.wav") + " (2.0 s, stereo"), std::string::npos) << r.err;
    const Audio out = readAudio(at("out.wav"));
    EXPECT_EQ(out.info.frames, 2 * kRate);
    EXPECT_EQ(out.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    EXPECT_EQ(readFile(at("out.wav")).substr(0, 4), "RIFF"); // plain WAV, not RF64, at this length

    // The gate opens and closes along the picture: the output's height
    // changes from column to column, unlike a picture of one column's
    // worth stretched over the width.
    std::vector<int> counts = outputPixelsPerColumn(at("out.png"));
    counts.erase(std::remove(counts.begin(), counts.end(), 0), counts.end());
    ASSERT_FALSE(counts.empty());
    const auto [low, high] = std::minmax_element(counts.begin(), counts.end());
    EXPECT_GT(*high, 4 * *low);
}

TEST_F(RenderFiles, InterruptedRenderLeavesNothingEvenWhenInterruptedTwice)
{
    struct Case {
        int signal;
        int times;
    };
    for (const Case c : {Case{SIGINT, 1}, Case{SIGINT, 2}, Case{SIGTERM, 2}}) {
        SCOPED_TRACE(::testing::Message() << strsignal(c.signal) << " x" << c.times);
        RenderProcess render({plugin, "/dev/stdin", at("out.wav")});
        // The header and 20 blocks, then the stream stalls: the render
        // waits for more with its temporary file open. Ending on a block
        // boundary, the stream's end after the signal reads as 0 frames,
        // which must not pass for the end of the audio.
        const std::string stream = streamedWav(scratch, kRate);
        ASSERT_TRUE(render.feed(stream.substr(0, 44 + 20 * 512 * 4)));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto entries = scratch.entries();
        while (std::none_of(entries.begin(), entries.end(), isPartial) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            entries = scratch.entries();
        }
        ASSERT_TRUE(std::any_of(entries.begin(), entries.end(), isPartial)) << render.err();
        for (int i = 0; i < c.times; ++i)
            render.signal(c.signal);
        const int status = render.wait(); // closes the input, as the stream's writer ends too
        if (c.times == 1) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
            EXPECT_NE(render.err().find("interrupted; nothing was written"), std::string::npos) << render.err();
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        }
        EXPECT_TRUE(scratch.entries().empty()) << scratch.entries().front();
    }
}

TEST_F(RenderFiles, CrashingPlugInLeavesNothingBehind)
{
    const RunResult r = runRender({"--plugin", FIXTURE_CRASH_PATH, "--quiet", "--demo", at("out.wav")});
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(scratch.entries().empty()) << scratch.entries().front();
}

} // namespace
} // namespace tessarel::render::testing
