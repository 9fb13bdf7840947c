// The desktop's scale on X11: Xft.dpi from the screen's resource database,
// else GDK_SCALE.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <string>

#include "guikit/desktop_scale.h"

namespace tessarel::gui {
namespace {

// The Xft.dpi resource of the default screen's database, or "" when there
// is none (no display, no RESOURCE_MANAGER property, no such entry).
std::string xftDpiResource()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    std::string value;
    // The RESOURCE_MANAGER property of the root window, read by Xlib when
    // the connection opens.
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue entry{};
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &entry) && entry.addr != nullptr)
                value = entry.addr; // a NUL-terminated string
            XrmDestroyDatabase(database);
        }
    }
    XCloseDisplay(display);
    return value;
}

} // namespace

std::optional<UiScale> desktopScale(void*)
{
    const std::string dpi = xftDpiResource();
    if (!dpi.empty()) {
        if (std::optional<UiScale> scale = scaleFromDpi(dpi.c_str()))
            return scale;
    }
    return scaleFromGdkScale(std::getenv("GDK_SCALE"));
}

} // namespace tessarel::gui
