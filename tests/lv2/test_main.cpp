// Every test process gets its own per-user folder (HOME and
// XDG_CONFIG_HOME), so that tests never see or write the user's files.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/user_folders.h"

namespace {

class PrivateHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessarel-lv2-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        folder = made;
        tessarel::testing::setUserFolders(folder, folder + "/config");
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

private:
    std::string folder;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PrivateHome);
    return RUN_ALL_TESTS();
}
