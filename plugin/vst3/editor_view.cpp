// The editor as a VST3 view: the same window as the other formats, embedded
// in the host's (X11 on Linux, Win32 on Windows), fixed in size at its
// scale. The host's content scale is a hint to the toolkit, which keeps the
// user's own choice first; a new scale while the window is open asks the
// host through the frame first.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "editor/tessarel_editor.h"
#include "plugin/vst3/editor_pump.h"
#include "plugin/vst3/editor_view.h"
#include "plugin/vst3/reference_count.h"

namespace tessarel::vst3 {

namespace {

#if defined(_WIN32)
constexpr const char* kNativePlatform = kPlatformTypeHWND;
#else
constexpr const char* kNativePlatform = kPlatformTypeX11EmbedWindowID;
#endif

// Debug builds (and the sanitizer builds) stop at a view call off the thread
// that made the view: the host's user-interface thread.
#if !defined(NDEBUG) || defined(TESSAREL_THREAD_CHECKS)
void checkViewThread(std::thread::id owner, const char* where)
{
    if (std::this_thread::get_id() != owner) {
        std::fprintf(stderr, "Tessarel: view %s called outside the host's user-interface thread\n", where);
        std::abort();
    }
}
#else
void checkViewThread(std::thread::id, const char*) {}
#endif

// The editors a view shows now (user-interface thread): one window per
// editor, so a second view of the same editor is refused.
std::vector<const TessarelEditor*> editorsInView;

class EditorView final : public IPlugView, public IPlugViewContentScaleSupport, private PumpTarget {
public:
    EditorView(FUnknown* owner, TessarelEditor& editor, ViewIdleHook* hook)
        : owner_(owner), hook_(hook), editor_(editor), resizer_(*this)
    {
        if (owner_ != nullptr)
            owner_->addRef();
        editorsInView.push_back(&editor_);
        editor_.setWindowResizer(&resizer_);
    }

    // --- FUnknown
    tresult queryInterface(const TUID& requested, void** object) override
    {
        if (object == nullptr)
            return kInvalidArgument;
        if (requested == FUnknown::kIid || requested == IPlugView::kIid) {
            *object = static_cast<IPlugView*>(this);
        } else if (requested == IPlugViewContentScaleSupport::kIid) {
            *object = static_cast<IPlugViewContentScaleSupport*>(this);
        } else {
            *object = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    uint32_t addRef() override { return refs_.add(); }
    uint32_t release() override
    {
        return refs_.release([this] { delete this; });
    }

    // --- IPlugView
    tresult isPlatformTypeSupported(const char* type) override
    {
        checkViewThread(uiThread_, "isPlatformTypeSupported");
        return type != nullptr && std::strcmp(type, kNativePlatform) == 0 ? kResultTrue : kResultFalse;
    }

    tresult attached(void* parent, const char* type) override
    {
        checkViewThread(uiThread_, "attached");
        if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue)
            return kInvalidArgument;
        // Attached already, or still closing after a removal from inside
        // the pump.
        if (attached_ || closeAfterPump_)
            return kResultFalse;
        if (!editor_.open(parent))
            return kResultFalse;
        attached_ = true;
        pump_ = startEditorPump(frame_, editor_.getFrame()->getSystemWindow(), editor_.eventDescriptor(), *this);
        return kResultOk;
    }

    tresult removed() override
    {
        checkViewThread(uiThread_, "removed");
        if (!attached_)
            return kResultFalse;
        pump_.reset();
        attached_ = false;
        // The editor's idle may be what led the host here: the window goes
        // once the idle has returned.
        if (pumpDepth_ > 0)
            closeAfterPump_ = true;
        else
            editor_.close();
        return kResultOk;
    }

    // The window takes its own wheel and key input.
    tresult onWheel(float) override { return kResultFalse; }
    tresult onKeyDown(char16, int16_t, int16_t) override { return kResultFalse; }
    tresult onKeyUp(char16, int16_t, int16_t) override { return kResultFalse; }

    tresult getSize(ViewRect* size) override
    {
        checkViewThread(uiThread_, "getSize");
        if (size == nullptr)
            return kInvalidArgument;
        *size = currentSize();
        return kResultOk;
    }

    tresult onSize(ViewRect* newSize) override
    {
        checkViewThread(uiThread_, "onSize");
        if (newSize == nullptr)
            return kInvalidArgument;
        const ViewRect size = currentSize();
        return newSize->getWidth() == size.getWidth() && newSize->getHeight() == size.getHeight() ? kResultTrue
                                                                                                   : kResultFalse;
    }

    tresult onFocus(TBool) override { return kResultOk; }

    tresult setFrame(IPlugFrame* frame) override
    {
        checkViewThread(uiThread_, "setFrame");
        // Not referenced: the frame outlives the view's attachment.
        frame_ = frame;
        return kResultOk;
    }

    tresult canResize() override { return kResultFalse; }

    tresult checkSizeConstraint(ViewRect* rect) override
    {
        checkViewThread(uiThread_, "checkSizeConstraint");
        if (rect == nullptr)
            return kInvalidArgument;
        const ViewRect size = currentSize();
        rect->right = rect->left + size.getWidth();
        rect->bottom = rect->top + size.getHeight();
        return kResultTrue;
    }

    // --- IPlugViewContentScaleSupport
    tresult setContentScaleFactor(float factor) override
    {
        checkViewThread(uiThread_, "setContentScaleFactor");
        if (!std::isfinite(factor) || !(factor > 0.0f))
            return kInvalidArgument;
        gui::UiScale nearest;
        gui::UiScale::nearest(factor, nearest);
        editor_.setHostScale(factor);
        // The user's own choice stands; otherwise the hint is in use unless
        // the host refused the window's new size.
        return editor_.getUserScale() || editor_.getUiScale() == nearest ? kResultTrue : kResultFalse;
    }

private:
    // Only release() deletes. The editor stays with its owner, closed.
    ~EditorView()
    {
        pump_.reset();
        editor_.close();
        editor_.setWindowResizer(nullptr);
        editorsInView.erase(std::find(editorsInView.begin(), editorsInView.end(), &editor_));
        if (owner_ != nullptr)
            owner_->release();
    }

    // --- PumpTarget: from the host's run loop or the window's timer
    void pump() override
    {
        checkViewThread(uiThread_, "pump");
        addRef(); // the host may release the view from inside
        ++pumpDepth_;
        if (attached_ && hook_ != nullptr)
            hook_->viewIdle();
        if (attached_)
            editor_.idle();
        --pumpDepth_;
        if (pumpDepth_ == 0 && closeAfterPump_) {
            closeAfterPump_ = false;
            editor_.close();
        }
        release();
    }

    ViewRect currentSize()
    {
        const CRect window = editor_.getWindowRect();
        return ViewRect{0, 0, static_cast<int32_t>(window.getWidth()), static_cast<int32_t>(window.getHeight())};
    }

    // The toolkit asks before the open window takes a new size.
    class FrameResizer final : public TessarelEditor::WindowResizer {
    public:
        explicit FrameResizer(EditorView& view) : view_(view) {}
        bool resizeWindow(int32_t width, int32_t height) override
        {
            if (view_.frame_ == nullptr || width <= 0 || height <= 0)
                return false;
            ViewRect size{0, 0, width, height};
            return view_.frame_->resizeView(&view_, &size) == kResultTrue;
        }

    private:
        EditorView& view_;
    };

    ReferenceCount refs_;
    const std::thread::id uiThread_ = std::this_thread::get_id();
    FUnknown* owner_;
    ViewIdleHook* hook_;
    TessarelEditor& editor_;
    FrameResizer resizer_;
    IPlugFrame* frame_ = nullptr;
    std::unique_ptr<EditorPump> pump_;
    bool attached_ = false;
    int pumpDepth_ = 0;
    bool closeAfterPump_ = false;
};

} // namespace

IPlugView* createEditorView(FUnknown* owner, TessarelEditor& editor, ViewIdleHook* hook)
{
    if (std::find(editorsInView.begin(), editorsInView.end(), &editor) != editorsInView.end())
        return nullptr;
    return new EditorView(owner, editor, hook);
}

} // namespace tessarel::vst3
