#pragma once
// A new component answering interface `iid` in `*obj` with one reference;
// nothing the construction throws reaches the host.
#include "plugin/vst3/vst3_abi.h"

namespace tessarel::vst3 {

tresult createComponent(const TUID& iid, void** obj);

} // namespace tessarel::vst3
