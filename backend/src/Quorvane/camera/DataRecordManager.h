#pragma once

#include "Quorvane/camera/CameraFrameTypes.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/Ringbuffer.h"
#include "common/utility/Module.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {

// Keeps the newest frames of the running measurement in memory for replay,
// export and upload: images in image scan mode, profile frames in profile
// mode, point clouds in point-cloud mode. Recording, replay and clearing run
// on the core actor's thread; only the scan-mode reaction runs on the
// settings thread, and it writes record_kind_ alone of this module.
class DataRecordManager : public utility::Module<DataRecordManager> {
public:
    struct ImageRecordData {
        std::uint64_t frame_number = 0;
        std::shared_ptr<cv::Mat> image;
        std::shared_ptr<scan::ImgLightPointList> light_points;
    };
    struct ProfileRecordData {
        MatchedProfileTypePtr frame;
    };
    struct PointCloudRecordData {
        std::shared_ptr<FrameMemoryManager::PointCloudFrame> point_cloud;
    };

    static constexpr std::uint32_t kImageCapacity = 128;
    static constexpr std::uint32_t kProfileCapacity = 2048;
    static constexpr std::uint32_t kPointCloudCapacity = 2;
    static const std::string kScanModeCallbackOwner;

    // 0 no recording, 1 images, 2 profiles, 3 point clouds.
    enum RecordKind : std::uint8_t { kNone = 0, kImages = 1, kProfiles = 2, kPointClouds = 3 };

    // Each appends a record, dropping the oldest when the ring is full.
    bool RecordImage(std::uint64_t frameNumber, std::shared_ptr<cv::Mat> image,
                     std::shared_ptr<scan::ImgLightPointList> lightPoints);
    bool RecordProfile(MatchedProfileTypePtr frame);
    bool RecordPointCloud(std::shared_ptr<FrameMemoryManager::PointCloudFrame> pointCloud);

    // The record that many places after the oldest; empty for an index at or
    // above the ring's count.
    ImageFrame GetImage(std::uint32_t index);
    MatchedProfileTypePtr GetProfile(std::uint32_t index);
    std::shared_ptr<FrameMemoryManager::PointCloudFrame> GetPointCloud(std::uint32_t index);

    std::uint32_t GetCurrentRecordDataSize() const;
    bool IsRecordBufferFull() const;
    void ClearRecordData();
    void SynacDataToCurrentJob();

    std::uint8_t GetRecordKind() const { return record_kind_; }
    // The reaction to a scan-mode change of the core settings.
    void ApplyScanMode();

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    friend class utility::Module<DataRecordManager>;
    DataRecordManager() = default;

    utility::Ringbuffer<std::shared_ptr<ImageRecordData>, kImageCapacity, true> image_records_;
    utility::Ringbuffer<std::shared_ptr<ProfileRecordData>, kProfileCapacity, true> profile_records_;
    utility::Ringbuffer<std::shared_ptr<PointCloudRecordData>, kPointCloudCapacity, true> point_cloud_records_;
    std::atomic<std::uint8_t> record_kind_{kNone};
};

}  // namespace Quorvane

extern template class Quorvane::utility::Module<Quorvane::DataRecordManager>;
