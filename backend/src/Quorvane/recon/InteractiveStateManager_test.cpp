#include "Quorvane/recon/InteractiveStateManager.h"

#include <gtest/gtest.h>


namespace Quorvane {
namespace {

TEST(InteractiveStateJobIndices, EveryIndexPassesUntilAListIsPublishedThenOnlyItsOwn) {
    InteractiveStateManager state;
    EXPECT_TRUE(state.HasJobIndex(0));
    EXPECT_TRUE(state.HasJobIndex(12345)) << "nothing known yet: the hub decides";
    state.PublishJobIndices({7, 0, 3});
    for (std::uint32_t index : {0u, 3u, 7u}) {
        EXPECT_TRUE(state.HasJobIndex(index)) << index;
    }
    for (std::uint32_t index : {1u, 2u, 8u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(state.HasJobIndex(index)) << index;
    }
    state.PublishJobIndices({1});
    EXPECT_TRUE(state.HasJobIndex(1));
    EXPECT_FALSE(state.HasJobIndex(0));
    state.PublishJobIndices({});
    EXPECT_FALSE(state.HasJobIndex(1)) << "a project without jobs has no index";
}

}  // namespace
}  // namespace Quorvane
