#include "guikit/platform/platform_window.h"

namespace tessarel::gui {

std::unique_ptr<PlatformWindow> createPlatformWindow(void* parent, const PixelSurface& backBuffer,
                                                     EventSink& sink)
{
    // No parent: a window without a screen (tests, screenshots). With a
    // parent, either a real child window or none at all.
    if (parent == nullptr)
        return createOffscreenWindow();
#if defined(_WIN32)
    return createWin32Window(parent, backBuffer, sink);
#else
    return createX11Window(reinterpret_cast<uintptr_t>(parent), backBuffer, sink);
#endif
}

} // namespace tessarel::gui
