#pragma once
// A VST 2.4 plug-in library loaded into this process, and its entry point.
#include <stdexcept>
#include <string>

#include "plugin/vst/aeffect.h"

namespace tessarel::vsthost {

// Why a plug-in could not be loaded or its effect created. what() states
// the fault in one sentence; each program adds the advice its users need.
class LoadError : public std::runtime_error {
public:
    enum class Kind {
        NotLoadable,  // the system cannot load the file as a library
        NoEntryPoint, // a library, but it exports no VSTPluginMain (or main)
        NotAnEffect,  // the entry point returned a record that is no VST 2.4 effect
    };
    LoadError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class Library {
public:
    using EntryPoint = AEffect* (*)(audioMasterCallback);

    // Loads the library at `path` and finds its entry point: VSTPluginMain,
    // or `main`, which older plug-ins export instead. Throws LoadError.
    explicit Library(const std::string& path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    const std::string& path() const { return path_; }
    EntryPoint entry() const { return entry_; }

private:
    std::string path_;
    void* handle_ = nullptr;
    EntryPoint entry_ = nullptr;
};

} // namespace tessarel::vsthost
