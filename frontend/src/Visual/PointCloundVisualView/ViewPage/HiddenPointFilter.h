#pragma once

// Points of a decimated cloud that a nearer point of the same cloud hides
// on screen: one-pixel opaque points in the same pixel show only the
// nearest, so the others cost the software renderer without changing the
// picture. Points too close to a pixel's edge or to another's depth for the
// renderer's rounding to be known are kept.

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include <array>
#include <cstdint>
#include <vector>

namespace Quorvane::visual {

class HiddenPointFilter {
public:
    using Cloud = pcl::PointCloud<pcl::PointXYZRGB>;

    // How the cloud's points reach the screen: `to_view` takes a cloud
    // point to the camera's coordinates (row-major, column vectors, looking
    // along -z), `to_screen` takes those to clip coordinates (its x, y and w
    // rows count), on a viewport `width` x `height` pixels; the camera draws
    // distances from clip[0] to clip[1] in front of it.
    struct Projection {
        std::array<double, 16> to_view{};
        std::array<double, 16> to_screen{};
        std::array<double, 2> clip{};
        bool perspective = false;
        int width = 0;
        int height = 0;
        bool operator==(const Projection& other) const {
            return to_view == other.to_view && to_screen == other.to_screen && clip == other.clip &&
                   perspective == other.perspective && width == other.width && height == other.height;
        }
        bool operator!=(const Projection& other) const { return !(*this == other); }
    };

    // The points of `cloud` that may show, in their order; null when every
    // point may (draw the cloud itself). The result's memory is used again
    // by the next call that finds it held by no one else.
    Cloud::Ptr Visible(const Cloud& cloud, const Projection& projection);

private:
    // Per pixel the nearest distance of a point certainly in it; per point
    // its pixel (-1: not known) and distance.
    std::vector<float> nearest_;
    std::vector<std::int64_t> pixel_;
    std::vector<double> distance_;
    Cloud::Ptr kept_;
};

}  // namespace Quorvane::visual
