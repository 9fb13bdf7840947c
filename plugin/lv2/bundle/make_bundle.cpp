// Build step: writes manifest.ttl, tessarel.ttl and presets.ttl into the
// bundle folder. Usage: tessarel-lv2-turtle FOLDER DSP_BINARY UI_BINARY MINOR MICRO
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "plugin/lv2/bundle/turtle_writer.h"

// Exits with 2 on a wrong argument count and with 1 at the first file that fails, leaving those
// already written in place.
int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s FOLDER DSP_BINARY UI_BINARY MINOR MICRO\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const tessarel::lv2::BundleNames names{argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5])};
    struct File {
        const char* name;
        void (*write)(std::ostream&, const tessarel::lv2::BundleNames&);
    };
    // writePresets takes no names, so a lambda without captures adapts it to the common function
    // pointer.
    const File files[] = {
        {"manifest.ttl", tessarel::lv2::writeManifest},
        {"tessarel.ttl", tessarel::lv2::writePluginDescription},
        {"presets.ttl", [](std::ostream& out, const tessarel::lv2::BundleNames&) { tessarel::lv2::writePresets(out); }},
    };
    for (const File& file : files) {
        const std::string path = folder + "/" + file.name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        file.write(out, names);
        // Closing flushes the buffer, so a write error that shows up this late still reaches the
        // test below, as does a failed open.
        out.close();
        if (!out) {
            std::fprintf(stderr, "tessarel-lv2-turtle: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
