#pragma once
// The seam between the component and its editor view (IPlugView).
//
// The component owns one TessarelEditor for its whole life (made on the
// first createView("editor")), so that parameter changes mirrored into the
// editor from any thread never meet a deleted editor. The view embeds that
// editor's window in the host's window and pumps it from the host's run
// loop (Linux) or message loop (Windows).
//
// createEditorView answers a new view holding one reference (the caller's),
// or null when this build can make none. The view keeps a reference on
// `owner` (the component) from creation to its own destruction, so the
// editor outlives it. `hook`, when given, runs at every tick of the open
// window's idle, before the editor's own. Every call on the user-interface
// thread.
#include "plugin/vst3/vst3_abi.h"

namespace tessarel {
class TessarelEditor;
}

namespace tessarel::vst3 {

// The owner's work at the window's idle (it outlives the view, as `owner`).
class ViewIdleHook {
public:
    virtual void viewIdle() = 0;

protected:
    ~ViewIdleHook() = default;
};

IPlugView* createEditorView(FUnknown* owner, TessarelEditor& editor, ViewIdleHook* hook = nullptr);

} // namespace tessarel::vst3
