#pragma once

#include "Quorvane/camera/CameraUtilityImpl.h"
#include "Quorvane/recon/LightPoint.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

// Static camera calculations: forwards the series-dependent ones to the
// series implementation chosen at start-up.
class CameraUtility {
public:
    CameraUtility() = delete;

    // Chooses the series implementation from the device serial number of the
    // application settings; an unknown serial keeps the current one.
    static void InitCameraUtilityImpl();
    // The implementation for a serial number; null for an unknown series.
    static std::shared_ptr<CameraUtilityImpl> CreateCameraUtilityImpl(const std::string& serialNumber);
    static std::shared_ptr<CameraUtilityImpl> GetCameraUtilityImpl() { return camera_utility_impl_; }
    static void SetCameraUtilityImpl(std::shared_ptr<CameraUtilityImpl> impl) {
        camera_utility_impl_ = std::move(impl);
    }

    // The forwards answer 0 or false when no implementation exists.
    static std::uint32_t CalMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes,
                                            std::int32_t imageRows, bool flag);
    static bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                   scan::ImgLinePointPacket& out);
    static bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                   scan::FpgaLinePointPacket& out);
    static bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                   scan::FpgaLinePointPacket& out, const double& xCodeResolution,
                                   const double& zCodeResolution);
    static bool ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                   scan::SampledProfileRecord& out);
    static void SetBrFlag(bool flag);
    static void SetCFlag(bool flag);
    static void InitCameraSpecialParameter(std::int32_t packed);

private:
    // Set during start-up, before any other operation runs.
    static std::shared_ptr<CameraUtilityImpl> camera_utility_impl_;
};

}  // namespace Quorvane
