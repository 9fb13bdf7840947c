// The module's exports. The factory needs no set-up, so the entry and exit
// functions only answer yes: the module works in hosts that never call them.
#include "plugin/vst3/factory.h"

#if defined(_WIN32)
#define TESSAREL_EXPORT
#else
#define TESSAREL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

TESSAREL_EXPORT tessarel::vst3::IPluginFactory* GetPluginFactory()
{
    return tessarel::vst3::pluginFactory();
}

#if defined(_WIN32)
TESSAREL_EXPORT bool InitDll()
{
    return true;
}

TESSAREL_EXPORT bool ExitDll()
{
    return true;
}
#else
TESSAREL_EXPORT bool ModuleEntry(void*)
{
    return true;
}

TESSAREL_EXPORT bool ModuleExit()
{
    return true;
}
#endif

} // extern "C"
