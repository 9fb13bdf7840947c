// No window at all: tests and the screenshot tool read the back buffer and
// drive the frame through its event entry points.
#include <mutex>
#include <optional>

#include "guikit/platform/platform_window.h"

namespace tessarel::gui {
namespace {

// Offscreen windows share one clipboard in the process, as a desktop's
// windows share the system's.
std::mutex clipboardMutex;
std::optional<std::string> clipboard;

class OffscreenWindow final : public PlatformWindow {
public:
    bool setClipboardText(const std::string& text) override
    {
        const std::lock_guard<std::mutex> lock(clipboardMutex);
        clipboard = text;
        return true;
    }
    ClipboardAnswer readClipboardText(std::string& text) override
    {
        const std::lock_guard<std::mutex> lock(clipboardMutex);
        if (!clipboard)
            return ClipboardAnswer::Empty;
        text = *clipboard;
        return ClipboardAnswer::Text;
    }
    void present(const CRect&) override {}
    void pumpEvents() override {}
    void resize(const PixelSurface&) override {}
    uintptr_t nativeHandle() const override { return 0; }
    bool isOffscreen() const override { return true; }
};
} // namespace

std::unique_ptr<PlatformWindow> createOffscreenWindow()
{
    return std::make_unique<OffscreenWindow>();
}
} // namespace tessarel::gui
