#pragma once

#include "Quorvane/recon/LineParseWorker.h"

namespace Quorvane {

// Parses the camera's raw line buffers with the line-data parsing strategy
// of the series in force, so that parsing runs neither on the camera's
// callback thread nor on the reconstruction's; consumes while FPGA sampling
// is off.
class ImgLightLineParseThread : public LineParseWorker<ImgLightLineParseThread> {
public:
    ~ImgLightLineParseThread() override;

private:
    friend class LineParseWorker<ImgLightLineParseThread>;
    ImgLightLineParseThread() = default;
    void WorkThread() override;
};

}  // namespace Quorvane
