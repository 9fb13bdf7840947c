#pragma once
// MIDI learn through the controller proxies, with the per-user file of
// tests/support/learn_file_test.h.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "tests/support/learn_file_test.h"
#include "tests/vst3/vst3_test_host.h"

namespace tessarel::testing {

class Vst3MidiLearnTest : public LearnFileTest {
protected:
    // One block with the proxies of the given controllers moved, in order.
    static void sendControl(Vst3TestHost& host, std::initializer_list<std::pair<int, double>> moves)
    {
        ParamChanges changes;
        int32_t offset = 0;
        for (const auto& [cc, value] : moves)
            changes.add(0x20000 + static_cast<ParamID>(cc), offset += 10, value);
        float buffer[128] = {};
        float* io[2] = {buffer, buffer};
        ASSERT_EQ(host.process(io, io, 128, &changes, nullptr), kResultOk);
    }
};

} // namespace tessarel::testing
