// Learning, the learn-mode switch and the per-user file, driven through the
// operations the editor calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include "midi_test_support.h"
#include "plugin/tessarel.h"

namespace {

using namespace tessarel::miditest;
using tessarel::vst2::Tessarel;

// Plug-in instances get a host callback that records automation, then controller events,
// learn-mode calls and file transfers are run against them. A controller event can bind the armed
// parameter, after which the learn map, the recorded automation and the bytes of the per-user file
// are compared with expected values. A map entry of 31 means unassigned, and 32 + n means
// parameter n. On disk the 128 entries follow a 147-byte block that has to survive a save. Loading
// happens during construction, so a test puts its file in place before it creates the plug-in.
constexpr float kScale = 0.007874016f;

// The callback receives no pointer to the fixture, hence a global list. Appends take the lock
// because one test sends events from a second thread; that test never reads the list, so the reads
// elsewhere go without it.
std::mutex automationMutex;
std::vector<std::pair<int32_t, float>> automation;

intptr_t VSTCALLBACK recordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt)
{
    if (opcode == audioMasterAutomate) {
        std::lock_guard<std::mutex> lock(automationMutex);
        automation.emplace_back(index, opt);
    }
    // 2400 announces a VST 2.4 host; other opcodes get 0, including the automation just recorded.
    return opcode == audioMasterVersion ? 2400 : 0;
}

class MidiLearn : public PrivateHome {
protected:
    void SetUp() override
    {
        // The base call comes first: it makes the private folders that userFile() and the
        // plug-in's constructor depend on.
        PrivateHome::SetUp();
        // The list outlives a fixture, so without this the size checks would count events of
        // earlier tests run in the same process.
        automation.clear();
    }
    std::unique_ptr<Tessarel> create() { return std::make_unique<Tessarel>(&recordingHost); }
    std::unique_ptr<Tessarel> create(const Bytes& file)
    {
        // Must precede create(): the tests read the loaded map straight after construction, with
        // no transferUserFile(0) in between.
        writeBytes(userFile(), file);
        return create();
    }
    static void send(Tessarel& fx, EventBlock& block) { EXPECT_EQ(fx.processEvents(block.events()), 1); }
};

TEST_F(MidiLearn, LearningBindsAndAppliesWithTheSameEventThenDisarms)
{
    auto fx = create();
    fx->setLearnMode(1.0f);
    fx->setLearnTarget(0); // Mix armed
    EventBlock first;
    first.cc(21, 100, 3);
    send(*fx, first);

    // 32 + 0, the entry for Mix. The event that binds is also applied, so 100 arrives as 100 *
    // kScale, about 0.787, both at the host and in the parameter.
    EXPECT_EQ(fx->learnMapEntry(21), 32);
    EXPECT_EQ(fx->getLearnTarget(), -1);
    ASSERT_EQ(automation.size(), 1u);
    EXPECT_EQ(automation[0], std::make_pair(0, 100.0f * kScale));
    EXPECT_EQ(fx->getParameter(0), 100.0f * kScale);

    // Still in learn mode, but nothing armed: an unbound controller does nothing.
    EventBlock second;
    second.cc(22, 5);
    send(*fx, second);
    EXPECT_EQ(fx->learnMapEntry(22), 31);
    EXPECT_EQ(automation.size(), 1u);

    // Arming another parameter binds the second controller; the first keeps its own.
    fx->setLearnTarget(2);
    EventBlock third;
    // Order within the block matters: controller 22 uses up the armed target 2, then 21 finds
    // nothing armed and acts through its existing binding to 0. The automation list has to show
    // them in that order.
    third.cc(22, 127).cc(21, 0);
    send(*fx, third);
    EXPECT_EQ(fx->learnMapEntry(22), 34);
    ASSERT_EQ(automation.size(), 3u);
    EXPECT_EQ(automation[1], std::make_pair(2, 1.0f));
    EXPECT_EQ(automation[2], std::make_pair(0, 0.0f));
}

TEST_F(MidiLearn, LearningReplacesAnEarlierBindingOfTheController)
{
    auto fx = create();
    fx->setLearnMode(1.0f);
    // 70 is the highest parameter index. The second pass must overwrite entry 7 and automate 70
    // alone; if the old binding to 0 also fired, the list would hold three items, not two.
    for (int32_t target : {0, 70}) {
        fx->setLearnTarget(target);
        EventBlock block;
        block.cc(7, 127);
        send(*fx, block);
    }
    EXPECT_EQ(fx->learnMapEntry(7), 32 + 70);
    ASSERT_EQ(automation.size(), 2u);
    EXPECT_EQ(automation[1].first, 70);
}

TEST_F(MidiLearn, StepArmedWhileLearnIsOffIsBoundOnceLearnIsOn)
{
    auto fx = create();
    fx->setLearnTarget(9); // the editor arms a toggled step in both modes
    EventBlock block;
    block.cc(30, 127);
    // With learn off the event neither binds nor uses up the target, so sending the very same
    // block again after the switch can still bind it.
    send(*fx, block);
    EXPECT_EQ(fx->learnMapEntry(30), 31);
    EXPECT_EQ(fx->getLearnTarget(), 9);
    EXPECT_TRUE(automation.empty());

    fx->setLearnMode(1.0f);
    EXPECT_EQ(fx->getLearnTarget(), 9); // switching leaves the target alone
    send(*fx, block);
    EXPECT_EQ(fx->learnMapEntry(30), 32 + 9);
    ASSERT_EQ(automation.size(), 1u);
    EXPECT_EQ(automation[0], std::make_pair(9, 1.0f));
}

TEST_F(MidiLearn, OtherEventsNeitherBindNorDisarmInLearnMode)
{
    auto fx = create();
    fx->setLearnMode(1.0f);
    fx->setLearnTarget(4);
    EventBlock block;
    // The channel messages carry 7 as their first data byte, so code that skipped the status check
    // would bind controller 7. The null entry checks that an empty slot in the pointer array is
    // tolerated.
    block.midi(0x90, 7, 100).midi(0xE0, 7, 100).midi(0xC0, 7, 0).midi(0xD0, 7, 0).sysEx().nullEvent();
    send(*fx, block);
    EXPECT_EQ(fx->getLearnTarget(), 4);
    for (int c = 0; c < 128; ++c)
        ASSERT_EQ(fx->learnMapEntry(c), 31);
    EXPECT_TRUE(automation.empty());
}

TEST_F(MidiLearn, TargetOutsideTheParametersIsDroppedWithoutBinding)
{
    auto fx = create();
    fx->setLearnMode(1.0f);
    // 71 is the first index past the last parameter. The controller event still clears the target,
    // so a bad value does not stay armed for later events.
    for (int32_t target : {71, 1000}) {
        fx->setLearnTarget(target);
        EventBlock block;
        block.cc(7, 127);
        send(*fx, block);
        EXPECT_EQ(fx->learnMapEntry(7), 31) << target;
        EXPECT_EQ(fx->getLearnTarget(), -1) << target;
    }
    EXPECT_TRUE(automation.empty());
}

TEST_F(MidiLearn, LearnModeSwitchFollowsTheButtonValue)
{
    auto fx = create();
    EXPECT_EQ(fx->getLearnMode(), 0);
    EXPECT_EQ(fx->getLearnTarget(), -1);
    // The mode is on strictly above one half, so 0.5 is off and 0.51 is on. Each case flips the
    // mode left by the one before, so a setter that did nothing would fail.
    const std::pair<float, int32_t> cases[] = {{1.0f, 1}, {0.5f, 0}, {0.51f, 1}, {0.0f, 0}};
    for (auto [value, mode] : cases) {
        fx->setLearnMode(value);
        EXPECT_EQ(fx->getLearnMode(), mode) << value;
    }
}

TEST_F(MidiLearn, SwitchingOnWritesNothingAndSwitchingOffWritesANewFile)
{
    auto fx = create();
    fx->setLearnMode(1.0f);
    EXPECT_FALSE(std::filesystem::exists(userFile()));

    fx->setLearnTarget(5);
    EventBlock block;
    block.cc(64, 127);
    send(*fx, block);
    fx->setLearnMode(0.0f);

    // With no file to load, the preserved block is written as zeros. The one binding lands at byte
    // 147 + 64 = 211 with value 37.
    Bytes expected(kFileSize, 31);
    std::fill(expected.begin(), expected.begin() + kBlockSize, 0);
    bind(expected, 64, 32 + 5);
    EXPECT_EQ(readBytes(userFile()), expected);
}

TEST_F(MidiLearn, SwitchingOffKeepsThePreservedBlockEvenWhenNothingWasLearned)
{
    Bytes file = unassignedFile();
    // Two entries that differ from the default: 72 is a valid binding to parameter 40, while 0x7F
    // would mean parameter 95, beyond the last one.
    bind(file, 3, 32 + 40);
    bind(file, 4, 0x7F); // damaged entries are written back as they are
    auto fx = create(file);
    fx->setLearnMode(1.0f);
    fx->setLearnMode(0.0f);
    EXPECT_EQ(readBytes(userFile()), file);
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::filesystem::path>{"Tessarel.dat"}); // no temporary file stays
}

TEST_F(MidiLearn, ShortFileFillsTheBlockAndTheFirst53Entries)
{
    Bytes file = unassignedFile();
    for (int c = 0; c < 128; ++c)
        bind(file, c, 32 + c % 71);
    // 200 bytes are the 147-byte block plus 53 entries, so controllers 0 to 52 load and 53 onwards
    // stay at 31. The save then writes the full 275 bytes.
    file.resize(200);
    auto fx = create(file);
    for (int c = 0; c < 128; ++c)
        ASSERT_EQ(fx->learnMapEntry(c), c < 53 ? 32 + c % 71 : 31) << c;

    EXPECT_EQ(fx->transferUserFile(1), 1);
    Bytes expected(kFileSize, 31);
    std::copy(file.begin(), file.end(), expected.begin());
    EXPECT_EQ(readBytes(userFile()), expected);
}

TEST_F(MidiLearn, FileShorterThanTheBlockLeavesTheRestZero)
{
    Bytes file = unassignedFile();
    // The cut falls inside the block: bytes 100 to 146 become 0, not 31, and no entry is loaded.
    file.resize(100);
    auto fx = create(file);
    EXPECT_EQ(fx->transferUserFile(1), 1);
    Bytes expected(kFileSize, 31);
    std::fill(expected.begin(), expected.begin() + kBlockSize, 0);
    std::copy(file.begin(), file.end(), expected.begin());
    EXPECT_EQ(readBytes(userFile()), expected);
}

TEST_F(MidiLearn, FailedWriteLeavesTheOldFileAndTheBindings)
{
    Bytes file = unassignedFile();
    auto fx = create(file);
    fx->setLearnMode(1.0f);
    fx->setLearnTarget(1);
    EventBlock block;
    block.cc(10, 127);
    send(*fx, block);

    // A file-size limit below 275 bytes stands in for a full disk (it also
    // holds for root, who ignores permissions).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ ends the process by default; ignored, it lets the oversized write fail with an error
    // the plug-in can report.
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowering just the soft limit allows the saved value to be put back without privileges.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t result = fx->transferUserFile(1);
    // Switching off saves too, so this is a second failing write under the limit. Limit and signal
    // are restored before the checks, which keeps the test's own output unaffected.
    fx->setLearnMode(0.0f);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(readBytes(userFile()), file);
    // One entry in the folder means the failed writes left no partial file beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(fx->learnMapEntry(10), 33);

    EXPECT_EQ(fx->transferUserFile(1), 1); // once there is room again
    bind(file, 10, 33);
    EXPECT_EQ(readBytes(userFile()), file);
}

TEST_F(MidiLearn, NoUsableFolderMeansDefaultsAndFailedTransfers)
{
    writeBytes(root / "config", {1}); // a file where the folder should go
    auto fx = create();
    for (int c = 0; c < 128; ++c)
        ASSERT_EQ(fx->learnMapEntry(c), 31);
    EXPECT_EQ(fx->transferUserFile(0), 0);
    EXPECT_EQ(fx->transferUserFile(1), 0);
    EXPECT_EQ(fx->transferUserFile(2), 0);
    EXPECT_EQ(fx->transferUserFile(-1), 0);
}

TEST_F(MidiLearn, FolderFollowsXdgConfigHomeElseHome)
{
    struct Case {
        const char* xdg; // null: unset
        std::filesystem::path folder;
    };
    const Case cases[] = {
        {nullptr, root / "home" / ".config" / "Tessarel"},
        {"", root / "home" / ".config" / "Tessarel"},
        {"relative/config", root / "home" / ".config" / "Tessarel"},
        {"ABS", root / "elsewhere" / "deep" / "Tessarel"},
    };
    for (const Case& c : cases) {
        // Removing the folder made by the previous case proves that this case creates its own.
        std::filesystem::remove_all(root / "home");
        if (c.xdg == nullptr)
            unsetenv("XDG_CONFIG_HOME");
        else if (std::string(c.xdg) == "ABS")
            setenv("XDG_CONFIG_HOME", (root / "elsewhere" / "deep").c_str(), 1);
        else
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        auto fx = create(); // creates the folder with its parents
        EXPECT_TRUE(std::filesystem::is_directory(c.folder)) << c.folder;
        EXPECT_EQ(fx->transferUserFile(1), 1);
        EXPECT_EQ(readBytes(c.folder / "Tessarel.dat").size(), kFileSize) << c.folder;
    }
    EXPECT_FALSE(std::filesystem::exists("relative"));
}

TEST_F(MidiLearn, BindingsMadeDuringWritesStayInTheMap)
{
    auto fx = create();
    fx->setLearnMode(1.0f);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        for (int c = 0; c < 128; ++c) {
            // Arming and sending happen on the same thread, so each controller meets its own
            // target: controller 100 gets parameter 29, entry 61.
            fx->setLearnTarget(c % 71);
            EventBlock block;
            block.cc(c, 64);
            fx->processEvents(block.events());
        }
        done = true;
    });
    while (!done)
        fx->transferUserFile(1);
    audio.join();
    for (int c = 0; c < 128; ++c)
        ASSERT_EQ(fx->learnMapEntry(c), 32 + c % 71) << c;

    // Saves in the loop may have caught a half-filled map. This one runs after the join, so the
    // file must hold all 128 bindings.
    fx->setLearnMode(0.0f);
    const Bytes written = readBytes(userFile());
    ASSERT_EQ(written.size(), kFileSize);
    for (int c = 0; c < 128; ++c)
        ASSERT_EQ(written[kBlockSize + c], 32 + c % 71) << c;
}

} // namespace

namespace {

unsigned permissionsOf(const std::filesystem::path& file)
{
    // Follows links and drops the file-type bits. A failed stat gives 0, which matches none of the
    // modes expected below.
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0u;
}

TEST_F(MidiLearn, SomethingOtherThanAFileInItsPlaceIsNeitherReadNorWritten)
{
    // A host scanning plug-ins must not hang on a FIFO (an open for reading
    // would wait for a writer), and a save must not write into one.
    std::filesystem::create_directories(folder());
    ASSERT_EQ(::mkfifo(userFile().c_str(), 0600), 0);
    auto fx = create();
    for (int c = 0; c < 128; ++c)
        ASSERT_EQ(fx->learnMapEntry(c), 31) << c;
    EXPECT_EQ(fx->transferUserFile(0), 0);
    EXPECT_EQ(fx->transferUserFile(1), 0);
    EXPECT_TRUE(std::filesystem::is_fifo(userFile()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), std::filesystem::directory_iterator()), 1);
}

TEST_F(MidiLearn, SaveWritesThroughALinkAndKeepsThePermissionBits)
{
    // A dotfile kept in a repository and linked in (relative link, in
    // another folder): the save changes the linked file, the link stays.
    const std::filesystem::path dotfiles = root / "dotfiles";
    Bytes file = unassignedFile();
    writeBytes(dotfiles / "Tessarel.dat", file);
    // Set explicitly because the mode of a newly written file depends on the umask, and 0644
    // differs from the 0600 a new save gets.
    std::filesystem::permissions(dotfiles / "Tessarel.dat", std::filesystem::perms(0644));
    std::filesystem::create_directories(folder());
    std::filesystem::create_symlink("../../dotfiles/Tessarel.dat", userFile());

    auto fx = create();
    fx->setLearnMode(1.0f);
    fx->setLearnTarget(2);
    EventBlock block;
    block.cc(20, 64);
    send(*fx, block);
    fx->setLearnMode(0.0f);

    bind(file, 20, 32 + 2);
    EXPECT_TRUE(std::filesystem::is_symlink(userFile()));
    EXPECT_EQ(readBytes(dotfiles / "Tessarel.dat"), file);
    EXPECT_EQ(permissionsOf(dotfiles / "Tessarel.dat"), 0644u);
    // A temporary file left next to the link's target would show up here as a second entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dotfiles), std::filesystem::directory_iterator()), 1);
}

TEST_F(MidiLearn, ANewFileIsPrivateAndAReplacedOneKeepsItsBits)
{
    auto fx = create();
    ASSERT_EQ(fx->transferUserFile(1), 1);
    EXPECT_EQ(permissionsOf(userFile()), 0600u);
    // 0640 differs from the private default, so a save that recreated the file with 0600 would be
    // noticed.
    std::filesystem::permissions(userFile(), std::filesystem::perms(0640));
    ASSERT_EQ(fx->transferUserFile(1), 1);
    EXPECT_EQ(permissionsOf(userFile()), 0640u);
}

} // namespace
