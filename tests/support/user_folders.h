#pragma once
// Points this process's per-user folders (HOME and XDG_CONFIG_HOME) at
// folders of a test's own, so that no test reads or writes the user's files.
// On Windows the per-user folder is the application-data folder (a throwaway
// Wine prefix in CI): nothing to set there.
#include <cstdlib>
#include <filesystem>

namespace tessarel::testing {

inline void setUserFolders(const std::filesystem::path& home, const std::filesystem::path& config)
{
#if !defined(_WIN32)
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
#else
    (void)home;
    (void)config;
#endif
}

} // namespace tessarel::testing
