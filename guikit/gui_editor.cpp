#include "guikit/gui_editor.h"

#include "plugin/vst/audio_effect.h"

#if defined(_WIN32)
#include <windows.h>
#include <ole2.h>
#endif

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner)
{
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

bool AEffGUIEditor::getRect(ERect** outRect)
{
    if (outRect == nullptr)
        return false;
    *outRect = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parentWindow)
{
    if (frame != nullptr)
        close();
    AEffEditor::open(parentWindow);
    return true;
}

void AEffGUIEditor::close()
{
    delete frame;
    frame = nullptr;
    AEffEditor::close();
}

void AEffGUIEditor::idle()
{
    if (frame != nullptr)
        frame->idle();
}

bool AEffGUIEditor::onKeyDown(VstKeyCode& keyCode)
{
    return frame != nullptr && frame->handleKeyDown(keyCode);
}

bool AEffGUIEditor::onKeyUp(VstKeyCode& keyCode)
{
    return frame != nullptr && frame->handleKeyUp(keyCode);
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
