#pragma once
// The Win32 clipboard as plain text (CF_UNICODETEXT), for one window.
// Texts are ASCII in and out: other characters read as '?'.
#include <windows.h>

#include <string>

#include "guikit/platform/platform_window.h"

namespace tessarel::gui {

bool setWin32ClipboardText(HWND owner, const std::string& text);
ClipboardAnswer readWin32ClipboardText(HWND owner, std::string& text);

} // namespace tessarel::gui
