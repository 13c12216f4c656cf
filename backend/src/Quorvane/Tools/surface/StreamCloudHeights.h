#pragma once

#include "Quorvane/scan/ScanPointCloudMesh.h"

namespace Quorvane::tools {

// The 16-bit heights of a cloud a surface tool offers as a stream, from its
// float heights, as the receivers of the cloud event read them: 32000 for an
// empty cell or a code beyond ±30000. Nothing for a cloud without float
// heights or height scale.
class StreamCloudHeights {
public:
    static void Rebuild16Bit(scan::ScanPointCloudMesh& cloud);
};

}  // namespace Quorvane::tools
