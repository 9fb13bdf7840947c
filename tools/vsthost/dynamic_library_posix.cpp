#include "tools/vsthost/dynamic_library.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdint>

namespace tessarel::vsthost::os {

void* openLibrary(const std::string& path, std::string& why)
{
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    dlerror();
    void* library = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        why = reason != nullptr ? reason : "unknown reason";
    }
    return library;
}

void* ownSymbol(void* library, const char* name)
{
    // dlsym also finds what the library's dependencies define (libstdc++
    // has a `main` of nobody's): the symbol must lie in the library's own
    // image.
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return nullptr;
    void* symbol = dlsym(library, name);
    Dl_info info{};
    if (symbol == nullptr || dladdr(symbol, &info) == 0)
        return nullptr;
    return reinterpret_cast<uintptr_t>(info.dli_fbase) == static_cast<uintptr_t>(map->l_addr) ? symbol : nullptr;
}

void closeLibrary(void* library)
{
    dlclose(library);
}

} // namespace tessarel::vsthost::os
