// Finding the plug-in that belongs to tessarel-render where the system has
// no /proc (a container or chroot): through the name it was started by and
// PATH, in the layouts of the build folder and the release archive.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tools/render/app.h"
#include "tools/render/program_folder.h"
#include "tools/render/render_error.h"

namespace tessarel::render {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoProc = "/nonexistent-proc/self/exe";

class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("tessarel-program-folder-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The release archive: bin/tessarel-render beside vst/Tessarel.so.
        touch(root / "archive/bin/tessarel-render", 0755);
        touch(root / "archive/vst/Tessarel.so", 0644);
        touch(root / "lonely/bin/tessarel-render", 0755);
        touch(root / "notexec/tessarel-render", 0644);
        root = fs::canonical(root);
    }
    void TearDown() override { fs::remove_all(root); }
    static void touch(const fs::path& path, mode_t mode)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path).put('x');
        chmod(path.c_str(), mode);
    }
    fs::path root;
};

TEST_F(ProgramFolder, WithoutProcTheNameItWasStartedByAndPathTell)
{
    const std::string bin = (root / "archive/bin").string();
    struct Case {
        std::string invokedAs;
        std::string path;
        std::string folder;
    };
    const Case cases[] = {
        {bin + "/tessarel-render", "", bin},                                        // started by its path
        {"tessarel-render", "/nonexistent:" + (root / "notexec").string() + ":" + bin, bin}, // found on PATH
        {"tessarel-render", "/nonexistent", ""},                                   // nowhere
        {"", bin, ""},                                                             // no name at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(programFolder(kNoProc, c.invokedAs, c.path.c_str()), c.folder) << c.invokedAs << " on " << c.path;
    EXPECT_EQ(programFolder(kNoProc, "tessarel-render", nullptr), "");
    // With the link readable, the link counts.
    EXPECT_EQ(programFolder("/proc/self/exe", "", nullptr), fs::canonical("/proc/self/exe").parent_path().string());
}

TEST_F(ProgramFolder, ThePluginIsFoundInTheArchiveLayoutAndTheFolderSearchedIsNamed)
{
    EXPECT_EQ(defaultPluginPath((root / "archive/bin/tessarel-render").string(), kNoProc),
              (root / "archive/bin/../vst/Tessarel.so").lexically_normal().string());
    try {
        defaultPluginPath((root / "lonely/bin/tessarel-render").string(), kNoProc);
        FAIL() << "no plug-in there";
    } catch (const RenderError& e) {
        EXPECT_NE(std::string(e.what()).find((root / "lonely/bin").string()), std::string::npos) << e.what();
    }
    try {
        defaultPluginPath("", kNoProc);
        FAIL() << "nothing to go by";
    } catch (const RenderError& e) {
        EXPECT_NE(std::string(e.what()).find("--plugin"), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace tessarel::render
