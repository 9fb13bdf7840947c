// The desktop's scale on Windows: the DPI of the host's window.
#include "guikit/desktop_scale.h"
#include "guikit/platform/win32_dpi.h"

namespace tessarel::gui {

std::optional<UiScale> desktopScale(void* parent)
{
    const unsigned dpi = win32::dpiOfWindow(static_cast<HWND>(parent));
    if (dpi == 0)
        return std::nullopt;
    return scaleFromDpi(static_cast<double>(dpi));
}

} // namespace tessarel::gui
