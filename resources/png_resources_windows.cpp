// The pictures are resources of type "PNG" in the module that contains this
// code (Tessarel.dll, or a test program linked with it), found by number.
#include "resources/png_resources.h"

#include <windows.h>

namespace tessarel::resources {

namespace {

HMODULE ownModule()
{
    HMODULE module = nullptr;
    // Any address inside this module names it; the reference count is left
    // alone so the host's FreeLibrary still unloads the library.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ownModule), &module))
        return nullptr;
    return module;
}

} // namespace

Blob findPng(int id)
{
    if (id <= 0 || id > 0xFFFF) // resource numbers are 16 bits
        return {};
    HMODULE module = ownModule();
    if (module == nullptr)
        return {};
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    if (info == nullptr)
        return {};
    HGLOBAL handle = LoadResource(module, info);
    const DWORD size = SizeofResource(module, info);
    const void* data = handle != nullptr ? LockResource(handle) : nullptr;
    if (data == nullptr || size == 0)
        return {};
    // Resource memory lives as long as the module is loaded.
    return {static_cast<const unsigned char*>(data), static_cast<std::size_t>(size)};
}

} // namespace tessarel::resources
