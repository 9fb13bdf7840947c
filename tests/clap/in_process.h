#pragma once
// The plug-in linked into the test program, reached through its own
// clap_entry as a host reaches it, plus the instance behind the record for
// what only the editor can do (its EditController side).
#include "editor/edit_controller.h"
#include "plugin/clap/clap_tessarel.h"
#include "tests/clap/clap_test_host.h"

extern "C" const clap::PluginEntry clap_entry;

namespace tessarel::testing {

inline clap::ClapTessarel& instanceOf(const ClapTestHost& host)
{
    return *static_cast<clap::ClapTessarel*>(host.plugin()->pluginData);
}

inline EditController& editorSideOf(const ClapTestHost& host)
{
    return instanceOf(host);
}

} // namespace tessarel::testing
