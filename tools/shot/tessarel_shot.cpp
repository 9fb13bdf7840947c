// tessarel-shot: opens the editor window without a screen and writes what
// it shows to a PNG file, optionally after choosing a program, setting
// parameters as a host would, and resting the pointer on a point so that
// the status line shows that control's text, at the scale asked for (1 by
// default, whatever the desktop's).
//
//   tessarel-shot OUT.png [--program N] [--param INDEX=VALUE]... [--pointer X,Y] [--scale S]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/tessarel_editor.h"
#include "guikit/testing.h"
#include "plugin/tessarel.h"

namespace {

namespace gt = tessarel::gui::testing;

// Filled by parseArguments, read by main. A program of -1 means none was asked for, and the
// pointer coordinates count only when pointer is true.
struct Options {
    std::string output;
    int program = -1;
    std::vector<std::pair<int, float>> parameters;
    bool pointer = false;
    int pointerX = 0;
    int pointerY = 0;
    double scale = 1.0;
};

void usage()
{
    std::fprintf(stderr,
                 "usage: tessarel-shot OUT.png [--program N] [--param INDEX=VALUE]... [--pointer X,Y] [--scale S]\n"
                 "  --program N          select program N (0 to 59) first\n"
                 "  --param INDEX=VALUE  then set parameter INDEX (0 to 70) to VALUE (0 to 1), as a host does\n"
                 "  --pointer X,Y        rest the pointer at window point (X, Y): the status line shows\n"
                 "                       the text of the control there\n"
                 "  --scale S            draw at 1, 1.5 or 2 pixels per window pixel (default 1)\n");
}

// Accepts a text only if all of it is a number from low to high, both included; "12x" and an empty
// text fail. On failure out keeps its value.
bool parseInt(const char* text, int low, int high, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high)
        return false;
    out = static_cast<int>(v);
    return true;
}

// Checks the form only, not a range: whatever strtof reads to the end of the text is accepted.
bool parseFloat(const char* text, float& out)
{
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    if (end == text || *end != '\0')
        return false;
    out = v;
    return true;
}

// INDEX=VALUE or X,Y: splits at `separator`.
bool split(const char* text, char separator, std::string& left, std::string& right)
{
    // Splits at the first separator, so "3=0.5" gives "3" and "0.5". Either side may come out
    // empty; the number parsers then reject it.
    const char* at = std::strchr(text, separator);
    if (at == nullptr)
        return false;
    left.assign(text, at);
    right.assign(at + 1);
    return true;
}

// Goes through the arguments once, left to right. A repeated --program, --pointer or --scale
// replaces the earlier one, while each --param is added to the list and applied in that order.
bool parseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option in last place has no value to take, so it falls through to the final branch
        // and is reported as unexpected.
        const bool hasValue = i + 1 < argc;
        std::string a, b;
        if (arg == "--program" && hasValue) {
            // The increment consumes the value, so argv[i] in the message below is the value and
            // not the option.
            if (!parseInt(argv[++i], 0, 59, options.program)) {
                std::fprintf(stderr, "tessarel-shot: --program wants 0 to 59, not '%s'\n", argv[i]);
                return false;
            }
        } else if (arg == "--param" && hasValue) {
            int index = 0;
            float value = 0.0f;
            if (!split(argv[++i], '=', a, b) || !parseInt(a.c_str(), 0, 70, index) || !parseFloat(b.c_str(), value)) {
                std::fprintf(stderr, "tessarel-shot: --param wants INDEX=VALUE with INDEX 0 to 70, not '%s'\n",
                             argv[i]);
                return false;
            }
            options.parameters.emplace_back(index, value);
        } else if (arg == "--pointer" && hasValue) {
            if (!split(argv[++i], ',', a, b) ||
                !parseInt(a.c_str(), 0, tessarel::TessarelEditor::kWidth - 1, options.pointerX) ||
                !parseInt(b.c_str(), 0, tessarel::TessarelEditor::kHeight - 1, options.pointerY)) {
                std::fprintf(stderr, "tessarel-shot: --pointer wants X,Y inside the 720 x 90 window, not '%s'\n",
                             argv[i]);
                return false;
            }
            options.pointer = true;
        } else if (arg == "--scale" && hasValue) {
            const std::string scale = argv[++i];
            // Compared as text, so "2.0" is refused although it is the same number.
            if (scale != "1" && scale != "1.5" && scale != "2") {
                std::fprintf(stderr, "tessarel-shot: --scale wants 1, 1.5 or 2, not '%s'\n", scale.c_str());
                return false;
            }
            options.scale = scale == "1.5" ? 1.5 : scale == "2" ? 2.0 : 1.0;
        } else if (arg == "--help" || arg == "-h") {
            // Leaves at once with status 0, before later arguments or a missing output file are
            // looked at.
            usage();
            std::exit(0);
        } else if (!arg.empty() && arg[0] != '-' && options.output.empty()) {
            // Only the first argument without a dash lands here; a second one finds output filled
            // and is refused.
            options.output = arg;
        } else {
            std::fprintf(stderr, "tessarel-shot: unexpected argument '%s'\n", arg.c_str());
            return false;
        }
    }
    if (options.output.empty()) {
        std::fprintf(stderr, "tessarel-shot: no output file given\n");
        return false;
    }
    return true;
}

// The least a host can answer: 2400 for the version, meaning VST 2.4, and 0 for everything else,
// so a request for the time gets a null pointer.
intptr_t VSTCALLBACK quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

} // namespace

// Exit status 2 means bad arguments, 1 that the editor did not open or the file could not be
// written.
int main(int argc, char** argv)
{
    Options options;
    if (!parseArguments(argc, argv, options)) {
        usage();
        return 2;
    }

    auto effect = std::make_unique<tessarel::vst2::Tessarel>(quietHost);
    // Borrowed from effect, so it is valid only while effect lives.
    AEffect* e = effect->getAeffect();
    // The program goes first so that the single parameter values are set on top of it.
    if (options.program >= 0)
        e->dispatcher(e, effSetProgram, 0, options.program, nullptr, 0.0f);
    for (const auto& [index, value] : options.parameters)
        e->setParameter(e, index, value);

    // No parent window: the editor draws into its back buffer only.
    auto* editor = dynamic_cast<tessarel::TessarelEditor*>(effect->getEditor());
    // Handed over before effEditOpen, so that the scale is already known when the window opens.
    if (editor != nullptr)
        editor->setHostScale(options.scale);
    // The null test must stand first, because the last operand uses editor. Everything after this
    // block relies on the frame being there.
    if (editor == nullptr || e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0.0f) != 1 ||
        editor->getFrame() == nullptr) {
        std::fprintf(stderr, "tessarel-shot: the editor did not open\n");
        return 1;
    }
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
    if (options.pointer)
        gt::mouseMove(*editor->getFrame(), options.pointerX, options.pointerY);
    // A second round of idle time, after the pointer has moved, lets the editor act on the move
    // before the picture is taken.
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);

    // The picture has to be taken while the editor is open. The result is kept and judged only
    // after effEditClose, so the editor is closed whether or not the file was written.
    const bool saved = gt::savePng(*editor->getFrame(), options.output);
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
    if (!saved) {
        std::fprintf(stderr, "tessarel-shot: could not write %s\n", options.output.c_str());
        return 1;
    }
    return 0;
}
