/*
 * Pulls stereo blocks from a source, runs them through the plug-in and hands the result to an
 * optional sink, plot and progress display. One template does the work for float and double
 * samples; the public entry checks first that the plug-in supports the chosen one. An optional
 * second instance runs in step with the first on constant input, so that its output shows the
 * gain. The running frame count ties it all together: it sets the transport position of each block
 * and becomes the return value.
 */
#include "tools/render/render.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "tools/render/plot.h"
#include "tools/render/progress.h"
#include "tools/render/render_error.h"

namespace tessarel::render {

namespace {

// Channel buffers in the shape the plug-in asks for: the source's two
// channels go to its first two inputs (mixed into one for a mono input),
// its first two outputs (one, doubled) become the result.
template <typename Sample>
class ChannelBuffers {
public:
    // Each side gets at least two channels, whatever the plug-in has, because the source writes
    // left and right even for a mono input. The vectors must not be resized later: the pointer
    // tables refer to their storage.
    ChannelBuffers(int inputs, int outputs, int frames)
        : in_(static_cast<size_t>(std::max(inputs, 2)), std::vector<Sample>(static_cast<size_t>(frames))),
          out_(static_cast<size_t>(std::max(outputs, 2)), std::vector<Sample>(static_cast<size_t>(frames))),
          numInputs_(inputs), numOutputs_(outputs)
    {
        for (auto& c : in_)
            inPointers_.push_back(c.data());
        for (auto& c : out_)
            outPointers_.push_back(c.data());
    }
    Sample* left() { return in_[0].data(); }
    Sample* right() { return in_[1].data(); }
    Sample** inputs() { return inPointers_.data(); }
    Sample** outputs() { return outPointers_.data(); }

    // Before processing: fold the stereo source into a mono input and
    // silence inputs beyond the first two.
    void prepareInputs(int frames)
    {
        // The mix replaces the left channel in place, so 0.5 and 1.0 become 0.75 and the original
        // left is lost.
        if (numInputs_ == 1) {
            for (size_t i = 0; i < static_cast<size_t>(frames); ++i)
                in_[0][i] = (in_[0][i] + in_[1][i]) / 2;
        }
        for (size_t c = 2; c < in_.size(); ++c)
            std::fill(in_[c].begin(), in_[c].begin() + frames, Sample(0));
    }
    const Sample* outLeft() const { return out_[0].data(); }
    // A mono plug-in fills only the first buffer, so it serves as the right side too.
    const Sample* outRight() const { return numOutputs_ == 1 ? out_[0].data() : out_[1].data(); }

private:
    std::vector<std::vector<Sample>> in_, out_;
    std::vector<Sample*> inPointers_, outPointers_;
    int numInputs_, numOutputs_;
};

template <typename Sample>
int64_t renderWith(const RenderSetup& s)
{
    AEffect* fx = s.plugin->effect();
    ChannelBuffers<Sample> main(fx->numInputs, fx->numOutputs, s.block);
    // The plot needs the untouched source, but prepareInputs() may overwrite the left channel and
    // the plug-in gets writable input pointers.
    std::vector<Sample> dryLeft(static_cast<size_t>(s.block)), dryRight(static_cast<size_t>(s.block));
    std::unique_ptr<ChannelBuffers<Sample>> probe;
    if (s.gainProbe != nullptr) {
        AEffect* p = s.gainProbe->effect();
        probe = std::make_unique<ChannelBuffers<Sample>>(p->numInputs, p->numOutputs, s.block);
    }

    s.plugin->start(s.transport, s.block, s.doublePrecision);
    if (s.gainProbe != nullptr)
        s.gainProbe->start(s.transport, s.block, s.doublePrecision);

    // Throwing skips the stop() calls at the end; the destructors of the instances then switch
    // processing off.
    const auto stopIfInterrupted = [&s] {
        if (s.interrupted != nullptr && s.interrupted->load())
            throw RenderError("interrupted; nothing was written");
    };
    int64_t done = 0;
    for (;;) {
        stopIfInterrupted();
        const int n = s.source->read(main.left(), main.right(), s.block);
        // The same Ctrl-C may have ended the program writing a streamed
        // input: its end is then no end of the audio.
        stopIfInterrupted();
        if (n <= 0)
            break;
        // The last block may be shorter than s.block, so just the first n frames are copied and
        // processed from here on.
        std::copy(main.left(), main.left() + n, dryLeft.begin());
        std::copy(main.right(), main.right() + n, dryRight.begin());
        main.prepareInputs(n);
        s.plugin->process(main.inputs(), main.outputs(), n, done);
        if (probe) {
            // Refilled for every block, in case the plug-in writes to its inputs. A mono probe
            // still gets (1 + 1) / 2 = 1. Using the same n and done keeps it at the same song
            // position as the main instance.
            std::fill(probe->left(), probe->left() + n, Sample(1));
            std::fill(probe->right(), probe->right() + n, Sample(1));
            probe->prepareInputs(n);
            s.gainProbe->process(probe->inputs(), probe->outputs(), n, done);
        }
        if (s.sink != nullptr)
            s.sink->write(main.outLeft(), main.outRight(), n);
        if (s.plot != nullptr)
            s.plot->add(dryLeft.data(), dryRight.data(), main.outLeft(), main.outRight(),
                        probe ? probe->outLeft() : nullptr, probe ? probe->outRight() : nullptr, n);
        // Raised only after processing, since process() wants the frames before the block: 0 for
        // the first, 512 for the second with full blocks of 512.
        done += n;
        if (s.progress != nullptr)
            s.progress->update(done);
    }
    s.plugin->stop();
    if (s.gainProbe != nullptr)
        s.gainProbe->stop();
    return done;
}

} // namespace

void checkProcessing(PluginInstance& plugin, bool doublePrecision)
{
    AEffect* fx = plugin.effect();
    if (fx->numOutputs < 1)
        throw RenderError("the plug-in has no audio outputs, so there is nothing to render; choose an effect plug-in");
    if (doublePrecision) {
        // The flag and the function pointer must both be there, because process() calls the
        // pointer directly. Inputs are not required: a plug-in without any passes.
        if ((fx->flags & effFlagsCanDoubleReplacing) == 0 || fx->processDoubleReplacing == nullptr)
            throw UsageError("the plug-in does not process 64-bit audio; leave out --double");
    } else if ((fx->flags & effFlagsCanReplacing) == 0 || fx->processReplacing == nullptr) {
        throw RenderError("the plug-in offers only the old accumulating process call, which this host does not "
                          "drive; use a VST 2.4 plug-in with processReplacing");
    }
}

int64_t renderStream(const RenderSetup& setup)
{
    // Checked before any buffer is made or processing starts, so an unsuitable plug-in fails
    // without a frame being read.
    checkProcessing(*setup.plugin, setup.doublePrecision);
    return setup.doublePrecision ? renderWith<double>(setup) : renderWith<float>(setup);
}

} // namespace tessarel::render
