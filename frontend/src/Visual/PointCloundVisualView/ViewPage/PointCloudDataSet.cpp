/*
 * Gathers display points and derives bounds, centre, scale, point colours and a 20-step legend
 * from them. Finish measures the whole cloud and hands over to FinishWithBounds, or in colour
 * range mode 2 lets only the points inside a box count; both ways end in Close, which does the
 * deriving. The bounds live in the data set and a later finish widens them, so they have to start
 * inverted and the points have to be added before the finish that should show them. The tool data
 * set has a shorter Finish of its own, without legend, centre or scale.
 */
#include "Visual/PointCloundVisualView/ViewPage/PointCloudDataSet.h"

#include <algorithm>
#include <cmath>

namespace Quorvane::visual {

namespace {

constexpr double kFloatEpsilon = 1.1920929e-7;
constexpr double kDoubleEpsilon = 2.220446049250313e-16;

// The clamp comes before the cast, which would otherwise wrap 256 round to 0.
std::uint8_t Byte(long value) {
    return static_cast<std::uint8_t>(std::clamp<long>(value, 0, 255));
}

// Grey 127 to 255 of h in a range of R from its lowest; a flat range is 127.
std::uint8_t HeightGrey(double fromLowest, double range) {
    if (std::fabs(range) <= kFloatEpsilon) {
        return 127;
    }
    // In a range of 10, a height of 5 gives 64 + 127 = 191 and the top gives 128 + 127 = 255.
    return Byte(std::lround(fromLowest * 128.0 / range) + 127);
}

void Paint(pcl::PointXYZRGB& point, const ColorEntry& colour) {
    point.r = colour.red;
    point.g = colour.green;
    point.b = colour.blue;
}

void Paint(pcl::PointXYZRGB& point, std::uint8_t grey) {
    point.r = point.g = point.b = grey;
}

// Points lower the minimum and raise the maximum.
template <class Accept>
void Widen(const pcl::PointCloud<pcl::PointXYZRGB>& cloud, std::array<float, 3>& minimum,
           std::array<float, 3>& maximum, Accept accept) {
    for (const auto& p : cloud.points) {
        if (!accept(p)) {
            continue;
        }
        const float values[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            minimum[k] = std::min(minimum[k], values[k]);
            maximum[k] = std::max(maximum[k], values[k]);
        }
    }
}

// A cloud of which no point counted gets empty bounds at 0, not inverted
// ones; an empty cloud keeps them open for its points to come.
void CloseBounds(const pcl::PointCloud<pcl::PointXYZRGB>& cloud, std::array<float, 3>& minimum,
                 std::array<float, 3>& maximum) {
    for (int k = 0; k < 3; ++k) {
        if (!cloud.points.empty() && minimum[k] > maximum[k]) {
            minimum[k] = maximum[k] = 0.0f;
        }
    }
}

pcl::PointCloud<pcl::PointXYZRGB>::Ptr EmptyCloud() {
    auto cloud = pcl::make_shared<pcl::PointCloud<pcl::PointXYZRGB>>();
    cloud->width = 0;
    cloud->height = 0;
    cloud->is_dense = true;
    return cloud;
}

void Append(pcl::PointCloud<pcl::PointXYZRGB>& cloud, const pcl::PointXYZRGB& point) {
    cloud.points.push_back(point);
    // PCL expects width times height to equal the number of points, so both are set again after
    // the push.
    cloud.width = static_cast<std::uint32_t>(cloud.points.size());
    cloud.height = 1;
}

}  // namespace

ColorEntry HeightColor(long level) {
    const long v = std::clamp<long>(level, 0, 255);
    ColorEntry colour;
    // Level 127 gives blue 1 and green 254, 128 pure green, 129 green 253 and red 2, and 255 green
    // 1 and red 254, so the branches meet without a jump.
    if (v <= 127) {
        colour.blue = Byte(255 - 2 * v);
        colour.green = Byte(2 * v);
    } else if (v == 128) {
        colour.green = 255;
    } else {
        colour.green = Byte(511 - 2 * v);
        colour.red = Byte(2 * v - 256);
    }
    return colour;
}

PointCloudDataSet::PointCloudDataSet() : cloud(EmptyCloud()) {}

void PointCloudDataSet::AddPoint(const pcl::PointXYZRGB& point) {
    Append(*cloud, point);
}

void PointCloudDataSet::SetColorRange(std::uint8_t mode, float minimumValue, float maximumValue) {
    // A new data set is in mode 0, so a call with mode 0 returns here too, without storing the
    // range or finishing.
    if (mode == color_range_mode) {
        return;
    }
    color_min = minimumValue;
    color_max = maximumValue;
    color_range_mode = mode;
    Finish();
}

void PointCloudDataSet::ProposeBox(const std::array<float, 3>& low, const std::array<float, 3>& high) {
    // An empty manipulator box is set around the whole cloud.
    if (manipulator_box && manipulator_box->size_x == 0.0 && !cloud->points.empty()) {
        // The box is in scan order and the bounds are in display order, so index 2 feeds y and
        // index 1 feeds z. The added 0.5 keeps a flat side from having size 0: x from 0 to 2 gives
        // 2.5.
        ColorRangeBox box;
        box.min_x = low[0];
        box.min_y = low[2];
        box.min_z = low[1];
        box.size_x = high[0] - low[0] + 0.5;
        box.size_y = high[2] - low[2] + 0.5;
        box.size_z = high[1] - low[1] + 0.5;
        proposed_box = box;
    }
}

void PointCloudDataSet::Finish() {
    // A minimum of 1e9 above a maximum of -1e9 marks an axis that no point has reached; the first
    // point replaces both.
    std::array<float, 3> low{1e9f, 1e9f, 1e9f};
    std::array<float, 3> high{-1e9f, -1e9f, -1e9f};
    Widen(*cloud, low, high, [](const pcl::PointXYZRGB&) { return true; });
    if (color_range_mode != 2) {
        FinishWithBounds(low, high, true);
        return;
    }
    if (manipulator_box) {
        const ColorRangeBox& b = *manipulator_box;
        // Scan y is display z and scan z is the display height, hence the order y, z, x for sizes
        // and minimums alike. Without a manipulator box, color_range_box keeps the values it
        // already holds.
        color_range_box = {b.size_y, b.size_z, b.size_x, b.min_y, b.min_z, b.min_x};
    }
    const auto& box = color_range_box;
    // Points on the box's faces count as inside. Those outside do not move the bounds but are
    // still painted, with their height clamped to the range by the palette.
    Widen(*cloud, minimum, maximum, [&box](const pcl::PointXYZRGB& p) {
        return p.x >= box[5] && p.x <= box[5] + box[2] && p.y >= box[4] && p.y <= box[4] + box[1] &&
               p.z >= box[3] && p.z <= box[3] + box[0];
    });
    ProposeBox(low, high);
    Close(true);
}

void PointCloudDataSet::FinishWithBounds(const std::array<float, 3>& low, const std::array<float, 3>& high,
                                         bool paint) {
    // Merging instead of assigning keeps the bounds of an earlier finish, and the inverted bounds
    // of an empty cloud change nothing here.
    for (int k = 0; k < 3; ++k) {
        minimum[k] = std::min(minimum[k], low[k]);
        maximum[k] = std::max(maximum[k], high[k]);
    }
    ProposeBox(low, high);
    Close(paint);
}

PointCloudDataSet::Palette::Palette(std::uint8_t mode, float minimumValue, float maximumValue)
    : mode_(mode), low_(minimumValue), high_(maximumValue), range_(static_cast<double>(maximumValue) - low_) {
    // A flat range takes the factor 1 to avoid dividing by almost zero; the clamped height then
    // lies at low_, which is level 0.
    k_ = std::fabs(range_) <= kFloatEpsilon ? 1.0 : 255.0 / range_;
}

ColorEntry PointCloudDataSet::Palette::Of(float y) const {
    // std::clamp needs low_ to be no higher than high_. Close has put the bounds in that order by
    // the time a cloud with points is painted.
    const double h = std::clamp<double>(y, low_, high_);
    if (mode_ == 0) {
        return HeightColor(std::lround((h - low_) * k_));
    }
    ColorEntry grey;
    grey.red = grey.green = grey.blue = HeightGrey(h - low_, range_);
    return grey;
}

void PointCloudDataSet::Close(bool paint) {
    CloseBounds(*cloud, minimum, maximum);
    if (color_range_mode == 1) {
        // The range may be given in either order, 10 and 0 as well as 0 and 10. It replaces the
        // measured heights, so centre, scale, colours and legend all follow it.
        minimum[1] = std::min(color_min, color_max);
        maximum[1] = std::max(color_min, color_max);
    }
    for (int k = 0; k < 3; ++k) {
        centre[k] = (minimum[k] + maximum[k]) * 0.5f;
    }
    // An empty cloud's sides are negative; the 0 put in for x keeps the extent from falling below
    // zero, and the scale then stays 1.
    const float extent =
        std::max({std::max(maximum[0] - minimum[0], 0.0f), maximum[1] - minimum[1], maximum[2] - minimum[2]});
    const float smallest = *std::min_element(target_size.begin(), target_size.end());
    display_scale = fit && extent > 0.0f ? smallest / extent : 1.0f;

    const double low = minimum[1];
    const double range = static_cast<double>(maximum[1]) - low;
    const double k = std::fabs(range) <= kFloatEpsilon ? 1.0 : 255.0 / range;
    if (paint && (color_mode == 0 || color_mode == 1)) {
        // The palette copies the bounds, so it is made after a fixed range has replaced the
        // heights.
        const Palette palette = HeightPalette();
        for (auto& p : cloud->points) {
            Paint(p, palette.Of(p.y));
        }
    }
    if (range < 0.0) {
        return;  // no point yet: no legend
    }
    // Twenty entries have 19 gaps, so entry 0 lies at the minimum and entry 19 at the maximum.
    // Over 0 to 10 the step is about 0.53.
    const double step = range / 19.0;
    for (int i = 0; i < 20; ++i) {
        ColorEntry entry;
        if (color_mode == 0) {
            entry = HeightColor(std::lround(i * step * k));
        } else if (color_mode == 2) {
            entry.blue = entry.green = entry.red = legend_grey;
        } else {
            entry.blue = entry.green = entry.red = HeightGrey(i * step, range);
        }
        entry.value = static_cast<float>(low + i * step);
        legend[static_cast<std::size_t>(i)] = entry;
    }
}

PointToolReGenPointCloudDataSet::PointToolReGenPointCloudDataSet() : cloud(EmptyCloud()) {}

void PointToolReGenPointCloudDataSet::AddPoint(const pcl::PointXYZRGB& point) {
    Append(*cloud, point);
}

void PointToolReGenPointCloudDataSet::Finish() {
    Widen(*cloud, minimum, maximum, [](const pcl::PointXYZRGB&) { return true; });
    CloseBounds(*cloud, minimum, maximum);
    if (color_mode != 0 && color_mode != 1) {
        return;
    }
    const double low = minimum[1];
    const double range = static_cast<double>(maximum[1]) - low;
    // This limit is finer than the one in HeightGrey: a range between the two is still spread over
    // the colours in mode 0 but is a single grey in mode 1.
    const double k = std::fabs(range) <= kDoubleEpsilon ? 1.0 : 255.0 / range;
    for (auto& p : cloud->points) {
        if (color_mode == 0) {
            Paint(p, HeightColor(std::lround((p.y - low) * k)));
        } else {
            Paint(p, HeightGrey(p.y - low, range));
        }
    }
}

}  // namespace Quorvane::visual
