#pragma once
// Writes the bundle's Turtle files from the parameter table and the factory
// programs, so that names, ranges, defaults and presets can never drift from
// what the effect does.
#include <ostream>
#include <string>

namespace tessarel::lv2 {

struct BundleNames {
    std::string dspBinary; // file name inside the bundle, e.g. "Tessarel.so"
    std::string uiBinary;
    int minorVersion;
    int microVersion;
};

void writeManifest(std::ostream& out, const BundleNames& names);
void writePluginDescription(std::ostream& out, const BundleNames& names);
void writePresets(std::ostream& out);

// A float as a Turtle literal that reads back as exactly the same float.
std::string turtleNumber(float value);

} // namespace tessarel::lv2
