// Where the per-user controller file lives on Windows: "Tessarel\Tessarel.dat"
// in the roaming application-data folder, reached by wide-character names.
// The tests replace the file of the user running them: they are meant for
// a throwaway Wine prefix (scripts/ci.d/60-windows.sh makes one).
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "plugin/tessarel.h"
#include "tests/support/quiet_host.h"
#include "tests/support/test_host.h"

namespace {

using Bytes = std::vector<unsigned char>;
using tessarel::testing::TestHost;

// The file holds this block of 147 bytes and then one byte for each of the 128 controllers: 147 +
// 128 = 275. The entry of controller c is at kPreserved + c, so controller 21 is byte 168.
constexpr std::size_t kPreserved = 147;
constexpr std::size_t kFileSize = 275;

using tessarel::testing::quietHost;

// Asks Windows anew on each call, which the non-ASCII test relies on when it changes the folder
// between two calls. An empty result means the lookup failed.
std::wstring appData()
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return path;
}

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all its bits set, so the directory bit alone would make a
    // missing path look like a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A file that cannot be opened gives an empty vector, so callers check the size before they index.
Bytes readAll(const std::wstring& path)
{
    Bytes bytes;
    if (std::FILE* in = _wfopen(path.c_str(), L"rb")) {
        // An int, not a char, keeps the byte 0xFF apart from EOF; one test stores 255 as the very
        // first byte.
        int c;
        while ((c = std::fgetc(in)) != EOF)
            bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(in);
    }
    return bytes;
}

// Must return void for the ASSERT macros, and a failed one leaves only this helper, not the test
// that called it. The folder has to exist already.
void writeAll(const std::wstring& path, const Bytes& bytes)
{
    std::FILE* out = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    std::fclose(out);
}

// A control change as a host delivers it.
struct ControlChange {
    // The block points at the event in the same object, so use the struct in place: the block of a
    // copy would still point at the original's event.
    VstMidiEvent event{};
    VstEvents block{};
    ControlChange(int channel, int controller, int value)
    {
        event.type = kVstMidiType;
        event.byteSize = sizeof event;
        // The low four bits carry the channel, so channel 9 gives the status byte 0xB9.
        event.midiData[0] = static_cast<char>(0xB0 | (channel & 15));
        event.midiData[1] = static_cast<char>(controller);
        event.midiData[2] = static_cast<char>(value);
        block.numEvents = 1;
        block.events[0] = reinterpret_cast<VstEvent*>(&event);
    }
    VstEvents* events() { return &block; }
};

class UserFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = appData();
        // Stops before the paths are built: with an empty root they would point at the top of the
        // current drive.
        ASSERT_FALSE(root.empty());
        folder = root + L"\\Tessarel";
        file = folder + L"\\Tessarel.dat";
        removeAll();
    }
    void TearDown() override { removeAll(); }
    void removeAll()
    {
        // The file goes first because RemoveDirectoryW takes only an empty folder. Results are
        // ignored, since having nothing to remove is the normal case.
        DeleteFileW(file.c_str());
        RemoveDirectoryW(folder.c_str());
    }
    // Learn mode on and off again: writes the file.
    static void switchLearnModeOnAndOff(tessarel::vst2::Tessarel& effect)
    {
        effect.setLearnMode(1.0f);
        effect.setLearnMode(0.0f);
    }

    std::wstring root, folder, file;
};

TEST_F(UserFile, MissingFileCreatesTheFolderThenLearnOffWritesTheFile)
{
    auto effect = std::make_unique<tessarel::vst2::Tessarel>(quietHost);
    // SetUp removed the folder, so only the constructor can have made it.
    EXPECT_TRUE(isFolder(folder));
    EXPECT_FALSE(exists(file));
    // 31 is the entry of a controller bound to nothing; a bound one holds 32 plus the parameter's
    // index.
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ(effect->learnMapEntry(c), 31);

    switchLearnModeOnAndOff(*effect);
    const Bytes bytes = readAll(file);
    // Fatal, because the loops below index up to kFileSize. With no earlier file to take the block
    // from, it is written as zeros.
    ASSERT_EQ(bytes.size(), kFileSize);
    for (std::size_t i = 0; i < kPreserved; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    for (std::size_t i = kPreserved; i < kFileSize; ++i)
        ASSERT_EQ(bytes[i], 31) << i;
}

TEST_F(UserFile, BindingsFromTheFileDriveParametersThroughTheDll)
{
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    Bytes bytes(kFileSize, 31);
    // Values wrap at 256: byte 36 is 253 and byte 37 is 4.
    for (std::size_t i = 0; i < kPreserved; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    bytes[kPreserved + 21] = 32 + 2; // controller 21: Swing
    writeAll(file, bytes);

    // The file must be written before this, as nothing later tells the plug-in to read it.
    TestHost host;
    ASSERT_TRUE(host.loaded());
    host.resume();
    // The file names no channel, so a message on channel 9 counts too; 127, the highest value,
    // becomes 1.0.
    ControlChange change(9, 21, 127);
    EXPECT_EQ(host.dispatch(effProcessEvents, 0, 0, change.events()), 1);
    EXPECT_EQ(host.getParameter(2), 1.0f);
    // Controller 22 still holds 31. Were it taken as bound to the same parameter, its value 0
    // would pull that down from 1.0.
    ControlChange unbound(0, 22, 0);
    host.dispatch(effProcessEvents, 0, 0, unbound.events());
    EXPECT_EQ(host.getParameter(2), 1.0f);
}

TEST_F(UserFile, RewritingKeepsThePreservedBlockAndNewBindings)
{
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // 200 - 147 leaves controllers 0 to 52, so 99 and 100, checked below, lie past the end of this
    // file and start from the default.
    Bytes bytes(200, 31); // short: the block and the first 53 entries
    for (std::size_t i = 0; i < kPreserved; ++i)
        bytes[i] = static_cast<unsigned char>(255 - i);
    writeAll(file, bytes);

    auto effect = std::make_unique<tessarel::vst2::Tessarel>(quietHost);
    effect->setLearnMode(1.0f);
    // The next control change that arrives in learn mode is bound to this parameter, so controller
    // 100 ends up as 32 + 4 = 36.
    effect->setLearnTarget(4);
    ControlChange change(0, 100, 64);
    effect->processEvents(change.events());
    effect->setLearnMode(0.0f);

    const Bytes written = readAll(file);
    ASSERT_EQ(written.size(), kFileSize);
    for (std::size_t i = 0; i < kPreserved; ++i)
        ASSERT_EQ(written[i], 255 - i) << i;
    EXPECT_EQ(written[kPreserved + 100], 32 + 4);
    EXPECT_EQ(written[kPreserved + 99], 31);
    // No temporary file is left beside it.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    int files = 0;
    do {
        // The search also returns "." and "..", which carry the directory attribute and are left
        // out of the count.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            ++files;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(files, 1);
}

// The application-data folder of a user whose name is not ASCII. Wine
// reads the folder from the user's shell-folder registry value, so the test
// points that value elsewhere for its duration; on Windows it is skipped
// rather than touching a real user's settings.
TEST(UserFileNonAscii, WideCharacterFolderNames)
{
    // Wine's ntdll exports this function and Windows' own does not. The skip returns before the
    // registry is touched.
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr)
        GTEST_SKIP() << "only under Wine";
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    HKEY shellFolders = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &shellFolders),
              ERROR_SUCCESS);
    wchar_t saved[1024] = {};
    // The size is in bytes, not characters. The type is kept as well, so that the value goes back
    // as the kind it was.
    DWORD savedSize = sizeof saved, savedType = 0;
    const bool hadValue = RegQueryValueExW(shellFolders, L"AppData", nullptr, &savedType,
                                           reinterpret_cast<BYTE*>(saved), &savedSize) == ERROR_SUCCESS;

    const std::wstring original = appData();
    // Mixes accented Latin, Japanese and Cyrillic letters, which no one legacy ANSI code page
    // covers, so a path converted to narrow characters would not survive. It lies under the
    // original folder, which must therefore be asked for before the value changes.
    const std::wstring moved = original + L"\\J\u00FCrgen \u00C5ngstr\u00F6m \u97F3\u697D \u0416";
    ASSERT_TRUE(CreateDirectoryW(moved.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    // The byte count includes the terminating null. From here until the value is restored use no
    // ASSERT: it would return early and leave the user's setting changed.
    RegSetValueExW(shellFolders, L"AppData", 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(moved.c_str()),
                   static_cast<DWORD>((moved.size() + 1) * sizeof(wchar_t)));

    const std::wstring answered = appData();
    if (answered == moved) {
        auto effect = std::make_unique<tessarel::vst2::Tessarel>(quietHost);
        effect->setLearnMode(1.0f);
        effect->setLearnMode(0.0f);
        effect.reset();
        EXPECT_EQ(readAll(moved + L"\\Tessarel\\Tessarel.dat").size(), kFileSize);
    }

    if (hadValue)
        RegSetValueExW(shellFolders, L"AppData", 0, savedType, reinterpret_cast<const BYTE*>(saved), savedSize);
    else
        RegDeleteValueW(shellFolders, L"AppData");
    RegCloseKey(shellFolders);
    // From the inside out, as each folder must be empty before it can go.
    DeleteFileW((moved + L"\\Tessarel\\Tessarel.dat").c_str());
    RemoveDirectoryW((moved + L"\\Tessarel").c_str());
    RemoveDirectoryW(moved.c_str());
    // Comes last because GTEST_SKIP returns from the test, and the cleanup above has to run either
    // way.
    if (answered != moved)
        GTEST_SKIP() << "this Wine does not read the moved folder";
}

} // namespace
