/*
 * Opens a plug-in library and resolves its entry point during construction, so a finished object
 * holds both until its destructor closes the library.
 */
#include "tools/vsthost/library.h"

#include "tools/vsthost/dynamic_library.h"

namespace tessarel::vsthost {

Library::Library(const std::string& path) : path_(path)
{
    std::string why;
    handle_ = os::openLibrary(path, why);
    if (handle_ == nullptr)
        throw LoadError(LoadError::Kind::NotLoadable, "cannot load the plug-in " + path + " (" + why + ")");
    // Order matters: a library exporting both names is entered through VSTPluginMain.
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (void* symbol = os::ownSymbol(handle_, name)) {
            entry_ = reinterpret_cast<EntryPoint>(symbol);
            break;
        }
    }
    if (entry_ == nullptr) {
        // The destructor does not run when a constructor throws, so the handle is released here.
        os::closeLibrary(handle_);
        handle_ = nullptr;
        throw LoadError(LoadError::Kind::NoEntryPoint,
                        path + " is not a VST 2.4 plug-in (it exports no VSTPluginMain)");
    }
}

// Pointers taken from entry() must not be called after this.
Library::~Library()
{
    if (handle_ != nullptr)
        os::closeLibrary(handle_);
}

} // namespace tessarel::vsthost
