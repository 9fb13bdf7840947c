#pragma once
// The scale the desktop asks for (before any host hint or user choice).
#include <optional>

#include "guikit/ui_scale.h"

namespace tessarel::gui {

// From the windowing system, or none when it says nothing usable.
//  - X11: Xft.dpi of the screen's resource database (the RESOURCE_MANAGER
//    property of the root window, as xrdb sets it) divided by 96; without
//    one, the integer GDK_SCALE of the environment.
//  - Windows: the DPI of `parent` (the host's window: its monitor's DPI as
//    the host's own DPI awareness sees it, so that a host Windows stretches
//    gets 1) divided by 96; without a parent, the system DPI.
// GUI thread; it opens a display connection of its own on X11.
std::optional<UiScale> desktopScale(void* parent);

// The parsing, shared by the platforms and tested on its own. A value that
// is not a plain positive number gives none.
std::optional<UiScale> scaleFromDpi(const char* text);
std::optional<UiScale> scaleFromGdkScale(const char* text);
std::optional<UiScale> scaleFromDpi(double dpi);

} // namespace tessarel::gui
