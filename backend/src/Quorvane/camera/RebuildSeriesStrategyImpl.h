#pragma once

#include "Quorvane/camera/CameraFrameTypes.h"
#include "Quorvane/records/LightPoint.h"

#include <cstdint>
#include <memory>

namespace Quorvane {

// Turns one raw line buffer of the camera into frame records, orders them by
// frame number, drops stale frames, counts lost ones and queues one packet
// per multi-exposure cycle for the reconstruction. Only the image-line parse
// thread calls it, one call at a time, so the members take no lock.
class RebuildSeriesStrategyImpl {
public:
    virtual ~RebuildSeriesStrategyImpl();

    virtual bool IsFpgaRebuild() = 0;
    // An exposure count of 0 is taken as 1.
    virtual void ResetParam(std::uint8_t exposureCount, std::uint64_t minTimeStamp, double xCodeResolution,
                            double zCodeResolution) = 0;
    virtual void ParseLightLineData(const RawLineBufferPtr& buffer) = 0;

    std::uint8_t GetExposureCount() const { return exposure_count_; }

protected:
    void StoreParam(std::uint8_t exposureCount, std::uint64_t minTimeStamp, double xCodeResolution,
                    double zCodeResolution);

    std::uint8_t exposure_count_ = 1;
    std::uint64_t min_time_stamp_ = 0;
    double x_code_resolution_ = 0.0;
    double z_code_resolution_ = 0.0;
    std::uint8_t current_exposure_index_ = 0;
};

// The processor rebuilds the line: records of image points.
class ArmRebuildSeriesStrategyImpl : public RebuildSeriesStrategyImpl {
public:
    ArmRebuildSeriesStrategyImpl();

    bool IsFpgaRebuild() override { return false; }
    void ResetParam(std::uint8_t exposureCount, std::uint64_t minTimeStamp, double xCodeResolution,
                    double zCodeResolution) override;
    void ParseLightLineData(const RawLineBufferPtr& buffer) override;
    // One record at position into out; false, with position unchanged, when
    // the record does not fit in the bytes.
    virtual bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& bytes,
                                    scan::ImgLinePointPacket& out);

private:
    std::shared_ptr<scan::ImgParsedLightLinePacket> current_packet_;
};

// The series-25 processor rebuild; the same parsing.
class ArmRebuildSeriesStrategyImpl25 : public ArmRebuildSeriesStrategyImpl {};

// The FPGA rebuilds the line: records of calibrated points with their codes.
class FpgaRebuildSeriesStrategyImpl : public RebuildSeriesStrategyImpl {
public:
    FpgaRebuildSeriesStrategyImpl();

    bool IsFpgaRebuild() override { return true; }
    void ResetParam(std::uint8_t exposureCount, std::uint64_t minTimeStamp, double xCodeResolution,
                    double zCodeResolution) override;
    void ParseLightLineData(const RawLineBufferPtr& buffer) override;

private:
    std::shared_ptr<scan::FpgaParsedLightLinePacket> current_packet_;
};

}  // namespace Quorvane
