/*
 * Joins the clouds of several sensors into one cloud for the upper row and one for the lower. Both
 * Compute overloads copy the area once, split the input by row, pass a lone cloud through by
 * pointer and merge a group of two or more. Meshes are resampled onto a common X grid where the
 * first value written to a cell stays, so they are sorted by column beforehand; processed clouds
 * are simply appended, without their invalid points. For meshes the 16-bit heights are derived
 * last, from the finished float heights.
 */
#include "Quorvane/camera/MergePointCloud.h"

#include "Quorvane/records/LightPoint.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Quorvane::scan {
namespace {

// Marks a cell without a height. 1e9 is exactly representable as a float, so comparing with == is
// reliable.
constexpr float kEmptyHeight = 1e9f;

// floor(span / step) + 1 as a grid width, or 0 when that is no usable grid.
std::int32_t GridWidth(double span, double step) {
    // A zero step gives infinity or NaN here, and the next line turns both into 0. A span of 9 at
    // step 1 gives 10 columns, since both ends count.
    const double columns = span / step;
    // Written as !(step > 0.0) so that a NaN step is refused too. The upper bound also keeps the
    // cast below within 32 bits.
    if (!(step > 0.0) || !std::isfinite(columns) || columns < 0.0 || columns >= MergePointCloud::kMaxMergedCells) {
        return 0;
    }
    return static_cast<std::int32_t>(std::floor(columns)) + 1;
}

// A mesh whose arrays do not hold its grid is not read.
bool HoldsItsGrid(const ScanPointCloudMesh& mesh) {
    // The merge loops index by width and height without further bounds checks on the heights, so a
    // mesh failing this must be skipped whole.
    return mesh.width_ > 0 && mesh.height_ > 0 && mesh.heights_.size() >= mesh.CellCount() &&
           std::isfinite(mesh.x_pitch_) && std::isfinite(mesh.x_origin_);
}

// The 16-bit heights recomputed from the float heights.
void Rebuild16(ScanPointCloudMesh& mesh) {
    // A zero pitch would divide by zero below; such a mesh keeps the 16-bit heights it has.
    if (!mesh.is_16bit_type_ || mesh.heights_.empty() || mesh.z_pitch_ == 0.0) {
        return;
    }
    // A mesh passed through alone never went through HoldsItsGrid, so its heights may be fewer
    // than its cells; the remainder stays invalid.
    const std::size_t cells = std::min(mesh.CellCount(), mesh.heights_.size());
    mesh.heights16_.assign(mesh.CellCount(), SInvalidValue16);
    for (std::size_t i = 0; i < cells; ++i) {
        const double h = mesh.heights_[i];
        // Skips the empty marker 1e9 and, through the negated comparison, NaN.
        if (!(h <= 999999999.0)) {
            continue;
        }
        const double d = (h - mesh.z_offset_) / mesh.z_pitch_;
        // The range is tested before the cast, which would be undefined for a value that does not
        // fit. The cast truncates: with offset 0 and pitch 0.01, a height of 1.999 gives 199.
        // Heights out of range stay invalid.
        if (d >= -CodeLimit16 && d <= CodeLimit16) {
            mesh.heights16_[i] = static_cast<std::int16_t>(d);
        }
    }
}

MeshPtr MergeMeshes(std::vector<std::pair<std::uint32_t, MeshPtr>> list, const MergeArea& area) {
    // The fill below is first come, first served, so this order decides who wins an overlap. The
    // list is a copy, so the caller's order is unchanged. Equal columns have no defined order
    // among themselves.
    std::sort(list.begin(), list.end(), MergePointCloud::XAscend);
    // The mesh with the smallest column sets the pitches, the row count and the intensity flag for
    // all. The list must not be empty.
    const ScanPointCloudMesh& first = *list.front().second;
    const std::int32_t width = GridWidth(area.x_end - area.x_begin, first.x_pitch_);
    const std::int32_t rows = first.height_;
    // The product is formed in double because two 32-bit counts could overflow: 20000 by 20000 is
    // 400 million cells, above the limit of 268435456.
    if (width == 0 || rows <= 0 || static_cast<double>(width) * rows >= MergePointCloud::kMaxMergedCells) {
        return nullptr;
    }
    auto merged = std::make_shared<ScanPointCloudMesh>();
    // Rebuild16 leaves a mesh without this flag untouched, so the merged 16-bit heights depend on
    // it.
    merged->is_16bit_type_ = true;
    merged->x_origin_ = area.x_begin;
    merged->x_end_ = area.x_end;
    merged->z_min_ = area.z_minimum;
    merged->z_max_ = area.z_maximum;
    merged->x_pitch_ = first.x_pitch_;
    merged->y_pitch_ = first.y_pitch_;
    merged->z_pitch_ = first.z_pitch_;
    merged->height_ = rows;
    merged->y_origin_ = first.y_origin_;
    merged->y_end_ = first.y_end_;
    merged->has_intensity_ = first.has_intensity_;
    merged->width_ = width;
    const std::size_t cells = merged->CellCount();
    merged->heights_.assign(cells, kEmptyHeight);
    merged->heights16_.assign(cells, SInvalidValue16);
    merged->intensity_.assign(cells, 0);

    for (const auto& [column, mesh] : list) {
        if (!HoldsItsGrid(*mesh)) {
            continue;
        }
        // Too short an intensity array costs the mesh only its intensity; its heights are merged
        // and those cells keep 0.
        const bool withIntensity = merged->has_intensity_ && mesh->intensity_.size() >= mesh->CellCount();
        const std::int32_t commonRows = std::min(rows, mesh->height_);
        for (std::int32_t r = 0; r < commonRows; ++r) {
            for (std::int32_t c = 0; c < mesh->width_; ++c) {
                const std::size_t source = static_cast<std::size_t>(r) * mesh->width_ + c;
                const float h = mesh->heights_[source];
                // An empty cell leaves its target open for a mesh with a larger column.
                if (h == kEmptyHeight) {
                    continue;
                }
                // Nearest merged column for this cell. With the mesh starting at X 4, the area at
                // 0 and both pitches 1, cell 2 lands in column 6; a mesh starting at -2 gives -2
                // for cell 0, which is dropped.
                const double t =
                    std::round((mesh->x_origin_ - merged->x_origin_ + c * mesh->x_pitch_) / merged->x_pitch_);
                // Tested while still a double, so negative, huge or NaN positions never reach the
                // cast to an index.
                if (!(t >= 0.0 && t < width)) {
                    continue;
                }
                const std::size_t target = static_cast<std::size_t>(r) * width + static_cast<std::size_t>(t);
                if (merged->heights_[target] != kEmptyHeight) {
                    continue;  // the mesh with the smaller column filled it
                }
                merged->heights_[target] = h;
                if (withIntensity) {
                    merged->intensity_[target] = mesh->intensity_[source];
                }
            }
        }
    }
    return merged;
}

// Appends points without placing them on a grid, so points from overlapping sensors are all kept.
// The list comes in sensor id order, not column order, and its first cloud supplies the shared
// attributes. It must not be empty.
ProCloudPtr MergeProClouds(const std::vector<ProCloudPtr>& list, const MergeArea& area, bool upper) {
    const ScanProPointCloud& first = *list.front();
    auto merged = std::make_shared<ScanProPointCloud>();
    merged->y_pitch_ = first.y_pitch_;
    merged->z_pitch_ = first.z_pitch_;
    merged->offset_z_ = first.offset_z_;  // the height reference of its 16-bit form
    merged->y_min_ = first.y_min_;
    merged->y_max_ = first.y_max_;
    merged->y_count_ = first.y_count_;
    merged->has_intensity_ = first.has_intensity_;
    merged->x_min_ = area.x_begin;
    merged->x_max_ = area.x_end;
    merged->z_min_ = area.z_minimum;
    merged->z_max_ = area.z_maximum;
    merged->x_pitch_ = (area.x_end - area.x_begin) * 1.6666666666666667e-05;
    // The upper group takes over the first cloud's column count; the lower one counts columns over
    // the area at the first cloud's own pitch, so 60 at 0.5 gives 121.
    merged->x_count_ = upper ? first.x_count_ : GridWidth(area.x_end - area.x_begin, first.x_pitch_);
    // Runs from the last cloud to the first, so the points of the last sensor id lead the result.
    for (auto cloud = list.rbegin(); cloud != list.rend(); ++cloud) {
        const ScanProPointCloud& source = **cloud;
        if (source.x_count_ <= 0 || source.y_count_ <= 0) {
            continue;
        }
        const std::size_t rows = static_cast<std::size_t>(source.y_count_);
        const std::size_t width = static_cast<std::size_t>(source.x_count_);
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t c = 0; c < width; ++c) {
                const std::size_t index = r * width + c;
                if (index >= source.points64_.size()) {
                    break;  // the cloud holds fewer points than its grid
                }
                if (source.points64_[index].z_ == InvalidValue) {
                    continue;
                }
                merged->points64_.push_back(source.points64_[index]);
                if (merged->has_intensity_) {
                    // One entry per point keeps the two lists in step, with 0 where the source has
                    // no intensity for the point.
                    merged->intensity_.push_back(index < source.intensity_.size() ? source.intensity_[index] : 0);
                }
            }
        }
    }
    // Invalid points were left out, so the list is a grid no more.
    merged->is_grid_ = merged->points64_.size() ==
                       static_cast<std::size_t>(std::max(merged->x_count_, 0)) *
                           static_cast<std::size_t>(std::max(merged->y_count_, 0));
    return merged;
}

// Row 0 goes to the upper list and any other row to the lower. Null clouds are dropped, and false
// means that none was left. Map order is kept.
template <class Map, class Cloud>
bool SplitGroups(const Map& input, std::vector<std::pair<std::uint32_t, Cloud>>& upper,
                 std::vector<std::pair<std::uint32_t, Cloud>>& lower) {
    for (const auto& [sensorId, entry] : input) {
        const auto& [row, column, cloud] = entry;
        if (cloud) {
            (row == 0 ? upper : lower).emplace_back(column, cloud);
        }
    }
    return !upper.empty() || !lower.empty();
}

}  // namespace

// An invalid area returns false and leaves an earlier valid one in force; it does not disable the
// merge.
bool MergePointCloud::SetCoordinate(const setting::MainMeasurementAreaSetting& area) { return area_.Apply(area); }

// Compares the sensor columns, not X positions.
bool MergePointCloud::XAscend(const std::pair<std::uint32_t, MeshPtr>& a,
                              const std::pair<std::uint32_t, MeshPtr>& b) {
    return a.first < b.first;
}

bool MergePointCloud::Compute(const SensorMeshMap& input, MeshPair& output) const {
    // One copy serves the whole call, so an area applied meanwhile takes effect only with the next
    // call.
    const MergeArea area = GetArea();
    std::vector<std::pair<std::uint32_t, MeshPtr>> upper, lower;
    if (!area.enabled || !SplitGroups(input, upper, lower)) {
        return false;
    }
    MeshPair result;
    for (auto [list, slot] : {std::pair{&upper, &std::get<0>(result)}, std::pair{&lower, &std::get<1>(result)}}) {
        if (list->size() == 1) {
            *slot = list->front().second;
        } else if (list->size() > 1) {
            *slot = MergeMeshes(*list, area);
            // One group without a usable grid fails both; the output is still untouched, as
            // results are collected in a local pair.
            if (!*slot) {
                return false;
            }
        }
    }
    // A lone mesh is the caller's own object, so its 16-bit heights are rewritten in place.
    for (const MeshPtr& mesh : {std::get<0>(result), std::get<1>(result)}) {
        if (mesh) {
            Rebuild16(*mesh);
        }
    }
    output = std::move(result);
    return true;
}

bool MergePointCloud::Compute(const SensorProCloudMap& input, ProCloudPair& output) const {
    const MergeArea area = GetArea();
    std::vector<std::pair<std::uint32_t, ProCloudPtr>> upper, lower;
    if (!area.enabled || !SplitGroups(input, upper, lower)) {
        return false;
    }
    auto merge = [&](const std::vector<std::pair<std::uint32_t, ProCloudPtr>>& list, bool isUpper) -> ProCloudPtr {
        if (list.empty()) {
            return nullptr;
        }
        // The result shares the input cloud, so a later change to one shows in the other.
        if (list.size() == 1) {
            return list.front().second;
        }
        std::vector<ProCloudPtr> clouds;
        for (const auto& entry : list) {
            clouds.push_back(entry.second);
        }
        return MergeProClouds(clouds, area, isUpper);
    };
    output = ProCloudPair{merge(upper, true), merge(lower, false)};
    return true;
}

}  // namespace Quorvane::scan
