#pragma once
// Shared by the MIDI learn tests: a fresh private HOME and XDG_CONFIG_HOME
// for every test (no test touches the real user's file), the per-user file
// inside it, and event blocks as a host builds them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugin/vst/aeffect.h"
#include "tests/support/user_folders.h"

namespace tessarel::miditest {

using Bytes = std::vector<unsigned char>;
constexpr std::size_t kFileSize = 275;
constexpr std::size_t kBlockSize = 147;

inline Bytes readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, const Bytes& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A complete file: a recognisable preserved block and every controller
// unassigned.
inline Bytes unassignedFile()
{
    Bytes bytes(kFileSize, 31);
    for (std::size_t i = 0; i < kBlockSize; ++i)
        bytes[i] = static_cast<unsigned char>(0xA0 ^ i);
    return bytes;
}

inline void bind(Bytes& file, int controller, int entry)
{
    file[kBlockSize + controller] = static_cast<unsigned char>(entry);
}

class PrivateHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessarel-midi-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        tessarel::testing::setUserFolders(root / "home", root / "config");
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path folder() const { return root / "config" / "Tessarel"; }
    std::filesystem::path userFile() const { return folder() / "Tessarel.dat"; }

    std::filesystem::path root;
};

// One block of events, with the pointer array as long as the host needs.
class EventBlock {
public:
    EventBlock& midi(int status, int data1, int data2)
    {
        VstMidiEvent& e = midi_.emplace_back();
        e.type = kVstMidiType;
        e.byteSize = sizeof(VstMidiEvent);
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(data1);
        e.midiData[2] = static_cast<char>(data2);
        order_.push_back(reinterpret_cast<VstEvent*>(&e));
        return *this;
    }
    // The frame of the last MIDI event in its block.
    EventBlock& delta(int32_t frame)
    {
        midi_.back().deltaFrames = frame;
        return *this;
    }
    // Control change on channel 1..16.
    EventBlock& cc(int controller, int value, int channel = 1)
    {
        return midi(0xB0 | (channel - 1), controller, value);
    }
    EventBlock& sysEx()
    {
        VstEvent& e = other_.emplace_back();
        e.type = kVstSysExType;
        e.byteSize = sizeof(VstEvent);
        // A sysex record whose bytes would read as a control change.
        e.data[8] = static_cast<char>(0xB0);
        e.data[9] = 7;
        e.data[10] = 100;
        order_.push_back(&e);
        return *this;
    }
    EventBlock& nullEvent()
    {
        order_.push_back(nullptr);
        return *this;
    }

    VstEvents* events(int32_t numEvents)
    {
        const std::size_t slots = order_.size() < 2 ? 2 : order_.size();
        storage_.assign((offsetof(VstEvents, events) + slots * sizeof(VstEvent*)) / sizeof(intptr_t) + 1, 0);
        auto* block = reinterpret_cast<VstEvents*>(storage_.data());
        block->numEvents = numEvents;
        auto** pointers = reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(block) + offsetof(VstEvents, events));
        for (std::size_t i = 0; i < order_.size(); ++i)
            pointers[i] = order_[i];
        return block;
    }
    VstEvents* events() { return events(static_cast<int32_t>(order_.size())); }

private:
    std::deque<VstMidiEvent> midi_;
    std::deque<VstEvent> other_;
    std::vector<VstEvent*> order_;
    std::vector<intptr_t> storage_;
};

} // namespace tessarel::miditest
