// The desktop's point-cloud messages: the first byte picks the frame stream
// or a tool's stream and the mesh; the rest is the message. Decoding must
// refuse what it cannot read without throwing, and conversion and the mesh
// build must stay inside the decoded lists.

#include "Visual/PointCloundVisualView/FrameDecoding/PointCloudFrameDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Quorvane::visual::FramePointCloud;
using Quorvane::visual::PointCloudFrameDecoder;

void ConvertAndMesh(FramePointCloud& cloud, bool mesh) {
    PointCloudFrameDecoder::ConvertRawValues(cloud);
    if (mesh) {
        cloud.BuildGridMesh();
        for (const auto& triangle : cloud.mesh_triangles) {
            for (std::uint32_t vertex : triangle) {
                if (vertex >= cloud.mesh_vertices.size()) {
                    std::abort();
                }
            }
        }
        if (cloud.has_intensity && !cloud.mesh_intensity.empty() &&
            cloud.mesh_intensity.size() != cloud.mesh_vertices.size()) {
            std::abort();
        }
    } else {
        PointCloudFrameDecoder::ExpandToPoints(cloud);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool tool = (data[0] & 1) != 0;
    const bool mesh = (data[0] & 2) != 0;
    auto raw = std::make_shared<std::string>(reinterpret_cast<const char*>(data + 1), size - 1);
    if (tool) {
        std::vector<Quorvane::visual::ToolCloudEntry> entries;
        PointCloudFrameDecoder::DecodeToolStream(raw, entries);
        for (auto& entry : entries) {
            if (entry.cloud) {
                ConvertAndMesh(*entry.cloud, mesh);
            }
        }
        return 0;
    }
    const auto [ok, frame] = PointCloudFrameDecoder::DecodeRawFrame(raw);
    if (ok) {
        for (const auto& cloud : frame->clouds) {
            if (cloud->is_grid &&
                cloud->raw_heights.size() != static_cast<std::size_t>(cloud->rows) * cloud->columns) {
                std::abort();
            }
            ConvertAndMesh(*cloud, mesh);
        }
    } else if (frame) {
        std::abort();
    }
    return 0;
}
