/*
 * Turns the command line into an Options value, or throws a UsageError at the first argument that
 * does not fit. parseOptions walks the arguments once from left to right, looks each option up in
 * a table whose handlers write into the result, and gathers the rest as file names. The number
 * helpers check the spelling before strtoll or strtod converts it, and the ranges are checked by
 * the handlers. Rules that tie several arguments together wait until the walk is over, so options
 * and file names may be mixed in any order.
 */
#include "tools/render/options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "tools/render/render_error.h"

namespace tessarel::render {

namespace {

const char* const kHelpHint = "see tessarel-render --help";

// A plain comparison, because std::isdigit must not be given a negative char, which is what the
// bytes of non-ASCII text are where char is signed.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Skips a run of digits from `i`; answers how many there were.
size_t skipDigits(const std::string& text, size_t& i)
{
    const size_t first = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    return i - first;
}

// Passes over one sign at most: in "--4" the second '-' stays behind and the digit count that
// follows comes out as zero.
void skipSign(const std::string& text, size_t& i)
{
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
}

// Numbers on the command line are decimal: a sign, digits, and for real
// numbers a decimal point and an exponent. strtod and strtoll alone would
// also take leading spaces, hexadecimal ("0x10"), "inf" and "nan".
bool isDecimalInteger(const std::string& text)
{
    size_t i = 0;
    skipSign(text, i);
    // Both halves matter: the count refuses "" and "+", the end test refuses "12x", where the
    // digits stop at 2 of 3 characters.
    return skipDigits(text, i) > 0 && i == text.size();
}

bool isDecimalNumber(const std::string& text)
{
    size_t i = 0;
    skipSign(text, i);
    // Digits on both sides of the point go into one count, so "5." and ".5" pass while "." alone
    // does not.
    size_t digits = skipDigits(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += skipDigits(text, i);
    }
    if (digits == 0)
        return false;
    // The exponent is optional, but once its letter is there it needs a digit of its own: "1e" and
    // "1e+" are refused.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        skipSign(text, i);
        if (skipDigits(text, i) == 0)
            return false;
    }
    return i == text.size();
}

// Answers false for a bad spelling, leaving `value` alone, and also for a number outside long
// long, where `value` then holds strtoll's limit. Use `value` only after true.
bool parseInteger(const std::string& text, long long& value)
{
    if (!isDecimalInteger(text))
        return false;
    char* end = nullptr;
    // strtoll sets errno on failure but does not clear it on success, so an older error would
    // otherwise pass for an overflow.
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

// Levenshtein distance: the fewest insertions, deletions and replacements that turn one text into
// the other, kept in a single row instead of a whole table. A swap of neighbours counts as two, so
// "--bmp" is 2 away from "--bpm".
size_t editDistance(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // `diagonal` keeps the previous row's entry at j - 1, which the row has already
        // overwritten. At the minimum below, row[j] is still the previous row's value and row[j -
        // 1] already the current one.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The match is exact and case-sensitive. A bare "32" means integer samples; floating point needs
// the suffix or the word.
SampleDepth parseDepth(const std::string& text)
{
    static const std::map<std::string, SampleDepth> depths = {
        {"8", SampleDepth::Pcm8},          {"16", SampleDepth::Pcm16},        {"24", SampleDepth::Pcm24},
        {"32", SampleDepth::Pcm32},        {"32f", SampleDepth::Float32},     {"float", SampleDepth::Float32},
        {"64f", SampleDepth::Float64},     {"double", SampleDepth::Float64},
    };
    const auto it = depths.find(text);
    if (it == depths.end())
        throw UsageError("--bits takes 8, 16, 24 or 32 (integer samples), 32f or 64f (floating point), not '" +
                         text + "'");
    return it->second;
}

} // namespace

// The spelling test comes first, then the conversion. A well-spelt number can still fail: "1e999"
// overflows, which strtod reports through errno.
bool parseNumber(const std::string& text, double& value)
{
    if (!isDecimalNumber(text))
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end != nullptr && *end == '\0' && std::isfinite(value);
}

// A raw string, so line breaks and columns are printed as they stand here. The defaults and option
// names in it are typed by hand: a change to the handler table in parseOptions has to be repeated
// here.
std::string usageText()
{
    return R"(Usage: tessarel-render IN OUT [options]      gate an audio file through the plug-in
       tessarel-render --demo OUT [options]    render the built-in demo chord
       tessarel-render --info | --list-programs | --list-params | --print-pattern [options]

IN is a WAV, AIFF, FLAC or Ogg file (mono is fed to both channels). OUT is
written in the format its extension names (.wav .aiff .flac .ogg), stereo, at
IN's sample rate and bit depth. Numbers are decimal (128, 0.75, -4).

Musical time
  --bpm X              tempo the host reports (default 120)
  --start-beat X       song position of the first sample in quarter notes
                       (default 0; negative for a pre-roll)
  --stopped            report a standing transport (same position every block)
Sound
  --program N|NAME     factory program by index or exact name
  --param NAME=VALUE   set a parameter (repeatable, applied in order); NAME as
                       --list-params shows it (any case), VALUE a number 0..1
                       or a display text: Rate=1/8T Shape=RAMP Link=STEREO
  --preset FILE.fxp    load a program file into the current program
  --bank FILE.fxb      load a bank file
  --pattern FILE       set the gates and ties from a pattern text (as the
                       editor's Copy pattern makes it)
  --save-preset FILE   write the current program (.fxp) after the settings
  --save-bank FILE     write the whole bank (.fxb) after the settings
  Settings apply in this order: --bank, --program, --preset, --pattern,
  --param.
Rendering
  --block N            block size in frames (default 512)
  --double             process in 64-bit floating point
  --bits B             output samples: 8 16 24 32 (integer), 32f 64f (float)
  --plot FILE.png      draw input, output, gate gain and the step grid
  --quiet              no progress bar and no summary lines
Demo source (--demo)
  --bars N             length in 4/4 bars (default 4)
  --sample-rate HZ     sample rate (default 44100)
Plug-in
  --plugin PATH        another VST 2.4 plug-in (default: Tessarel.so beside
                       this program, or in ../vst or ../lib/vst)
  --info               identity, channels, unique ID, flags
  --list-programs      program numbers and names
  --list-params        index, name, value, display text and label
  --print-pattern      the gates and ties as a pattern text
  --help, --version
)";
}

// A repeated option overwrites its earlier value, except --param, which collects its pairs in the
// order given.
Options parseOptions(const std::vector<std::string>& args)
{
    Options o;
    std::vector<std::string> positional;
    // Noted apart from the values, which could not tell: --bars 4 asks for just the documented
    // default.
    bool demoShaped = false; // --bars or --sample-rate given

    using Handler = std::function<void(const std::string&)>;
    // A handler without a value is called with an empty string, which it ignores.
    struct OptionHandler {
        bool takesValue;
        Handler handle;
    };
    // Both bounds are inclusive. `example` completes the message: "--bpm takes a number from 1 to
    // 999 (e.g. 128), not 'fast'".
    auto number = [](const std::string& option, const std::string& text, double low, double high,
                     const char* example) {
        double v = 0.0;
        if (!parseNumber(text, v) || v < low || v > high)
            throw UsageError(option + " takes a number " + example + ", not '" + text + "'");
        return v;
    };
    // The range is tested as long long before the cast, so 4294967297 is refused rather than
    // wrapped to 1. The bounds passed in must themselves fit an int.
    auto integer = [](const std::string& option, const std::string& text, long long low, long long high,
                      const char* example) {
        long long v = 0;
        if (!parseInteger(text, v) || v < low || v > high)
            throw UsageError(option + " takes a whole number " + example + ", not '" + text + "'");
        return static_cast<int>(v);
    };
    // Built anew for each call, because the handlers hold references to this call's locals; a
    // static table would keep pointing at the first call's.
    const std::map<std::string, OptionHandler> handlers = {
        {"--demo", {false, [&](const std::string&) { o.demo = true; }}},
        {"--bars", {true, [&](const std::string& v) {
              o.demoBars = integer("--bars", v, 1, 10000, "from 1 to 10000");
              demoShaped = true;
          }}},
        {"--sample-rate",
         {true, [&](const std::string& v) {
              o.demoSampleRate = number("--sample-rate", v, 8000, 384000, "from 8000 to 384000 (e.g. 48000)");
              demoShaped = true;
          }}},
        {"--plugin", {true, [&](const std::string& v) { o.plugin = v; }}},
        {"--bpm", {true, [&](const std::string& v) {
              o.bpm = number("--bpm", v, 1.0, 999.0, "from 1 to 999 (e.g. 128)");
          }}},
        {"--start-beat", {true, [&](const std::string& v) {
              o.startBeat = number("--start-beat", v, -1e9, 1e9, "of quarter notes (e.g. 0, 16 or -4)");
          }}},
        {"--stopped", {false, [&](const std::string&) { o.stopped = true; }}},
        {"--block", {true, [&](const std::string& v) {
              o.block = integer("--block", v, 1, 65536, "of frames from 1 to 65536 (e.g. 512)");
          }}},
        {"--double", {false, [&](const std::string&) { o.doublePrecision = true; }}},
        {"--bits", {true, [&](const std::string& v) { o.depth = parseDepth(v); }}},
        {"--program", {true, [&](const std::string& v) {
              // An empty value can arrive as "--program=" or as an empty quoted argument.
              if (v.empty())
                  throw UsageError("--program takes a program number or name; see --list-programs");
              o.program = v;
          }}},
        {"--param", {true, [&](const std::string& v) {
              // Splits at the first '=', so the value may contain more of them. "Rate=1/8T" has eq
              // = 4 and gives "Rate" and "1/8T"; an empty name or an empty value is refused.
              const size_t eq = v.find('=');
              if (eq == std::string::npos || eq == 0 || eq + 1 == v.size())
                  throw UsageError("--param takes NAME=VALUE (e.g. --param Rate=1/8T), not '" + v + "'");
              o.params.push_back({v.substr(0, eq), v.substr(eq + 1)});
          }}},
        {"--bank", {true, [&](const std::string& v) { o.bank = v; }}},
        {"--preset", {true, [&](const std::string& v) { o.preset = v; }}},
        {"--pattern", {true, [&](const std::string& v) { o.pattern = v; }}},
        {"--print-pattern", {false, [&](const std::string&) { o.printPattern = true; }}},
        {"--save-bank", {true, [&](const std::string& v) { o.saveBank = v; }}},
        {"--save-preset", {true, [&](const std::string& v) { o.savePreset = v; }}},
        {"--info", {false, [&](const std::string&) { o.info = true; }}},
        {"--list-programs", {false, [&](const std::string&) { o.listPrograms = true; }}},
        {"--list-params", {false, [&](const std::string&) { o.listParams = true; }}},
        {"--plot", {true, [&](const std::string& v) { o.plot = v; }}},
        {"--quiet", {false, [&](const std::string&) { o.quiet = true; }}},
        {"-q", {false, [&](const std::string&) { o.quiet = true; }}},
        {"--help", {false, [&](const std::string&) { o.help = true; }}},
        {"-h", {false, [&](const std::string&) { o.help = true; }}},
        {"--version", {false, [&](const std::string&) { o.version = true; }}},
    };

    bool onlyPositional = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as file names. After "--" so does everything,
        // even a second "--".
        if (onlyPositional || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPositional = true;
            continue;
        }
        std::string name = arg, value;
        bool inlineValue = false;
        const size_t eq = arg.find('=');
        // Only long options take the NAME=VALUE form; "-q=1" is looked up whole and found unknown.
        // The cut is at the first '=', so "--param=Rate=1/8T" hands "Rate=1/8T" to its handler.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        const auto it = handlers.find(name);
        if (it == handlers.end()) {
            std::string best;
            // Starting at 3 with a strict comparison suggests names at most two edits away, and
            // the first in map order on a tie.
            size_t bestDistance = 3;
            for (const auto& [known, handler] : handlers) {
                const size_t d = editDistance(name, known);
                // Leaves out -q and -h, which are so short that they would lie close to many a
                // mistyped short option.
                if (known.size() > 2 && d < bestDistance) {
                    bestDistance = d;
                    best = known;
                }
            }
            throw UsageError("unknown option '" + name + "'" +
                             (best.empty() ? std::string("; ") + kHelpHint : "; did you mean " + best + "?"));
        }
        if (it->second.takesValue) {
            if (!inlineValue) {
                if (i + 1 >= args.size())
                    throw UsageError(name + " needs a value; " + kHelpHint);
                // The next argument is taken whatever it looks like, so "--start-beat -4" works.
                // Advancing i keeps the loop from reading it again as an option.
                value = args[++i];
            }
        } else if (inlineValue) {
            // The '=' alone decides, so "--quiet=" is refused too.
            throw UsageError(name + " takes no value; " + kHelpHint);
        }
        it->second.handle(value);
    }
    // Leaves before the checks on combinations, or --help by itself would end in "nothing to do".
    // Errors found during the walk have been thrown by now.
    if (o.help || o.version)
        return o;

    if (demoShaped && !o.demo)
        throw UsageError("--bars and --sample-rate shape the --demo source only; OUT keeps IN's length and sample rate");
    // No file name at all passes through these branches without an error; whether OUT may be
    // missing is decided further down.
    if (o.demo) {
        if (positional.size() > 1)
            throw UsageError("--demo makes its own input: give only OUT (e.g. tessarel-render --demo out.wav)");
        if (!positional.empty())
            o.output = positional[0];
    } else if (positional.size() == 2) {
        o.input = positional[0];
        o.output = positional[1];
    } else if (positional.size() == 1) {
        throw UsageError("missing OUT after '" + positional[0] +
                         "': give IN and OUT (e.g. tessarel-render in.wav out.wav), or --demo OUT");
    } else if (positional.size() > 2) {
        throw UsageError("too many file names ('" + positional[2] + "' and after): give IN and OUT only");
    }
    // Saving a preset or bank counts as well, since it needs the plug-in but no audio.
    const bool inspects = o.info || o.listPrograms || o.listParams || o.printPattern || !o.saveBank.empty() || !o.savePreset.empty();
    if (o.output.empty() && !inspects)
        throw UsageError(o.demo ? std::string("--demo needs OUT (e.g. tessarel-render --demo out.wav)")
                                : std::string("nothing to do: give IN and OUT, or --demo OUT; ") + kHelpHint);
    // Reached without OUT only when something is inspected or saved, as in "--info --plot x.png",
    // where there would be no render to draw.
    if (o.output.empty() && !o.plot.empty())
        throw UsageError("--plot draws a render: give IN and OUT, or --demo OUT, as well");
    return o;
}

} // namespace tessarel::render
