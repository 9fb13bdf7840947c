// An effect whose editor could not be allocated works on without one: no
// editor flag, the editor operations answer 0, parameters still work.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "plugin/tessarel.h"
#include "tests/support/quiet_host.h"
#include "tests/support/user_folders.h"

namespace {

// While set, the next nothrow allocation fails (the effect allocates its
// editor that way; nothing else in its constructor does).
std::atomic<bool> failNextNothrowAllocation{false};

using tessarel::testing::quietHost;

TEST(MissingEditor, EffectWorksWithoutAWindow)
{
    // Keep the user's own controller file out of it (the effect only reads).
    tessarel::testing::setUserFolders("/nonexistent/tessarel-test", "/nonexistent/tessarel-test");
    failNextNothrowAllocation = true;
    auto effect = std::make_unique<tessarel::vst2::Tessarel>(quietHost);
    ASSERT_FALSE(failNextNothrowAllocation.load()) << "the effect made no nothrow allocation";
    EXPECT_EQ(effect->getEditor(), nullptr);
    AEffect* e = effect->getAeffect();
    EXPECT_EQ(e->flags, 0x1230);
    ERect* rect = nullptr;
    EXPECT_EQ(e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0.0f), 0);
    EXPECT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f), 0);
    e->setParameter(e, 12, 0.0f);
    EXPECT_EQ(e->getParameter(e, 12), 0.0f);
    e->setParameter(e, 12, 1.0f);
    EXPECT_EQ(e->getParameter(e, 12), 1.0f);
    e->dispatcher(e, effSetProgram, 0, 3, nullptr, 0.0f);
    EXPECT_EQ(e->dispatcher(e, effGetProgram, 0, 0, nullptr, 0.0f), 3);
}

} // namespace

// Replaces the nothrow allocation of this test program. It forwards to the
// ordinary allocation, so that the matching delete stays the ordinary one.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (failNextNothrowAllocation.exchange(false))
        return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
