// The tests' surroundings, made before the first test and removed after the last;
// every test starts from no stored settings or window places and the toolkit's own
// screen, whatever a test before it in the same process left behind.
#include "studio_env.h"

#include <gtest/gtest.h>
#include <muimaster/muitest.h>

namespace studiotest {
namespace {

class StudioEnvironment : public testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(PrepareSurroundings()) << "HARMOREL_DRAWER: " << Drawer(); }
    void TearDown() override { CleanUpSurroundings(); }
};

class CleanStart : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override
    {
        ForgetAllSettings();
        MuiTestSetScreenSize(0, 0);
    }
};

[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new StudioEnvironment);

[[maybe_unused]] const bool g_cleanStart = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new CleanStart);
    return true;
}();

} // namespace
} // namespace studiotest
