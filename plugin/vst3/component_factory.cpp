/*
 * Creates no component: each call nulls `*obj` and returns kNotImplemented, whatever the
 * interface.
 */
#include "plugin/vst3/component_factory.h"

namespace tessarel::vst3 {

tresult createComponent(const TUID&, void** obj)
{
    *obj = nullptr;
    return kNotImplemented;
}

} // namespace tessarel::vst3
