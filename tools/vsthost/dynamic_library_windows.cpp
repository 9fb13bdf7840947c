/*
 * Loads plug-in libraries through the Windows API. openLibrary converts the UTF-8 path to the form
 * Windows expects, loads the module, and turns a failure into readable text. The handle travels as
 * void* so that callers need no Windows types.
 */
#include "tools/vsthost/dynamic_library.h"

#include <windows.h>

namespace tessarel::vsthost::os {

namespace {

// Paths arrive as the build machine wrote them (under Wine a Unix path,
// which lies on the current drive); Windows wants backslashes and UTF-16.
std::wstring windowsPath(const std::string& path)
{
    std::string backslashed = path;
    for (char& c : backslashed) {
        if (c == '/')
            c = '\\';
    }
    // A bare "plugin.dll" becomes ".\plugin.dll", because LoadLibraryW would otherwise search the
    // system's library folders for it.
    if (backslashed.find_first_of("\\:") == std::string::npos)
        backslashed = ".\\" + backslashed;
    // With an input length of -1 the count includes the terminating zero, which the resize below
    // removes again. Invalid UTF-8 gives 0 and so an empty result, which openLibrary reports as a
    // bad path.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, backslashed.c_str(), -1, nullptr, 0);
    if (length <= 1)
        return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, backslashed.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

std::string systemMessage(DWORD code)
{
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 && text != nullptr ? std::string(text, length) : std::string();
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text, so it is freed here once
    // copied. If nothing was allocated, text is still null, which LocalFree accepts.
    LocalFree(text);
    // System messages usually end in a line break, which would split the one-line error.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message + " (error " + std::to_string(code) + ")";
}

} // namespace

void* openLibrary(const std::string& path, std::string& why)
{
    const std::wstring wide = windowsPath(path);
    HMODULE library = wide.empty() ? nullptr : LoadLibraryW(wide.c_str());
    if (library == nullptr)
        why = wide.empty() ? "the path is not valid UTF-8" : systemMessage(GetLastError());
    return reinterpret_cast<void*>(library);
}

void* ownSymbol(void* library, const char* name)
{
    // GetProcAddress looks only at the module's own exports.
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closeLibrary(void* library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace tessarel::vsthost::os
