// The tests' surroundings, made before the first test and removed after the last.
#include "studio_env.h"

#include <gtest/gtest.h>

namespace studiotest {
namespace {

class StudioEnvironment : public testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(PrepareSurroundings()) << "HARMOREL_DRAWER: " << Drawer(); }
    void TearDown() override { CleanUpSurroundings(); }
};

[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new StudioEnvironment);

} // namespace
} // namespace studiotest
