#pragma once
// One private Xvfb for a whole test program: started before the first test
// (it sets DISPLAY), stopped after the last. `server` points at it meanwhile.
#include <gtest/gtest.h>

#include "tests/gui/xvfb_server.h"

namespace guitest {

class XvfbEnvironment : public ::testing::Environment {
public:
    explicit XvfbEnvironment(XvfbServer*& server) : server_(&server) {}
    void SetUp() override { *server_ = new XvfbServer(); }
    void TearDown() override
    {
        delete *server_;
        *server_ = nullptr;
    }

private:
    XvfbServer** server_;
};

} // namespace guitest
