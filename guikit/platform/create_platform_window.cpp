#include "guikit/platform/platform_window.h"

namespace tessarel::gui {

std::unique_ptr<PlatformWindow> createPlatformWindow(void* parent, const PixelSurface& backBuffer,
                                                     EventSink& sink)
{
    std::unique_ptr<PlatformWindow> window;
    if (parent != nullptr) {
#if defined(_WIN32)
#if defined(TESSAREL_GUIKIT_WIN32)
        window = createWin32Window(parent, backBuffer, sink);
#endif
#else
        window = createX11Window(reinterpret_cast<uintptr_t>(parent), backBuffer, sink);
#endif
    }
    if (!window)
        window = createOffscreenWindow();
    return window;
}

} // namespace tessarel::gui
