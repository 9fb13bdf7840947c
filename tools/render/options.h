#pragma once
// The command line of tessarel-render.
#include <string>
#include <vector>

namespace tessarel::render {

// Sample format of the output file; Keep takes the input's.
enum class SampleDepth { Keep, Pcm8, Pcm16, Pcm24, Pcm32, Float32, Float64 };

struct ParamSetting {
    std::string name;  // as the plug-in reports it, compared case-insensitively
    std::string value; // a number 0..1 or one of the parameter's display texts
};

struct Options {
    std::string input;  // empty with --demo
    std::string output; // empty: nothing is rendered
    bool demo = false;
    int demoBars = 4;
    double demoSampleRate = 44100.0;

    std::string plugin; // empty: the Tessarel.so beside the executable

    double bpm = 120.0;
    double startBeat = 0.0;
    bool stopped = false;
    int block = 512;
    bool doublePrecision = false;
    SampleDepth depth = SampleDepth::Keep;

    std::string program; // index or exact name; empty: the plug-in's own
    std::vector<ParamSetting> params;
    std::string bank, preset, saveBank, savePreset;
    std::string pattern; // a pattern text file to apply

    bool info = false, listPrograms = false, listParams = false, printPattern = false;
    std::string plot;
    bool quiet = false;
    bool help = false, version = false;
};

// Throws UsageError with a one-line explanation for anything it cannot take.
Options parseOptions(const std::vector<std::string>& args);

std::string usageText();

// Strict number parsing: the whole text, a finite decimal number (sign,
// digits, decimal point, exponent); false otherwise.
bool parseNumber(const std::string& text, double& value);

} // namespace tessarel::render
