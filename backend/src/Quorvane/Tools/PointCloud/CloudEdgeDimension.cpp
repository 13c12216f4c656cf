#include "Quorvane/Tools/PointCloud/CloudEdgeDimension.h"

#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Quorvane::tools {

bool CloudEdgeDimension::compare(const Run& a, const Run& b) {
    return a.count > b.count;
}

bool CloudEdgeDimension::compare1(const std::pair<double, std::int32_t>& a,
                                  const std::pair<double, std::int32_t>& b) {
    return a.second < b.second;
}

void CloudEdgeDimension::process_data(const scan::ProfileData& profile, double bridgedGap, Gaps& gaps,
                                      std::vector<Run>& runs) const {
    const auto& z = profile.profile_data_z32;
    if (z.empty() || !IsUsableGridPitch(profile.resolution) || !std::isfinite(bridgedGap)) {
        return;
    }
    const double shortest = std::ceil(bridgedGap / profile.resolution + 0.5);
    if (!(shortest >= 2.0)) {
        return;
    }
    const auto longer = static_cast<std::int64_t>(std::min(shortest, 1e9));
    bool inRun = false;
    double sum = 0.0;
    std::int32_t count = 0, order = 0;
    std::int64_t last = 0;  // last valid sample of the current run
    const auto close = [&]() {
        runs.push_back({sum / count, count, order++});
        sum = 0.0, count = 0;
    };
    for (std::size_t i = 0; i < z.size(); ++i) {
        if (!IsMeasured(z[i])) {
            continue;
        }
        const auto at = static_cast<std::int64_t>(i);
        // Only a gap longer than the bridged length parts two runs.
        if (inRun && at - last > longer) {
            close();
            gaps.push_back({static_cast<std::int32_t>(last), static_cast<std::int32_t>(at)});
        }
        inRun = true;
        sum += z[i];
        ++count;
        last = at;
    }
    // A run that reaches the path's end is a part too.
    if (inRun) {
        close();
    }
}

void CloudEdgeDimension::getEdgeDimension(const scan::ScanPointCloudMesh& mesh, const parm& input,
                                          std::vector<CloudEdge::Points>& edges,
                                          std::vector<std::vector<double>>& heights,
                                          std::vector<std::vector<double>>& widths) const {
    scan::ScanPointCloudMesh grid;
    CloudEdge::RegionGrid(mesh, input.region, grid);
    const std::int32_t columns = grid.width_, rows = grid.height_;
    if (columns <= 0 || rows <= 0 || grid.heights_.size() < grid.CellCount() || input.part_count < 1) {
        return;
    }
    const double rowPitch = grid.y_pitch_;
    CloudEdge::Indices indices;
    CloudEdge().getCloudKeyData(input.region, {true, {std::max(rowPitch, input.path_spacing), rowPitch}},
                                indices, {0.0, 0.0});
    const auto parts = static_cast<std::size_t>(input.part_count);
    for (const std::uint32_t row : indices) {
        if (row >= static_cast<std::uint32_t>(rows)) {
            continue;
        }
        scan::ProfileData profile;
        profile.uniform_sampling = true;
        profile.resolution = grid.x_pitch_;
        const auto begin = grid.heights_.begin() + static_cast<std::ptrdiff_t>(row) * columns;
        profile.profile_data_z32.assign(begin, begin + columns);
        Gaps gaps;
        std::vector<Run> runs;
        process_data(profile, input.bridged_gap, gaps, runs);
        if (gaps.size() + 1 == parts) {
            CloudEdge::Points points;
            std::vector<double> gapWidths;
            for (const auto& gap : gaps) {
                for (const std::int32_t column : {gap[0], gap[1]}) {
                    CloudEdge::CloudEdgePoint point;
                    grid.GetPoint(column, static_cast<std::int32_t>(row), point.x, point.y);
                    point.z = profile.profile_data_z32[static_cast<std::size_t>(column)];
                    points.push_back(point);
                }
                gapWidths.push_back((gap[1] - gap[0]) * grid.x_pitch_);
            }
            edges.push_back(std::move(points));
            widths.push_back(std::move(gapWidths));
        }
        if (runs.size() >= parts) {
            std::stable_sort(runs.begin(), runs.end(), compare);
            std::vector<std::pair<double, std::int32_t>> kept;
            for (std::size_t i = 0; i < parts; ++i) {
                kept.emplace_back(runs[i].mean, runs[i].order);
            }
            std::sort(kept.begin(), kept.end(), compare1);
            std::vector<double> means;
            for (const auto& [mean, order] : kept) {
                means.push_back(mean);
            }
            heights.push_back(std::move(means));
        }
    }
}

}  // namespace Quorvane::tools
