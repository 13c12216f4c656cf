#include "FrameBuffers.h"

#include <flatbuffers/flatbuffers.h>
#include <gtest/gtest.h>

namespace {

using namespace velnor;

std::shared_ptr<FrameProfile> ProfileOf(std::size_t points) {
    auto frame = std::make_shared<FrameProfile>();
    ProfileLine line;
    line.points.resize(points);
    line.intensity.resize(points);
    frame->top_profiles.push_back(line);
    frame->bottom_profiles.push_back(line);
    return frame;
}

std::shared_ptr<FramePointCloud> GridCloudOf(std::size_t points) {
    auto cloud = std::make_shared<FramePointCloud>();
    cloud->sequence_name = "run";
    cloud->raw_points.resize(points);
    cloud->points.resize(points);
    cloud->raw_heights.resize(points);
    cloud->heights.resize(points);
    cloud->intensity.resize(points);
    cloud->mesh_vertices.resize(points);
    cloud->grid_points.resize(points);
    cloud->triangles.resize(points);
    cloud->vertex_intensity.resize(points);
    return cloud;
}

// The bound the size check relies on is never below what the builder makes.
TEST(FrameBuffers, UpperBoundsAreNeverBelowTheBuiltSize) {
    for (std::size_t points : {0u, 1u, 7u, 1000u}) {
        SCOPED_TRACE(points);
        const std::vector<std::shared_ptr<FrameProfile>> profiles{ProfileOf(points), ProfileOf(points + 3)};
        flatbuffers::FlatBufferBuilder profileBuilder;
        FrameBuffers::BuildProfileList(profiles, profileBuilder);
        EXPECT_LE(profileBuilder.GetSize(), FrameBuffers::UpperBoundBytes(*profiles[0]) +
                                                FrameBuffers::UpperBoundBytes(*profiles[1]) + 64);

        const std::vector<std::shared_ptr<FramePointCloud>> clouds{GridCloudOf(points)};
        flatbuffers::FlatBufferBuilder cloudBuilder;
        FrameBuffers::BuildPointCloudList(clouds, cloudBuilder);
        EXPECT_LE(cloudBuilder.GetSize(), FrameBuffers::UpperBoundBytes(*clouds[0]) + 64);

        flatbuffers::FlatBufferBuilder reducedBuilder;
        FrameBuffers::BuildReducedProfileList(profiles, reducedBuilder);
        EXPECT_LE(reducedBuilder.GetSize(), FrameBuffers::UpperBoundBytes(*profiles[0]) +
                                                FrameBuffers::UpperBoundBytes(*profiles[1]) + 64);

        auto image = std::make_shared<FrameImage>();
        image->image_data.resize(points);
        const std::vector<std::shared_ptr<FrameImage>> images{image};
        flatbuffers::FlatBufferBuilder imageBuilder;
        FrameBuffers::BuildImageList(images, imageBuilder);
        EXPECT_LE(imageBuilder.GetSize(), FrameBuffers::UpperBoundBytes(*image) + 64);
    }
}

// Frames are built in order while they fit; the first that does not ends
// the buffer. A frame larger than any buffer fits nowhere.
TEST(FrameBuffers, OnlyTheLeadingFramesThatFitAreBuilt) {
    const auto small = GridCloudOf(10);
    const auto large = GridCloudOf(1000);
    const std::size_t smallBytes = FrameBuffers::UpperBoundBytes(*small);
    const std::size_t largeBytes = FrameBuffers::UpperBoundBytes(*large);
    const std::vector<std::shared_ptr<FramePointCloud>> frames{small, small, large, small};
    struct Case {
        std::size_t budget;
        std::size_t fitting;
    };
    const Case cases[] = {
        {64 + 2 * smallBytes + largeBytes + smallBytes, 4},
        {64 + 2 * smallBytes + largeBytes, 3},
        {64 + 2 * smallBytes + largeBytes - 1, 2},
        {64 + smallBytes, 1},
        {smallBytes, 0},
        {0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameBuffers::FramesThatFit(frames, c.budget), c.fitting) << c.budget;
    }
}

}  // namespace
