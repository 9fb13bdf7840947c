#pragma once
// A host's top-level window for the Windows tests: a visible popup without a
// frame (under Xvfb there is no window manager, and the client area is the
// window), of its own window class with the given window procedure.
#include <windows.h>

namespace tessarel::testing {

inline HWND makeHostWindow(const wchar_t* className, WNDPROC procedure, int x, int y, int width, int height)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass); // fails harmlessly when already registered
    return CreateWindowExW(0, className, L"Tessarel", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
}

} // namespace tessarel::testing
