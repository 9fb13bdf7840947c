#include "guikit/gui_editor.h"

#include "plugin/vst/audio_effect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* owner) : AEffEditor(owner) {}

AEffGUIEditor::~AEffGUIEditor()
{
    delete frame;
    frame = nullptr;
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
