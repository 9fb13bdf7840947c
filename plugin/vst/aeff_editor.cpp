/*
 * Default editor behaviour: construction registers the editor with its effect, and open stores the
 * parent window yet answers false unless overridden.
 */
#include "plugin/vst/aeff_editor.h"

#include "plugin/vst/audio_effect.h"

AEffEditor::AEffEditor(AudioEffect* owner) : effect(owner)
{
    if (effect != nullptr)
        effect->setEditor(this);
}

bool AEffEditor::getRect(ERect** rect)
{
    if (rect != nullptr)
        *rect = nullptr;
    return false;
}

bool AEffEditor::open(void* parentWindow)
{
    systemWindow = parentWindow;
    return false;
}

void AEffEditor::close()
{
    systemWindow = nullptr;
}
