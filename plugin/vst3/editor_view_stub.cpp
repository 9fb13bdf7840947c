// No editor view in this build: hosts then show their own parameter lists.
#include "plugin/vst3/editor_view.h"

namespace tessarel::vst3 {

IPlugView* createEditorView(FUnknown*, TessarelEditor&)
{
    return nullptr;
}

} // namespace tessarel::vst3
