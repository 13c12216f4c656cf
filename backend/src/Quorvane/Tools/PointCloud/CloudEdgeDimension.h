#pragma once

// Gaps and part heights of a row of parts lying side by side across a
// (possibly turned) region of a cloud, along parallel paths.

#include "Quorvane/Tools/PointCloud/CloudEdge.h"
#include "Quorvane/scan/RegionInform.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <cstdint>
#include <vector>

namespace Quorvane::scan {
class ProfileData;
}

namespace Quorvane::tools {

class CloudEdgeDimension {
public:
    struct parm {
        scan::RegionInform::Rectangle region;  // paths run along its width
        double path_spacing = 0.0;
        double bridged_gap = 0.0;  // gaps up to about this long join their runs
        double reserved = 0.0;     // the calling tool's
        std::int32_t part_count = 1;
    };

    struct Run {
        double mean = 0.0;
        std::int32_t count = 0;
        std::int32_t order = 0;
    };

    using Gaps = std::vector<std::vector<std::int32_t>>;  // (left, right) sample indices

    void getEdgeDimension(const scan::ScanPointCloudMesh& mesh, const parm& input,
                          std::vector<CloudEdge::Points>& edges, std::vector<std::vector<double>>& heights,
                          std::vector<std::vector<double>>& widths) const;
    // Splits one path into runs of valid samples and the long gaps between them.
    void process_data(const scan::ProfileData& profile, double bridgedGap, Gaps& gaps,
                      std::vector<Run>& runs) const;
    static bool compare(const Run& a, const Run& b);
    static bool compare1(const std::pair<double, std::int32_t>& a, const std::pair<double, std::int32_t>& b);
};

}  // namespace Quorvane::tools
