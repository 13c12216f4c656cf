#pragma once

// Writes the point-cloud frame the 3-D view shows to files of the chosen
// kind: one binary STL mesh of all clouds, or per cloud a coordinate, depth
// or brightness image or a PCD or PLY point list. It decodes its own copy of
// the frame message and runs on a worker of the task executor. Every file
// goes to a temporary name beside its target first; the targets are replaced
// only once all files are written, so a failed or cancelled export leaves
// none of its files and every file it would have replaced as it was. Paths
// are UTF-8 bytes (what QFile::encodeName gives on Linux).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::visual {

struct PointCloudExportOptions {
    // The 16-bit depth image's range in millimetres.
    float depth_range_min = -54.0f;
    float depth_range_max = 54.0f;
    // After each cloud: clouds done, clouds in all.
    std::function<void(std::size_t, std::size_t)> progress;
    // Looked at between clouds.
    const std::atomic<bool>* cancel = nullptr;
};

struct PointCloudExportOutcome {
    std::vector<std::string> written;
    // Why something was not written; empty when everything was.
    std::string problem;
    bool cancelled = false;
    bool Succeeded() const { return problem.empty() && !cancelled; }
};

// The files an export of this frame as this kind would write, in order; none,
// with the reason, when it would write nothing. Writes nothing itself.
struct PointCloudExportPlan {
    std::vector<std::string> names;
    std::string problem;
};
PointCloudExportPlan PlanPointCloudExport(const std::string& path,
                                          const std::shared_ptr<const std::string>& frame,
                                          const std::string& kind);

// kind: ".stl", ".tiff", "brightness.bmp", "brightness.tiff", "depth.tiff-16",
// "depth.tiff-32", ".pcd" or ".ply", in any letter case.
PointCloudExportOutcome SavePointCloudData(const std::string& path,
                                           const std::shared_ptr<const std::string>& frame,
                                           const std::string& kind,
                                           const PointCloudExportOptions& options = {});

bool WriteStlFile(const std::string& path, const std::vector<std::array<float, 3>>& vertices,
                  const std::vector<std::array<std::uint32_t, 3>>& triangles);

// The name part of the cloud with this index: "-Top", "-Bottom", then "-2", "-3", ...
std::string CloudSuffix(std::size_t index);

}  // namespace Quorvane::visual
