// No window at all: tests and the screenshot tool read the back buffer and
// drive the frame through its event entry points.
#include "guikit/platform/platform_window.h"

namespace tessarel::gui {
namespace {
class OffscreenWindow final : public PlatformWindow {
public:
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
