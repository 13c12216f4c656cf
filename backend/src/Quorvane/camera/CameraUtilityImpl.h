#pragma once

#include "Quorvane/records/LightPoint.h"

#include <cstdint>
#include <vector>

namespace Quorvane {

// The series-dependent part of the camera utility: decoding one record of
// the camera's line-centre buffer, and the shortest trigger period a series
// sustains for an exposure list.
//
// A record is a 32-byte header of four little-endian 64-bit words (frame
// number, time stamp, encoder value, point count) followed by the points.
// Every parser checks the header and the points against the bytes that
// remain; a record that does not fit is not decoded, position stays where
// it was and the parser answers false.
class CameraUtilityImpl {
public:
    static constexpr std::uint32_t kRecordHeaderBytes = 32;

    virtual ~CameraUtilityImpl() = default;

    // Shortest trigger period in microseconds; 0 when it cannot be computed.
    virtual std::uint32_t CalMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes,
                                             std::int32_t imageRows, bool flag) = 0;
    virtual bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                    scan::ImgLinePointPacket& out) = 0;
    virtual bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                    scan::FpgaLinePointPacket& out);
    virtual bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                    scan::FpgaLinePointPacket& out, const double& xCodeResolution,
                                    const double& zCodeResolution);
    virtual bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                    scan::SampledProfileRecord& out);
    virtual void SetBrFlag(bool flag) {}
    virtual void SetCFlag(bool flag) {}

    // Unpacks the image sensor's packed timing value.
    void InitCameraSpecialParameter(std::int32_t packed);

    // Processor row records take the widest vector build this processor
    // runs unless `narrow` asks for the build every processor runs (which
    // gives the same points); answers the setting it replaced.
    static bool UseNarrowRowBlocks(bool narrow);

    std::int32_t GetExposureLineOffset() const { return exposure_line_offset_; }
    std::int32_t GetReadoutLineOffset() const { return readout_line_offset_; }
    std::uint32_t GetLineClocks() const { return line_clocks_; }

protected:
    // Layouts of the FPGA's 8-byte points: the general one and series 23's.
    enum class FpgaWordLayout { General, Series23 };

    bool ParseFpgaLinePoints(FpgaWordLayout layout, std::uint32_t& position, const std::vector<char>& buffer,
                             scan::ImgLinePointPacket& out);
    bool ParseCpuRowsPerColumn(std::uint32_t rowLimit, std::uint32_t& position,
                               const std::vector<char>& buffer, scan::ImgLinePointPacket& out);
    // Whether the series strategy in force lets the FPGA rebuild the line.
    static bool FpgaRebuildsTheLine();
    virtual FpgaWordLayout WordLayout() const { return FpgaWordLayout::General; }

    std::int32_t exposure_line_offset_ = 17;  // lines added to the exposure
    std::int32_t readout_line_offset_ = 42;   // lines added to the image rows
    std::uint32_t line_clocks_ = 238;         // 74.25 MHz clocks per sensor line
};

class CameraUtility2122Impl : public CameraUtilityImpl {
public:
    std::uint32_t CalMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes, std::int32_t imageRows,
                                     bool flag) override;
    using CameraUtilityImpl::ParseProfileBuffer;
    bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                            scan::ImgLinePointPacket& out) override;
};

class CameraUtility23Impl : public CameraUtilityImpl {
public:
    std::uint32_t CalMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes, std::int32_t imageRows,
                                     bool flag) override;
    using CameraUtilityImpl::ParseProfileBuffer;
    bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                            scan::ImgLinePointPacket& out) override;

protected:
    FpgaWordLayout WordLayout() const override { return FpgaWordLayout::Series23; }
};

// Series 24 and 25 also sample the line in the FPGA and, with the processor
// rebuild, carry brightness (intensity flag) or packed points (continuity flag).
class CameraUtility2425Impl : public CameraUtilityImpl {
public:
    using CameraUtilityImpl::ParseProfileBuffer;
    bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                            scan::SampledProfileRecord& out) override;
    void SetBrFlag(bool flag) override { br_flag_ = flag; }
    void SetCFlag(bool flag) override { c_flag_ = flag; }

protected:
    // The HDR setting of the active device: (enabled, knee position).
    static std::pair<bool, std::int32_t> ActiveDeviceHdr();
    static std::uint32_t HdrMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes,
                                            std::int32_t imageRows, std::int32_t kneePosition);

    bool br_flag_ = false;  // the processor-rebuilt line carries a brightness per point
    bool c_flag_ = false;   // the processor-rebuilt line comes as packed 8-byte points
};

class CameraUtility24Impl : public CameraUtility2425Impl {
public:
    std::uint32_t CalMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes, std::int32_t imageRows,
                                     bool flag) override;
    using CameraUtility2425Impl::ParseProfileBuffer;
    bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                            scan::ImgLinePointPacket& out) override;
};

class CameraUtility25Impl : public CameraUtility2425Impl {
public:
    std::uint32_t CalMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes, std::int32_t imageRows,
                                     bool flag) override;
    using CameraUtility2425Impl::ParseProfileBuffer;
    bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                            scan::ImgLinePointPacket& out) override;
};

}  // namespace Quorvane
