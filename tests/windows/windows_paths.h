#pragma once
// Paths as Windows wants them: the build hands its paths over as the build
// machine wrote them (under Wine a Unix path, which lies on the current
// drive), Windows takes backslashes and UTF-16.
#include <windows.h>

#include <string>

#include "tests/support/test_host.h"

namespace tessarel::testing {

inline std::wstring windowsPath(const std::string& path)
{
    std::string backslashed = path;
    for (char& c : backslashed) {
        if (c == '/')
            c = '\\';
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, backslashed.c_str(), -1, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring wide(static_cast<std::size_t>(length - 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, backslashed.c_str(), -1, wide.data(), length);
    return wide;
}

inline std::wstring pluginPathW()
{
    return windowsPath(TestHost::defaultPluginPath());
}

} // namespace tessarel::testing
