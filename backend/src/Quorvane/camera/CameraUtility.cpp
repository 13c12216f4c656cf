#include "Quorvane/camera/CameraUtility.h"

#include "Quorvane/parameter/APPSettingManager.h"
#include "common/series/SeriesModelTable.h"

#include <spdlog/spdlog.h>

namespace Quorvane {

std::shared_ptr<CameraUtilityImpl> CameraUtility::camera_utility_impl_;

std::shared_ptr<CameraUtilityImpl> CameraUtility::CreateCameraUtilityImpl(const std::string& serialNumber) {
    // The family comes from the model table the camera library selects from.
    const series::SeriesInfo* info = series::FindSeriesInfo(series::SeriesNumberForModel(serialNumber));
    if (info == nullptr) {
        return nullptr;
    }
    switch (info->family) {
        case 21:
        case 22:
            return std::make_shared<CameraUtility2122Impl>();
        case 23:
            return std::make_shared<CameraUtility23Impl>();
        case 25:
            return std::make_shared<CameraUtility25Impl>();
        case 24:
            return std::make_shared<CameraUtility24Impl>();
        default:
            return nullptr;
    }
}

void CameraUtility::InitCameraUtilityImpl() {
    std::string serial;
    {
        APPSettingManager& settings = APPSettingManager::Instance();
        auto lock = settings.Lock();
        serial = settings.device_ser_num_;
    }
    std::shared_ptr<CameraUtilityImpl> impl = CreateCameraUtilityImpl(serial);
    if (!impl) {
        spdlog::error("unsupported device_ser_num: {}", serial);
        return;
    }
    camera_utility_impl_ = std::move(impl);
}

std::uint32_t CameraUtility::CalMinTriggerSpace(const std::vector<std::uint64_t>& exposureTimes,
                                                std::int32_t imageRows, bool flag) {
    return camera_utility_impl_ ? camera_utility_impl_->CalMinTriggerSpace(exposureTimes, imageRows, flag)
                                : 0;
}

bool CameraUtility::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                       scan::ImgLinePointPacket& out) {
    return camera_utility_impl_ && camera_utility_impl_->ParseProfileBuffer(position, buffer, out);
}

bool CameraUtility::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                       scan::FpgaLinePointPacket& out) {
    return camera_utility_impl_ && camera_utility_impl_->ParseProfileBuffer(position, buffer, out);
}

bool CameraUtility::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                       scan::FpgaLinePointPacket& out, const double& xCodeResolution,
                                       const double& zCodeResolution) {
    return camera_utility_impl_ &&
           camera_utility_impl_->ParseProfileBuffer(position, buffer, out, xCodeResolution, zCodeResolution);
}

bool CameraUtility::ParseProfileBuffer(std::uint32_t& position, const std::vector<char>& buffer,
                                       scan::SampledProfileRecord& out) {
    return camera_utility_impl_ && camera_utility_impl_->ParseProfileBuffer(position, buffer, out);
}

void CameraUtility::SetBrFlag(bool flag) {
    if (camera_utility_impl_) {
        camera_utility_impl_->SetBrFlag(flag);
    }
}

void CameraUtility::SetCFlag(bool flag) {
    if (camera_utility_impl_) {
        camera_utility_impl_->SetCFlag(flag);
    }
}

void CameraUtility::InitCameraSpecialParameter(std::int32_t packed) {
    if (camera_utility_impl_) {
        camera_utility_impl_->InitCameraSpecialParameter(packed);
    }
}

}  // namespace Quorvane
