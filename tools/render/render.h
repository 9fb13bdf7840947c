#pragma once
// Streams a source through a plug-in instance block by block into a
// writer, with the host transport running (or standing) alongside.
#include <atomic>
#include <cstdint>

#include "tools/render/audio_source.h"
#include "tools/render/plugin_host.h"

namespace tessarel::render {

class PlotRecorder;
class Progress;

struct RenderSetup {
    AudioSource* source = nullptr;
    PluginInstance* plugin = nullptr;
    AudioSink* sink = nullptr; // may be null
    // Optional: a second instance with the same settings, fed a constant
    // 1.0, whose output is the gain the gate applied (for the plot).
    PluginInstance* gainProbe = nullptr;
    PlotRecorder* plot = nullptr;
    Progress* progress = nullptr;
    Transport transport;
    int block = 512;
    bool doublePrecision = false;
    // Set from a signal handler to stop between blocks.
    const std::atomic<bool>* interrupted = nullptr;
};

// Answers the number of frames rendered. Throws RenderError.
int64_t renderStream(const RenderSetup& setup);

// Whether the plug-in can be driven the way `doublePrecision` asks;
// throws RenderError with what to do when not.
void checkProcessing(PluginInstance& plugin, bool doublePrecision);

} // namespace tessarel::render
