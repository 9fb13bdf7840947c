/*
 * Runs the renderer from command line to exit status. A run opens the input, checks the output
 * paths, loads the plug-in, applies the settings, prints and saves what was asked for, and renders
 * last. That order lets input and path errors show up before the plug-in is loaded and before
 * files are written. The source opened early also sets the plug-in's sample rate and is later
 * streamed through it. Errors travel as exceptions up to one place, which turns them into a
 * message and a status.
 */
#include "tools/render/app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "editor/pattern_text.h"
#include "tessarel/version.h"
#include "tools/render/audio_file.h"
#include "tools/render/demo_source.h"
#include "tools/render/info.h"
#include "tools/render/interrupt.h"
#include "tools/render/options.h"
#include "tools/render/output_length.h"
#include "tools/render/path_names.h"
#include "tools/render/pattern_file.h"
#include "tools/render/pending_file.h"
#include "tools/render/plot.h"
#include "tools/render/plugin_host.h"
#include "tools/render/program_folder.h"
#include "tools/render/progress.h"
#include "tools/render/render.h"
#include "tools/render/render_error.h"
#include "tools/render/settings.h"
#include "tools/render/step_grid.h"

namespace tessarel::render {

namespace {

constexpr const char* kProgram = "tessarel-render";
constexpr const char* kVersion = TESSAREL_VERSION_STRING;
// Used when there is no output, and so no source to take a rate from: runs that only print or save
// settings.
constexpr double kInspectSampleRate = 44100.0;

// Compares device and inode, so links and different spellings of one path are recognised. If
// either path cannot be read the answer is false, as for an output that does not exist yet.
bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void checkPlotPath(const Options& o)
{
    if (o.plot.empty())
        return;
    if (extensionOf(o.plot) != "png")
        throw UsageError("--plot writes a PNG picture: end its name with .png (e.g. --plot out.png)");
    const std::string destination = outputDestination(o.plot, "--plot");
    // The audio output may not exist yet, so it is compared by its destination path; the input
    // does exist, so it is compared as a file.
    if (destination == outputDestination(o.output, "OUT") || (!o.input.empty() && sameFile(o.plot, o.input)))
        throw UsageError("--plot " + o.plot + " would overwrite an audio file; give the picture a name of its own");
}

// Every file to be written is checked before anything is, so that a run
// that fails on one of them leaves none behind.
void checkOutputPaths(const Options& o)
{
    // The result is dropped here and in the calls below: they are made for the errors they throw.
    if (!o.output.empty())
        outputDestination(o.output, "OUT");
    if (!o.savePreset.empty())
        outputDestination(o.savePreset, "--save-preset");
    if (!o.saveBank.empty())
        outputDestination(o.saveBank, "--save-bank");
    checkPlotPath(o);
}

// The output format for the source's length (RF64 for a long WAV).
int outputFormatOf(const Options& o, const AudioSource& source)
{
    // The demo has no sample format of its own to hand on, so 0 is passed in its place.
    const int format = outputFormatFor(o.output, o.depth, o.demo ? 0 : source.sampleSubtype());
    return formatForLength(format, source.totalFrames(), source.sampleRate(), o.output);
}

// Empty for a plug-in without programs, so callers can append it as it is. Otherwise it reads
// like: program 3 "Name".
std::string programCaption(PluginInstance& plugin)
{
    if (plugin.numPrograms() <= 0)
        return "";
    return "program " + std::to_string(plugin.program()) + " \"" + plugin.programName() + "\"";
}

// The demo takes precedence over an input file.
std::unique_ptr<AudioSource> openSource(const Options& o)
{
    if (o.demo)
        return std::make_unique<DemoSource>(o.demoBars, o.bpm, o.demoSampleRate);
    return std::make_unique<AudioFileReader>(o.input);
}

PlotLabels plotLabels(PluginInstance& plugin, const Options& o, const AudioSource& source, const StepGrid& grid)
{
    PlotLabels labels;
    labels.sampleRate = source.sampleRate();
    labels.bpm = o.bpm;
    labels.startBeat = o.startBeat;
    labels.grid = grid;
    const std::string name = plugin.effectName();
    labels.title = (name.empty() ? std::string("plug-in") : name) +
                   (plugin.numPrograms() > 0 ? "  -  " + programCaption(plugin) : std::string());
    char time[160];
    // %g drops trailing zeros, so 120.0 from beat 0.0 reads "120 BPM from beat 0". Longer text
    // would be cut off at the buffer's size.
    std::snprintf(time, sizeof time, "%g BPM from beat %g%s  |  block %d, %s", o.bpm, o.startBeat,
                  o.stopped ? ", transport stopped" : "", o.block, o.doublePrecision ? "64-bit" : "32-bit");
    std::string sound;
    // An empty rate marks a plug-in without a step grid; the caption then shows only the time
    // part.
    if (!grid.rate.empty())
        sound = "Rate " + grid.rate + "  Swing " + grid.swing + "  " + grid.link +
                (grid.shape.empty() ? "" : "  " + grid.shape);
    labels.captions.push_back(source.description());
    labels.captions.push_back(sound.empty() ? std::string(time) : sound + "  |  " + time);
    return labels;
}

// Streams the source through the plug-in into the output file, then draws the plot if one was
// asked for. The plug-in must already be configured and have its settings.
void render(const Options& o, const std::shared_ptr<PluginLibrary>& library, PluginInstance& plugin,
            AudioSource& source)
{
    const int format = outputFormatOf(o, source);

    Transport transport;
    transport.sampleRate = source.sampleRate();
    transport.bpm = o.bpm;
    transport.startBeat = o.startBeat;
    transport.playing = !o.stopped;

    // The plot's gain line comes from a second instance with the same
    // settings fed a constant 1.0: its output is the gain itself. Only a
    // gate has a gain to show; other plug-ins get the waveforms alone.
    std::unique_ptr<PluginInstance> probe;
    std::unique_ptr<PlotRecorder> recorder;
    if (!o.plot.empty()) {
        if (!readStepGrid(plugin).rate.empty()) {
            probe = std::make_unique<PluginInstance>(library);
            // Rate, block size and settings must match those of the main instance, or the gain
            // line would not fit the waveforms. Both instances share one loaded library.
            probe->configure(source.sampleRate(), o.block);
            applySettings(*probe, o);
        }
        // Made without a probe too; the gain probe in the setup is then null and only the
        // waveforms are drawn.
        recorder = std::make_unique<PlotRecorder>(source.totalFrames(), plotColumns());
    }

    AudioFileWriter writer(o.output, format, source.sampleRate(), maxFramesOf(format));
    Progress progress(source.totalFrames(), source.sampleRate(), !o.quiet);
    // Holds plain pointers to the locals above, which must therefore outlive renderStream.
    RenderSetup setup;
    setup.source = &source;
    setup.plugin = &plugin;
    setup.sink = &writer;
    setup.gainProbe = probe.get();
    setup.plot = recorder.get();
    setup.progress = &progress;
    setup.transport = transport;
    setup.block = o.block;
    setup.doublePrecision = o.doublePrecision;
    // Passed by address, so the render loop sees the flag change while it is running.
    setup.interrupted = &interruptRequested();
    const int64_t frames = renderStream(setup);
    progress.finish();
    // Reached only when the whole stream was rendered: an exception from renderStream skips it.
    writer.commit();
    if (!o.quiet) {
        // Reports the frames actually rendered, and goes to standard error so that standard output
        // holds only what was asked for.
        std::fprintf(stderr, "%s: wrote %s (%s, stereo, %s, %.0f Hz)%s%s\n", kProgram, o.output.c_str(),
                     durationText(frames, source.sampleRate()).c_str(),
                     formatDescription(writer.writtenFormat()).c_str(), source.sampleRate(),
                     plugin.numPrograms() > 0 ? " with " : "", programCaption(plugin).c_str());
    }
    if (recorder) {
        // Drawn after the audio is committed, so a failure here does not cost the finished audio
        // file.
        writePlot(o.plot, *recorder, plotLabels(plugin, o, source, readStepGrid(plugin)));
        if (!o.quiet)
            std::fprintf(stderr, "%s: drew %s\n", kProgram, o.plot.c_str());
    }
}

int run(const std::vector<std::string>& args, const std::string& invokedAs)
{
    const Options o = parseOptions(args);
    if (o.help) {
        std::cout << usageText();
        return 0;
    }
    if (o.version) {
        std::cout << kProgram << " " << kVersion << "\n";
        return 0;
    }
    catchInterrupts();

    // Input problems are reported before the plug-in is even loaded.
    std::unique_ptr<AudioSource> source;
    if (!o.output.empty()) {
        // The names are compared as well because sameFile answers false for files that do not
        // exist.
        if (!o.input.empty() && (o.input == o.output || sameFile(o.input, o.output)))
            throw UsageError("IN and OUT are the same file (" + o.output +
                             "); give OUT another name, the input is read while OUT is written");
        source = openSource(o);
        // Called for its errors alone: a format or length that cannot be written stops the run
        // here, and render works the format out again.
        outputFormatOf(o, *source);
    }
    checkOutputPaths(o);

    const std::string path = o.plugin.empty() ? defaultPluginPath(invokedAs) : o.plugin;
    // Shared, because render may create a second instance from the same library.
    auto library = std::make_shared<PluginLibrary>(path);
    PluginInstance plugin(library);
    plugin.configure(source ? source->sampleRate() : kInspectSampleRate, o.block);
    // Only a run that renders needs the plug-in to support the chosen precision.
    if (source)
        checkProcessing(plugin, o.doublePrecision);
    // Comes before the printing and saving below, so that those show the settings given on the
    // command line.
    applySettings(plugin, o);

    if (o.info)
        printInfo(plugin, path, std::cout);
    if (o.listPrograms)
        printPrograms(plugin, std::cout);
    if (o.listParams)
        printParameters(plugin, std::cout);
    if (o.printPattern)
        std::cout << editor::writePatternText(currentPattern(plugin));
    // Puts the printed text out before rendering starts to write to standard error.
    std::cout.flush();
    // Before rendering, so presets and banks are already saved if the render fails.
    saveSettings(plugin, o);
    if (source)
        render(o, library, plugin, *source);
    return 0;
}

} // namespace

std::string defaultPluginPath(const std::string& invokedAs, const std::string& selfLink)
{
    const std::string folder = programFolder(selfLink, invokedAs, std::getenv("PATH"));
    if (folder.empty())
        throw RenderError("cannot tell which folder tessarel-render is in (no " + selfLink + ", and it was started as \"" +
                          invokedAs + "\", found in no folder of PATH); give --plugin PATH");
    // Beside it in a build folder; in ../vst in the release archive; in
    // ../lib/vst when installed as /usr/bin/tessarel-render.
    const std::string parent = folderOf(folder);
    for (const std::string& path :
         {folder + "/Tessarel.so", parent + "/vst/Tessarel.so", parent + "/lib/vst/Tessarel.so"}) {
        // The first match wins. With the program in /usr/bin the candidates are
        // /usr/bin/Tessarel.so, /usr/vst/Tessarel.so and /usr/lib/vst/Tessarel.so. Only existence
        // is tested, so a file that cannot be loaded is still chosen and fails later.
        if (access(path.c_str(), F_OK) == 0)
            return path;
    }
    throw RenderError("cannot find Tessarel.so beside tessarel-render (in " + folder + "), nor in " + parent +
                      "/vst or " + parent + "/lib/vst; build it with scripts/build.sh, or give --plugin PATH");
}

// The one place where errors become a message and an exit status; the code above only throws.
int runApp(const std::vector<std::string>& args, const std::string& invokedAs)
{
    try {
        return run(args, invokedAs);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
        return 2;
    } catch (const RenderError& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
        return 1;
    } catch (const std::exception& e) {
        // Takes standard exceptions that the program did not raise as its own kinds, such as
        // std::bad_alloc when memory runs out.
        std::fprintf(stderr, "%s: unexpected failure (%s); please report it with the command line\n", kProgram,
                     e.what());
        return 1;
    }
}

} // namespace tessarel::render
