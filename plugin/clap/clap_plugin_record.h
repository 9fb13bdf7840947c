#pragma once
// The C entry points of one instance (the clap_plugin record and the
// extension records), each forwarding to one ClapTessarel member.
#include "plugin/clap/clap_abi.h"

namespace tessarel::clap {

class ClapTessarel;

// Fills `record` to call `instance`.
void bindPluginRecord(clap::Plugin& record, ClapTessarel* instance);

} // namespace tessarel::clap
