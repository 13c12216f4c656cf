#include "Quorvane/camera/DataRecordManager.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "common/scan/ScanCommonGuid.h"

#include <type_traits>

template class Quorvane::utility::Module<Quorvane::DataRecordManager>;

namespace Quorvane {
namespace {

// Appends one record; a full ring first lets its oldest record go.
template <class Ring, class Record>
bool Append(Ring& ring, std::shared_ptr<Record> record) {
    if (ring.isFull()) {
        std::shared_ptr<Record> oldest;
        ring.popOne(oldest);
    }
    return ring.pushOne(record);
}

template <class Ring>
auto At(Ring& ring, std::uint32_t index) -> std::remove_reference_t<decltype(*ring.front())> {
    auto* slot = ring.elementAt(index);
    return slot == nullptr ? nullptr : *slot;
}

// Image mode has no profile filters, point spacing, active areas or profile alignment.
void SetProfileModeFlags(setting::CoreSettingManager& settings, bool profileMode) {
    for (setting::ProfileFilterSetting* filter : {&settings.FilterGapFillingX_, &settings.FilterMedianX_,
                                                  &settings.FilterMeanX_, &settings.FilterDecimationX_}) {
        filter->Active = profileMode;
    }
    for (auto& [device, area] : settings.ActiveAreaTable) {
        area.flags.second = profileMode;
    }
    settings.Alignment.available = profileMode;
}

}  // namespace

const std::string DataRecordManager::kScanModeCallbackOwner = "74717C0F-ABAA-4026-A026-15874FEFA614";

void DataRecordManager::OnStartUp() {
    ApplyScanMode();
    setting::CoreSettingManager::Instance().RegisterUpdateCallback(scan::ScanCommonGuid::ScanModeGuid_,
                                                                   kScanModeCallbackOwner, [this] { ApplyScanMode(); });
}

void DataRecordManager::OnShutDown() {
    setting::CoreSettingManager::Instance().UnRegistreUpdateCallback(scan::ScanCommonGuid::ScanModeGuid_,
                                                                     kScanModeCallbackOwner);
    ClearRecordData();
}

void DataRecordManager::ApplyScanMode() {
    auto& settings = setting::CoreSettingManager::Instance();
    {
        const auto lock = settings.Lock();
        const std::int32_t mode = settings.ScanModel;
        if (mode == 0) {
            record_kind_ = kImages;
            SetProfileModeFlags(settings, false);
            for (auto& [device, spacing] : settings.PointSpacingTable) {
                spacing.enabled = false;
            }
            return;
        }
        if (mode == 1 || mode == 2) {
            record_kind_ = mode == 1 ? kProfiles : kPointClouds;
        }
        SetProfileModeFlags(settings, true);
        for (auto& [device, spacing] : settings.PointSpacingTable) {
            spacing.enabled = settings.SampleMethod != 0;
        }
        for (auto& [device, material] : settings.AdvanceMaterialSettingTable) {
            if (material.spotSelection == 4) {
                material.spotSelection = 0;
            }
        }
    }
    using Guid = scan::ScanCommonGuid;
    for (const std::string* guid :
         {&Guid::FilterDecimationXGuid_, &Guid::FilterDecimationYGuid_, &Guid::FilterGapFillingXGuid_,
          &Guid::FilterGapFillingYGuid_, &Guid::FilterMedianXGuid_, &Guid::FilterMedianYGuid_,
          &Guid::FilterSmoothingXGuid_, &Guid::FilterSmoothingYGuid_}) {
        settings.UpdateSettings(*guid);
    }
}

bool DataRecordManager::RecordImage(std::uint64_t frameNumber, std::shared_ptr<cv::Mat> image,
                                    std::shared_ptr<scan::ImgLightPointList> lightPoints) {
    return Append(image_records_,
                  std::make_shared<ImageRecordData>(ImageRecordData{frameNumber, std::move(image), std::move(lightPoints)}));
}

bool DataRecordManager::RecordProfile(MatchedProfileTypePtr frame) {
    return Append(profile_records_, std::make_shared<ProfileRecordData>(ProfileRecordData{std::move(frame)}));
}

bool DataRecordManager::RecordPointCloud(std::shared_ptr<FrameMemoryManager::PointCloudFrame> pointCloud) {
    return Append(point_cloud_records_,
                  std::make_shared<PointCloudRecordData>(PointCloudRecordData{std::move(pointCloud)}));
}

ImageFrame DataRecordManager::GetImage(std::uint32_t index) {
    const auto record = At(image_records_, index);
    if (!record) {
        return ImageFrame{0, nullptr, nullptr};
    }
    return ImageFrame{record->frame_number, record->image, record->light_points};
}

MatchedProfileTypePtr DataRecordManager::GetProfile(std::uint32_t index) {
    const auto record = At(profile_records_, index);
    return record ? record->frame : nullptr;
}

std::shared_ptr<FrameMemoryManager::PointCloudFrame> DataRecordManager::GetPointCloud(std::uint32_t index) {
    const auto record = At(point_cloud_records_, index);
    return record ? record->point_cloud : nullptr;
}

std::uint32_t DataRecordManager::GetCurrentRecordDataSize() const {
    switch (record_kind_) {
        case kImages: return image_records_.size();
        case kProfiles: return profile_records_.size();
        case kPointClouds: return point_cloud_records_.size();
        default: return 0;
    }
}

bool DataRecordManager::IsRecordBufferFull() const {
    switch (record_kind_) {
        case kImages: return image_records_.isFull();
        case kProfiles: return profile_records_.isFull();
        case kPointClouds: return point_cloud_records_.isFull();
        default: return true;
    }
}

void DataRecordManager::ClearRecordData() {
    image_records_.resetAll();
    profile_records_.resetAll();
    point_cloud_records_.resetAll();
}

void DataRecordManager::SynacDataToCurrentJob() {
    const std::uint32_t count = GetCurrentRecordDataSize();
    auto& settings = setting::CoreSettingManager::Instance();
    const auto lock = settings.Lock();
    settings.PlayState.record_count = static_cast<std::int32_t>(count);
}

}  // namespace Quorvane
