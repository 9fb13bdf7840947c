/*
 * Finds a window's DPI by trying one source after another, and changes a thread's DPI awareness
 * for the length of a scope. A failed lookup or call yields 0 or null, which sends dpiOfWindow on
 * from the window to its monitor and then to the system. The scope stores the awareness it
 * replaced and its destructor sets it again, so a scope has to end on the thread that began it.
 */
#include "guikit/platform/win32_dpi.h"

namespace tessarel::gui::win32 {
namespace {

// DPI_AWARENESS_CONTEXT values (handles with fixed negative values).
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
const HANDLE kPerMonitorAware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
constexpr int kEffectiveDpi = 0; // MDT_EFFECTIVE_DPI

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using SetThreadDpiAwarenessContextFunction = HANDLE(WINAPI*)(HANDLE);
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

template <typename Function>
Function user32Function(const char* name)
{
    // GetModuleHandleW adds no reference to the library, so there is nothing to free here.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                             : nullptr;
}

unsigned monitorDpi(HWND window)
{
    // shcore stays loaded once loaded: it is a system library, and the
    // lookup happens only when a window opens.
    static HMODULE shcore = LoadLibraryW(L"shcore.dll");
    if (shcore == nullptr)
        return 0;
    auto getDpiForMonitor = reinterpret_cast<GetDpiForMonitorFunction>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    if (getDpiForMonitor == nullptr)
        return 0;
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    UINT x = 0, y = 0;
    if (monitor == nullptr || FAILED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)))
        return 0;
    // The effective DPI is the same on both axes, so x speaks for both.
    return x;
}

unsigned systemDpi()
{
    HDC screen = GetDC(nullptr);
    if (screen == nullptr)
        return 0;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned>(dpi) : 0u;
}

} // namespace

unsigned dpiOfWindow(HWND window)
{
    // A null or dead handle skips both window lookups and gets the system's DPI.
    if (window != nullptr && IsWindow(window)) {
        if (auto getDpiForWindow = user32Function<GetDpiForWindowFunction>("GetDpiForWindow")) {
            if (const UINT dpi = getDpiForWindow(window))
                return dpi;
        }
        if (const unsigned dpi = monitorDpi(window))
            return dpi;
    }
    return systemDpi();
}

PerMonitorAwareScope::PerMonitorAwareScope()
{
    if (auto set = user32Function<SetThreadDpiAwarenessContextFunction>("SetThreadDpiAwarenessContext")) {
        previous = set(kPerMonitorAwareV2);
        // Null means the call was refused: the function is older than the V2 context, so the first
        // version is tried next.
        if (previous == nullptr)
            previous = set(kPerMonitorAware);
    }
}

PerMonitorAwareScope::~PerMonitorAwareScope()
{
    // Still null when nothing was changed, so there is nothing to put back.
    if (previous == nullptr)
        return;
    if (auto set = user32Function<SetThreadDpiAwarenessContextFunction>("SetThreadDpiAwarenessContext"))
        set(previous);
}

} // namespace tessarel::gui::win32
