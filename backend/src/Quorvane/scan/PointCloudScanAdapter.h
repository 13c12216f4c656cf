#pragma once

// Between the point-cloud generation module and the row scanners: one scanner
// per data source of the layout, profiles encoded to 16-bit codes and routed
// to the scanner of their key, buffers attached or handed over with rows
// carried, and the finished parts collected.

#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/scan/PointCloudScanNew.h"

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane::scan {

class PointCloudScanAdapter {
public:
    // Data-source key -> (two layout numbers, profile); the map of a keyed profile frame.
    using ProfileMap =
        std::unordered_map<std::string,
                           std::tuple<std::uint32_t, std::uint32_t, std::shared_ptr<ProfileData>>>;
    using Frame = std::pair<bool, ProfileMap>;  // (continues the previous row, profiles)
    using CloudBuffer =
        std::unordered_map<std::string,
                           std::tuple<std::uint32_t, std::uint32_t, std::shared_ptr<ScanProPointCloud>>>;
    using ConnectInformPtr = std::shared_ptr<PointCloudScanNew::ConnectInform>;

    explicit PointCloudScanAdapter(SensorLayoutInfoType layout);

    void InitiatePcGenImpl();
    void SetPartDetectParam(const PointCloudScanNew::PartDetectParam& param);

    // Every profile of the frame to its source's scanner at one buffer row.
    bool GenScanPointCloudNoEncode(const Frame& frame, const std::int32_t& rowIndex, const double& y,
                                   std::vector<std::int32_t>& finishedLabels);
    // One profile through the part-start form of its scanner.
    bool GenScanPointCloudNoEncode(const Frame& frame, const std::int32_t& rowIndex, const double& y,
                                   std::vector<std::int32_t>& finishedLabels, std::int32_t& openPartCount,
                                   std::int32_t& rowOffset, PointCloudScanNew::CarryRange& carryRange);

    void SetCurrentPointCloud(const CloudBuffer& buffer);
    // Hand-over keeping rows 0 .. lastRow.
    bool SetCurrentPointCloud(const CloudBuffer& buffer, const std::int32_t& lastRow);
    // Hand-over moving rows fromRow .. toRow - 1 to row 0.
    bool SetCurrentPointCloud(const CloudBuffer& buffer, const std::int32_t& fromRow,
                              const std::int32_t& toRow);

    void GetFinishedPart(const std::vector<std::int32_t>& labels, std::vector<ConnectInformPtr> records);
    std::int32_t GetNoFinishedPartLables(std::vector<std::int32_t>& labels);
    void ResetCurrentPointCloudPtr();

    const PointCloudScanNew::PartDetectParam& GetDetectParam() const { return detect_param_; }
    // The scanner of a key, or null; a lookup never creates one.
    PointCloudScanNew* FindScanner(const std::string& key) const;
    // Millimetres to 16-bit codes, in place. The row calls encode the
    // frame's own profiles: once a profile is queued for generation nothing
    // else reads it, and its codes only come to agree with its millimetres.
    static void EncodeProfile(ProfileData& profile);

private:
    // The own source's scanner: detection, finished parts and the flush work on it.
    PointCloudScanNew* FirstScanner() const { return FindScanner(own_key_); }
    static bool Compatible(const PointCloudScanNew& scanner, const ScanProPointCloud& next);

    SensorLayoutInfoType layout_;
    std::string own_key_;
    bool has_other_sensors_ = false;
    PointCloudScanNew::PartDetectParam detect_param_;
    std::unordered_map<std::string, std::unique_ptr<PointCloudScanNew>> scanners_;
};

}  // namespace Quorvane::scan
