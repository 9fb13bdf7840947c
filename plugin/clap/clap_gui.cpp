// The gui extension: the editor embedded in the host's window (X11 on
// Linux, Win32 on Windows), fixed in size. Its window's input and redrawing
// run from the host's timer, or from the host watching the X connection.
#include <cstring>
#include <memory>

#include "editor/tessarel_editor.h"
#include "plugin/clap/clap_tessarel.h"

namespace tessarel::clap {

namespace {

#if defined(_WIN32)
constexpr const char* kNativeApi = clap::kWindowApiWin32;
#else
constexpr const char* kNativeApi = clap::kWindowApiX11;
#endif

// 20 ms gives the editor about 50 idle calls a second.
constexpr uint32_t kIdlePeriodMs = 20;

void* parentHandleOf(const clap::Window& window)
{
#if defined(_WIN32)
    return window.win32;
#else
    // An X11 window is an integer id, not an address; it goes through uintptr_t only to fit the
    // void* that the editor's open takes.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window.x11));
#endif
}

// Where the toolkit resizes its open window (a new scale), the host is asked
// first (gui.request_resize); only its yes lets the window change.
class HostWindowResizer final : public TessarelEditor::WindowResizer {
public:
    HostWindowResizer(const clap::Host* host, const clap::HostGui* gui) : host_(host), gui_(gui) {}
    bool resizeWindow(int32_t width, int32_t height) override
    {
        // The sizes are tested before the casts because a negative one would turn huge: -1 would
        // ask the host for 4294967295 pixels. A host without the gui table counts as a refusal.
        return gui_ != nullptr && gui_->requestResize != nullptr && width > 0 && height > 0 &&
               gui_->requestResize(host_, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    }

private:
    const clap::Host* host_;
    const clap::HostGui* gui_;
};

} // namespace

bool ClapTessarel::guiApiSupported(const char* api, bool isFloating) const
{
    checkMainThread("gui.is_api_supported");
    return api != nullptr && !isFloating && std::strcmp(api, kNativeApi) == 0;
}

// A window nothing calls back for would be drawn once and never react: the
// host must offer timers, or (X11) watch the window's display connection.
// Only create asks: a host's plug-in scanner asks is_api_supported from an
// instance whose host offers nothing at all (Qtractor's does), and must
// still learn that there is an editor.
bool ClapTessarel::guiCanBePumped() const
{
#if defined(_WIN32)
    return hostTimers_ != nullptr;
#else
    return hostTimers_ != nullptr || hostFds_ != nullptr;
#endif
}

void ClapTessarel::guiResizeHints(clap::GuiResizeHints& hints)
{
    checkMainThread("gui.get_resize_hints");
    hints = {}; // a fixed size: neither way, no aspect ratio to keep
}

bool ClapTessarel::guiCreate(const char* api, bool isFloating)
{
    checkMainThread("gui.create");
    if (!guiApiSupported(api, isFloating) || !guiCanBePumped() || guiCreated_)
        return false;
    if (editor_ == nullptr) {
        editor_ = std::make_unique<TessarelEditor>(*this);
        auto resizer = std::make_shared<HostWindowResizer>(host_, hostGui_);
        editor_->setWindowResizer(resizer.get());
        resizer_ = resizer;
        mirror_.store(editor_.get(), std::memory_order_release);
    }
    editor_->setHostScale(guiScale_);
    guiCreated_ = true;
    return true;
}

void ClapTessarel::guiDestroy()
{
    checkMainThread("gui.destroy");
    if (!guiCreated_)
        return;
    // The pump stops before the window closes, so the host no longer watches a descriptor that
    // belongs to a closing window.
    stopGuiPump();
    windowOpen_.store(false, std::memory_order_release);
    editor_->close();
    guiCreated_ = false;
}

bool ClapTessarel::guiSetScale(double scale)
{
    checkMainThread("gui.set_scale");
    if (!(scale > 0.0) || !(scale <= 16.0))
        return false;
    guiScale_ = scale;
    if (editor_ != nullptr)
        editor_->setHostScale(scale);
    return true;
}

bool ClapTessarel::guiGetSize(uint32_t& width, uint32_t& height) const
{
    checkMainThread("gui.get_size");
    if (!guiCreated_)
        return false;
    const CRect window = editor_->getWindowRect();
    width = static_cast<uint32_t>(window.width());
    height = static_cast<uint32_t>(window.height());
    return true;
}

bool ClapTessarel::guiSetSize(uint32_t width, uint32_t height) const
{
    checkMainThread("gui.set_size");
    uint32_t w = 0, h = 0;
    // The size is fixed, so the only request that succeeds is the one for the current size.
    return guiGetSize(w, h) && w == width && h == height;
}

bool ClapTessarel::guiSetParent(const clap::Window& window)
{
    checkMainThread("gui.set_parent");
    if (!guiCreated_ || window.api == nullptr || std::strcmp(window.api, kNativeApi) != 0)
        return false;
    void* parent = parentHandleOf(window);
    if (parent == nullptr)
        return false;
    stopGuiPump();
    windowOpen_.store(false, std::memory_order_release);
    if (!editor_->open(parent))
        return false;
    windowOpen_.store(true, std::memory_order_release);
    if (!startGuiPump()) {
        windowOpen_.store(false, std::memory_order_release);
        editor_->close();
        return false;
    }
    return true;
}

bool ClapTessarel::guiShow()
{
    checkMainThread("gui.show");
    // Opens nothing itself: the window appears in guiSetParent, so show succeeds only after that
    // call has worked.
    return guiCreated_ && editor_->isOpen();
}

bool ClapTessarel::guiHide()
{
    checkMainThread("gui.hide");
    return guiCreated_;
}

void ClapTessarel::onTimer(clap::Id timerId)
{
    checkMainThread("timer_support.on_timer");
    // A non-null editor_ is not enough, because the editor object outlives its window; isOpen
    // tells whether there is anything to update.
    if (timerId == timerId_ && editor_ != nullptr && editor_->isOpen())
        editor_->idle();
}

void ClapTessarel::onFd(int fd, uint32_t flags)
{
    checkMainThread("posix_fd_support.on_fd");
    if (fd == watchedFd_ && editor_ != nullptr && editor_->isOpen())
        editor_->idle();
}

bool ClapTessarel::startGuiPump()
{
    if (hostTimers_ != nullptr) {
        clap::Id id = clap::kInvalidId;
        if (hostTimers_->registerTimer(host_, kIdlePeriodMs, &id)) {
            timerId_ = id;
            return true;
        }
    }
#if !defined(_WIN32)
    // Without timers: the host watches the window's X connection, and
    // parameter changes ask for a main-thread call to redraw.
    if (hostFds_ != nullptr) {
        const int fd = editor_->eventDescriptor();
        if (fd >= 0 && hostFds_->registerFd(host_, fd, clap::kPosixFdRead | clap::kPosixFdError)) {
            watchedFd_ = fd;
            return true;
        }
    }
#endif
    return false;
}

// Works whether or not a pump is running. Both ids go back to their "none" values, so a second
// call does nothing.
void ClapTessarel::stopGuiPump()
{
    if (timerId_ != clap::kInvalidId && hostTimers_ != nullptr)
        hostTimers_->unregisterTimer(host_, timerId_);
    timerId_ = clap::kInvalidId;
    if (watchedFd_ >= 0 && hostFds_ != nullptr)
        hostFds_->unregisterFd(host_, watchedFd_);
    watchedFd_ = -1;
}

} // namespace tessarel::clap
