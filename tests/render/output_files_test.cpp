// Where output files go and how they get there: the temporary file beside
// the destination, destinations that are not plain writable files, and the
// lengths each output format can hold.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "tests/render/render_support.h"
#include "tools/render/audio_file.h"
#include "tools/render/output_length.h"
#include "tools/render/pending_file.h"
#include "tools/render/render_error.h"

namespace tessarel::render::testing {
namespace {

// The six X at the end are the part that mkstemp replaces. The suffix is 15 bytes, 16 with the dot
// put in front of the name, so under a limit of 255 bytes at most 239 bytes of the name remain.
constexpr const char* kSuffix = ".partial-XXXXXX";

// Checks structure only: each lead byte must be followed by its number of continuation bytes. That
// is enough to catch a name cut in the middle of a character.
bool isValidUtf8(const std::string& s)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 0xC3 >> 5 is 0x6, so 2 bytes; 0xE2 >> 4
        // is 0xE, so 3; 0xF0 >> 3 is 0x1E, so 4. A continuation byte such as 0x82 matches none of
        // them and yields 0.
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Must come before the loop below, which reads s[i + k] without a bounds check of its own.
        if (length == 0 || i + length > s.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

TEST(RenderTemporaryName, FitsWheneverTheNameItStandsForFits)
{
    EXPECT_EQ(temporaryNameFor("out.wav", 255), std::string(".out.wav") + kSuffix);
    // A limit too small for the suffix does not shorten it, and an empty name gets no extra dot,
    // as the suffix starts with one.
    EXPECT_EQ(temporaryNameFor("", 0), kSuffix);
    // Characters of 1 to 4 bytes make the cut fall at each possible place inside a character. With
    // the euro sign, 255 bytes are 85 characters, of which at most 79 (237 bytes) fit into the 239
    // left by the dot and the suffix.
    for (const std::string unit : {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB5"}) { // a, e acute, euro, note
        for (size_t length = 1; length <= 255; ++length) {
            std::string name;
            while (name.size() + unit.size() <= length)
                name += unit;
            // Happens when the character is longer than the length tried, such as the 4-byte note
            // at lengths 1 to 3.
            if (name.empty())
                continue;
            const std::string temporary = temporaryNameFor(name, 255);
            SCOPED_TRACE(name.size());
            ASSERT_LE(temporary.size(), 255u);
            ASSERT_TRUE(isValidUtf8(temporary));
            ASSERT_EQ(temporary.rfind(kSuffix), temporary.size() - std::strlen(kSuffix));
            // Skips the leading dot and leaves out the suffix, then compares what is left with as
            // many bytes from the start of the name. For "out.wav" that is 23 - 1 - 15 = 7 bytes,
            // the whole name.
            ASSERT_EQ(temporary.compare(1, temporary.size() - 1 - std::strlen(kSuffix), name, 0,
                                        temporary.size() - 1 - std::strlen(kSuffix)),
                      0); // the start of the name, so that it can be recognised
        }
    }
}

// googletest builds a new fixture for each test, so each one starts with an empty folder that is
// removed when it ends.
class RenderOutputDestination : public ::testing::Test {
protected:
    std::string at(const std::string& name) const { return scratch.path(name); }
    ScratchFolder scratch;
};

TEST_F(RenderOutputDestination, LinksAreFollowedAndWhatCannotBeReplacedIsRefused)
{
    mkdir(at("sub").c_str(), 0755);
    scratch.writeText("sub/target.wav", "old");
    scratch.writeText("locked.wav", "keep me");
    // The rows for this file run for root too, whom permissions do not stop, so the refusal has to
    // come from the mode bits and not from a failed attempt to write.
    chmod(at("locked.wav").c_str(), 0444);
    scratch.writeText("notes.txt", "text");
    mkfifo(at("pipe.wav").c_str(), 0644);
    // The link text is relative, so it must be resolved against the folder holding the link, not
    // against the working directory of the test.
    symlink("sub/target.wav", at("link.wav").c_str());
    symlink("link.wav", at("chain.wav").c_str());
    // Its target does not exist but the target's folder does, so a new file can be made there.
    symlink("sub/new.wav", at("dangling.wav").c_str());
    symlink("locked.wav", at("to-locked.wav").c_str());
    symlink("pipe.wav", at("to-pipe.wav").c_str());
    symlink("round-b", at("round-a").c_str());
    symlink("round-a", at("round-b").c_str());
    // Taken once the files and links are in place, to show at the end that asking for a
    // destination neither adds nor removes a name here.
    const std::vector<std::string> before = scratch.entries();

    struct Case {
        std::string path;
        std::string destination; // empty: refused with `message`
        std::string message;
    };
    // The two names made of n lie on either side of the 255-byte limit for one file name. The row
    // for notes.txt shows that the extension plays no part in this check.
    std::vector<Case> cases = {
        {at("new.wav"), at("new.wav"), ""},
        {at("notes.txt"), at("notes.txt"), ""},
        {at("link.wav"), at("sub/target.wav"), ""},
        {at("chain.wav"), at("sub/target.wav"), ""},
        {at("dangling.wav"), at("sub/new.wav"), ""},
        {at(std::string(255, 'n')), at(std::string(255, 'n')), ""},
        {at("locked.wav"), "", "it is read-only"},
        {at("to-locked.wav"), "", "it is read-only"},
        {at("pipe.wav"), "", "it is a named pipe (FIFO)"},
        {at("to-pipe.wav"), "", "it is a named pipe (FIFO)"},
        {"/dev/null", "", "it is a character device"},
        {at("sub"), "", "it is a folder"},
        {at("missing/out.wav"), "", "the folder " + at("missing") + " does not exist"},
        {at("notes.txt/out.wav"), "", "is a file, not a folder"},
        {at(std::string(256, 'n')), "", "its name is 256 bytes long"},
        {at("round-a"), "", "round in a circle"},
    };
    if (geteuid() != 0) { // permissions do not stop root
        mkdir(at("closed").c_str(), 0555);
        cases.push_back({at("closed/out.wav"), "", "cannot write into " + at("closed") + ": Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        if (!c.destination.empty()) {
            EXPECT_EQ(outputDestination(c.path, "OUT"), c.destination);
            continue;
        }
        try {
            outputDestination(c.path, "OUT");
            // Records a failure without throwing, so the handler below does not swallow it and the
            // remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const RenderError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // This folder was made after the listing was taken, so it has to go before the two are
    // compared.
    if (geteuid() != 0)
        rmdir(at("closed").c_str());
    EXPECT_EQ(scratch.entries(), before);
}

TEST_F(RenderOutputDestination, PendingFileReplacesWhereTheLinkPointsAndKeepsThePermissions)
{
    mkdir(at("sub").c_str(), 0755);
    scratch.writeText("sub/target.wav", "old");
    // 0640 differs both from the 0600 that mkstemp gives a new file and from the usual 0644, so
    // the check at the end can tell kept permissions from default ones.
    chmod(at("sub/target.wav").c_str(), 0640);
    symlink("sub/target.wav", at("link.wav").c_str());
    {
        PendingFile file(at("link.wav"), "OUT");
        // rfind with position 0 tests for a prefix. The temporary file must lie in the target's
        // folder, not the link's: a rename works only within one file system, and renaming over
        // link.wav would replace the link itself.
        EXPECT_EQ(file.temporaryPath().rfind(at("sub/.target.wav.partial-"), 0), 0u) << file.temporaryPath();
        ASSERT_EQ(::write(file.descriptor(), "new", 3), 3);
        file.commit();
    }
    struct stat st {};
    // lstat looks at the link itself, which must still be a link after the commit; the stat
    // further down follows it to the file that was replaced.
    ASSERT_EQ(lstat(at("link.wav").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(at("sub/target.wav")), "new");
    ASSERT_EQ(stat(at("sub/target.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Both folders are listed, so a temporary file left beside the link or beside the target would
    // show.
    EXPECT_EQ(scratch.entries(), (std::vector<std::string>{"link.wav", "sub"}));
    EXPECT_EQ(folderEntries(at("sub")), (std::vector<std::string>{"target.wav"}));
}

TEST_F(RenderOutputDestination, PendingFileLeavesNothingUnlessCommitted)
{
    // The longest name a folder takes, so the temporary name can exist only if it is shortened.
    const std::string longName = std::string(251, 'x') + ".wav"; // 255 bytes
    {
        PendingFile file(at(longName), "OUT");
        EXPECT_EQ(scratch.entries().size(), 1u); // the temporary file
    }
    EXPECT_TRUE(scratch.entries().empty());
    // The object is still alive when the folder is checked, so the rename must be the work of
    // commit() and not of the destructor. Nothing was written, and an empty file is still put in
    // place.
    PendingFile file(at(longName), "OUT");
    file.commit();
    EXPECT_EQ(scratch.entries(), std::vector<std::string>{longName});
}

TEST(RenderOutputLength, LongRendersGetAFormatThatCountsThemOrAreRefused)
{
    constexpr int kWav32f = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    constexpr int kWav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    constexpr int kAiff16 = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    constexpr int kFlac24 = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    // 3600 s at 192 kHz are 691,200,000 frames. In stereo float, 8 bytes a frame, that is
    // 5,529,600,000 bytes, the 5.5 GB expected in the AIFF row below.
    const int64_t hourAt192k = 3600LL * 192000, wav24Limit = maxFramesOf(kWav24);
    // 32-bit words count the bytes, header included.
    EXPECT_LE(wav24Limit * 6 + 4096, 0xFFFFFFFFLL);
    // Stereo 24-bit takes 6 bytes a frame. Two hours at 96 kHz are 691,200,000 frames or
    // 4,147,200,000 bytes, which fits below 4,294,967,295; 2.1 hours are 725,760,000 frames or
    // 4,354,560,000 bytes, which does not.
    EXPECT_GT(wav24Limit, int64_t{2} * 3600 * 96000); // 24-bit at 96 kHz holds two hours...
    EXPECT_LT(wav24Limit, int64_t{21} * 360 * 96000); // ...but not 2.1

    struct Case {
        int format;
        int64_t frames;
        int expected; // 0: refused with `message`
        const char* message;
    };
    // Too long a WAV moves to RF64 with the same sample type, while AIFF and FLAC are refused with
    // advice. FLAC counts its frames in 36 bits: 90 hours at 192 kHz are 62,208,000,000 frames,
    // below 2^36 = 68,719,476,736, and 2^36 itself is one too many.
    const std::vector<Case> cases = {
        {kWav24, 44100, kWav24, nullptr},
        {kWav24, wav24Limit, kWav24, nullptr},
        {kWav24, wav24Limit + 1, SF_FORMAT_RF64 | SF_FORMAT_PCM_24, nullptr},
        {kWav32f, hourAt192k, SF_FORMAT_RF64 | SF_FORMAT_FLOAT, nullptr},
        {kWav24, -1, SF_FORMAT_RF64 | SF_FORMAT_PCM_24, nullptr}, // a stream: RF64 that stays WAV when small
        {SF_FORMAT_W64 | SF_FORMAT_FLOAT, hourAt192k * 100, SF_FORMAT_W64 | SF_FORMAT_FLOAT, nullptr},
        {SF_FORMAT_CAF | SF_FORMAT_FLOAT, hourAt192k * 100, SF_FORMAT_CAF | SF_FORMAT_FLOAT, nullptr},
        {kAiff16, -1, kAiff16, nullptr}, // held to the limit while writing
        {kAiff16, maxFramesOf(kAiff16), kAiff16, nullptr},
        {kAiff16, maxFramesOf(kAiff16) + 1, 0, "write .caf, .w64 or .flac"},
        {SF_FORMAT_AIFF | SF_FORMAT_FLOAT, hourAt192k, 0, "would need 5.5 GB (3600.0 s)"},
        {kFlac24, hourAt192k * 90, kFlac24, nullptr},
        {kFlac24, int64_t{1} << 36, 0, "write .w64 or .caf"},
    };
    for (const Case& c : cases) {
        // In hexadecimal the container and the sample type of a libsndfile format show as separate
        // digits.
        SCOPED_TRACE(::testing::Message() << std::hex << c.format << std::dec << " " << c.frames);
        if (c.expected != 0) {
            EXPECT_EQ(formatForLength(c.format, c.frames, 192000.0, "out"), c.expected);
            continue;
        }
        try {
            formatForLength(c.format, c.frames, 192000.0, "out");
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(RenderOutputLength, WriterRefusesToGrowPastItsLimitAndLeavesNothing)
{
    ScratchFolder scratch;
    const std::vector<float> block(600, 0.25f);
    {
        // The limit is 1000 frames: the first block of 600 fits, the second would make 1200 and
        // must be refused.
        AudioFileWriter writer(scratch.path("long.aiff"), SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 44100.0, 1000);
        writer.write(block.data(), block.data(), 600);
        try {
            writer.write(block.data(), block.data(), 600);
            ADD_FAILURE() << "grew past the limit";
        } catch (const RenderError& e) {
            EXPECT_NE(std::string(e.what()).find("write .w64 or .caf"), std::string::npos) << e.what();
        }
    }
    // The writer went out of scope without a commit, so its temporary file must be gone as well.
    EXPECT_TRUE(scratch.entries().empty());
}

TEST(RenderOutputLength, RenderOfUnknownLengthThatStaysSmallIsPlainWav)
{
    ScratchFolder scratch;
    const std::vector<double> block(1000, -0.5);
    // Starts as RF64 because the length is not known. 1000 frames of 6 bytes do not need 64-bit
    // sizes, so the finished file must be an ordinary RIFF one.
    AudioFileWriter writer(scratch.path("s.wav"), SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 48000.0, kUnlimitedFrames);
    writer.write(block.data(), block.data(), 1000);
    writer.commit();
    EXPECT_EQ(writer.writtenFormat(), SF_FORMAT_WAVEX | SF_FORMAT_PCM_24);
    EXPECT_EQ(readFile(scratch.path("s.wav")).substr(0, 4), "RIFF");
    const Audio audio = readAudio(scratch.path("s.wav"));
    EXPECT_EQ(audio.info.format, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24);
    EXPECT_EQ(audio.info.frames, 1000);
    // The last sample of the right channel. -0.5 can be held exactly in 24 bits, so no tolerance
    // is needed.
    EXPECT_EQ(audio.at(999, 1), -0.5);
}

TEST(RenderFileReader, AStreamHasNoLengthUntilItHasBeenRead)
{
    // A WAV header with a placeholder length, as a program writing into a
    // pipe leaves it, then one second of 8 kHz mono (fits a pipe's buffer).
    ScratchFolder scratch;
    writeAudio(scratch.path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 8000,
               [](long i, int) { return (i % 80) / 100.0; });
    std::string bytes = readFile(scratch.path("in.wav"));
    const unsigned char placeholder[4] = {0x00, 0xF0, 0xFF, 0x7F};
    // In a plain 44-byte WAV header, bytes 4 to 7 hold the RIFF size and bytes 40 to 43 the size
    // of the data chunk. Both must be overwritten, or the true length could still be read from one
    // of them.
    std::memcpy(&bytes[4], placeholder, 4);
    std::memcpy(&bytes[40], placeholder, 4);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // 44 + 8000 * 2 = 16,044 bytes go in at once although nobody reads yet; a pipe with less room
    // would block the test here.
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The reader sees the end of the stream only when no write end is open; otherwise its last
    // read would wait forever.
    close(ends[1]);

    AudioFileReader reader("/dev/fd/" + std::to_string(ends[0]));
    EXPECT_EQ(reader.totalFrames(), -1);
    EXPECT_EQ(reader.description().find(" s"), std::string::npos) << reader.description();
    std::vector<float> left(4096), right(4096);
    int64_t frames = 0;
    while (const int n = reader.read(left.data(), right.data(), 4096))
        frames += n;
    EXPECT_EQ(frames, 8000);
    // Only after the end was reached is the length known: 8000 frames at 8 kHz are 1.0 s. Before
    // reading, the description had to leave it out.
    EXPECT_NE(reader.description().find(", 1.0 s"), std::string::npos) << reader.description();
    close(ends[0]);
}

} // namespace
} // namespace tessarel::render::testing
