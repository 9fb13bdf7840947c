#include "guikit/gui_editor.h"

#include "guikit/desktop_scale.h"
#include "plugin/vst/audio_effect.h"

#if defined(_WIN32)
#include <windows.h>
#include <ole2.h>
#endif

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner)
{
    if (owner != nullptr)
        windowResizer = &hostWindowResizer;
#if defined(_WIN32)
    // S_FALSE (already started on this thread) counts too: every successful
    // call needs its OleUninitialize. A thread already in another COM mode
    // answers RPC_E_CHANGED_MODE; then there is nothing to end.
    if (SUCCEEDED(OleInitialize(nullptr)))
        oleThread = GetCurrentThreadId();
#endif
}

AEffGUIEditor::~AEffGUIEditor()
{
    delete frame;
    frame = nullptr;
#if defined(_WIN32)
    // OleUninitialize ends the calling thread's use only: a host that deletes
    // the effect on another thread than it created it on must not end OLE
    // for a thread that did not start it here.
    if (oleThread != 0 && oleThread == GetCurrentThreadId())
        OleUninitialize();
#endif
}

CRect AEffGUIEditor::getWindowRect()
{
    const tessarel::gui::UiScale scale = getUiScale();
    if (frame == nullptr)
        answeredScale = scale;
    return scale.toDevice(rect);
}

bool AEffGUIEditor::getRect(ERect** outRect)
{
    if (outRect == nullptr)
        return false;
    const CRect window = getWindowRect();
    scaledRect = ERect{static_cast<int16_t>(window.top), static_cast<int16_t>(window.left),
                       static_cast<int16_t>(window.bottom), static_cast<int16_t>(window.right)};
    *outRect = &scaledRect;
    return true;
}

bool AEffGUIEditor::open(void* parentWindow)
{
    if (frame != nullptr)
        close();
    AEffEditor::open(parentWindow);
    // The desktop as the host's window sees it now (it may have moved to
    // another screen since the last question).
    if (parentWindow != nullptr) {
        desktop = tessarel::gui::desktopScale(parentWindow);
        desktopRead = true;
    }
    return true;
}

tessarel::gui::UiScale AEffGUIEditor::getUiScale() const
{
    if (userScale)
        return *userScale;
    if (hostScale)
        return *hostScale;
    if (!desktopRead) {
        desktop = tessarel::gui::desktopScale(nullptr);
        desktopRead = true;
    }
    return desktop.value_or(tessarel::gui::UiScale());
}

template <typename Change>
bool AEffGUIEditor::changeScale(Change change)
{
    const tessarel::gui::UiScale before = getUiScale();
    const std::optional<tessarel::gui::UiScale> userBefore = userScale, hostBefore = hostScale;
    change();
    const tessarel::gui::UiScale after = getUiScale();
    if (frame == nullptr || after == before)
        return true;
    // getRect answers the new size while the host is asked: hosts read it
    // during the request.
    const bool accepted = windowResizer != nullptr &&
                          windowResizer->resizeWindow(after.toDevice(rect.right - rect.left),
                                                      after.toDevice(rect.bottom - rect.top));
    if (!accepted) {
        userScale = userBefore;
        hostScale = hostBefore;
        return false;
    }
    frame->setScale(after);
    return true;
}

bool AEffGUIEditor::HostWindowResizer::resizeWindow(int32_t width, int32_t height)
{
    return effect != nullptr && effect->sizeWindow(width, height);
}

void AEffGUIEditor::setHostScale(double scale)
{
    changeScale([&] {
        tessarel::gui::UiScale nearest;
        if (tessarel::gui::UiScale::nearest(scale, nearest))
            hostScale = nearest;
        else
            hostScale.reset();
    });
}

bool AEffGUIEditor::setUserScale(std::optional<tessarel::gui::UiScale> scale)
{
    return changeScale([&] { userScale = scale; });
}

void AEffGUIEditor::close()
{
    delete frame;
    frame = nullptr;
    answeredScale.reset();
    AEffEditor::close();
}

void AEffGUIEditor::confirmWindowSize()
{
    if (frame == nullptr || !answeredScale || *answeredScale == frame->getScale())
        return;
    const tessarel::gui::UiScale opened = frame->getScale();
    const bool accepted = windowResizer != nullptr &&
                          windowResizer->resizeWindow(opened.toDevice(rect.right - rect.left),
                                                      opened.toDevice(rect.bottom - rect.top));
    if (!accepted) {
        // The host keeps the size it was told: so does the window, and the
        // desktop counts as that scale until the next open.
        desktop = *answeredScale;
        frame->setScale(*answeredScale);
    }
    answeredScale.reset();
}

void AEffGUIEditor::idle()
{
    if (frame != nullptr)
        frame->idle();
}

namespace {

// The toolkit's key values are the VST 2.4 ones: the fields carry over.
CKeyEvent toKeyEvent(const VstKeyCode& keyCode)
{
    CKeyEvent key;
    key.character = keyCode.character;
    key.virt = keyCode.virt;
    key.modifier = keyCode.modifier;
    return key;
}

} // namespace

bool AEffGUIEditor::handleKeyDown(CKeyEvent& key)
{
    return frame != nullptr && frame->handleKeyDown(key);
}

bool AEffGUIEditor::handleKeyUp(CKeyEvent& key)
{
    return frame != nullptr && frame->handleKeyUp(key);
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode)
{
    CKeyEvent key = toKeyEvent(keyCode);
    return handleKeyDown(key);
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode)
{
    CKeyEvent key = toKeyEvent(keyCode);
    return handleKeyUp(key);
}

bool AEffGUIEditor::setKnobMode(int32_t mode)
{
    knobMode = mode;
    return true;
}

void AEffGUIEditor::beginEdit(int32_t tag)
{
    const int32_t index = parameterIndexForTag(tag);
    if (effect != nullptr && index >= 0)
        effect->beginEdit(index);
}

void AEffGUIEditor::endEdit(int32_t tag)
{
    const int32_t index = parameterIndexForTag(tag);
    if (effect != nullptr && index >= 0)
        effect->endEdit(index);
}

void AEffGUIEditor::doIdleStuff()
{
    if (inIdleStuff)
        return;
    inIdleStuff = true;
    idle();
    inIdleStuff = false;
}
