#pragma once

#include "Quorvane/recon/LineParseWorker.h"
#include "Quorvane/records/LightPoint.h"

#include <memory>

namespace Quorvane {
namespace scan {
class ProfileData;
}  // namespace scan

// Parses the buffers of FPGA-sampled profiles straight into the slots of a
// sampled-profile packet, checks frame continuity itself and queues complete
// packets for the reconstruction; consumes while FPGA sampling is on.
class SampledImgLightLineParseThread : public LineParseWorker<SampledImgLightLineParseThread> {
public:
    ~SampledImgLightLineParseThread() override;

    // Releases the template, then stops the worker and frees the instance.
    static void DestroyIns();

    // Parses one buffer into the current packet (the worker's step, on the
    // worker's thread).
    void ParseSampledBuffer(const RawLineBufferPtr& buffer);

    // Replaced by the reconstruction thread; the worker never touches it.
    std::shared_ptr<scan::ProfileData> sampling_template_;

private:
    friend class LineParseWorker<SampledImgLightLineParseThread>;
    SampledImgLightLineParseThread() = default;
    void WorkThread() override;
    void TakeSettings();
    void NewPacket();

    // The worker's own state.
    std::uint8_t group_size_ = 1;
    std::uint64_t min_stamp_ = 0;
    std::shared_ptr<scan::SampledProfilePacket> current_packet_;
};

}  // namespace Quorvane
