// Debug and sanitizer builds stop at a user-interface call from another
// thread than the one that initialised the component, and at two process
// calls at once.
#include <gtest/gtest.h>

#include <thread>

#include "plugin/vst3/component_factory.h"
#include "tests/vst3/vst3_test_host.h"

namespace tessarel::testing {
namespace {

#if !defined(NDEBUG) || defined(TESSAREL_THREAD_CHECKS)
TEST(Vst3ThreadChecksDeathTest, StateFromAnotherThreadStops)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            void* obj = nullptr;
            vst3::createComponent(IComponent::kIid, &obj);
            Vst3TestHost host(static_cast<IComponent*>(obj));
            std::thread other([&] {
                MemoryStream stream;
                host.component->getState(&stream);
            });
            other.join();
        },
        "getState called outside the host's user-interface thread");
}
#else
TEST(Vst3ThreadChecks, OnlyInDebugAndSanitizerBuilds)
{
    GTEST_SKIP() << "a release build does not check threads";
}
#endif

} // namespace
} // namespace tessarel::testing
