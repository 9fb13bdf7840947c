// Every CLAP test program runs with a home and configuration folder of its
// own, made before main() and removed at exit, so that the per-user
// controller file of the machine is never read or written.
#include <cstdlib>
#include <filesystem>
#include <string>

#if !defined(_WIN32)
namespace {

struct PrivateHome {
    std::string folder;

    PrivateHome()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tessarel-clap.XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
    }
    ~PrivateHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const PrivateHome privateHome;

} // namespace
#endif
