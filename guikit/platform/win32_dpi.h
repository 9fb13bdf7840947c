#pragma once
// Per-monitor DPI on Windows, from functions that only newer Windows has
// (user32 of Windows 10 1607, shcore of Windows 8.1): looked up at run
// time, so that the library still loads where they are missing.
#include <windows.h>

namespace tessarel::gui::win32 {

// The DPI of `window` as its own DPI awareness sees it (a window Windows
// stretches answers 96), else of its monitor, else the system's; 0 when
// nothing answers.
unsigned dpiOfWindow(HWND window);

// While one exists, windows the thread creates are per-monitor DPI aware
// (Windows does not stretch them); the thread's earlier awareness comes
// back at its end. Does nothing where Windows cannot do it.
class PerMonitorAwareScope {
public:
    PerMonitorAwareScope();
    ~PerMonitorAwareScope();
    PerMonitorAwareScope(const PerMonitorAwareScope&) = delete;
    PerMonitorAwareScope& operator=(const PerMonitorAwareScope&) = delete;

private:
    HANDLE previous = nullptr;
};

} // namespace tessarel::gui::win32
