#pragma once

#include "Quorvane/camera/CameraFrameTypes.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/StreamSourceForMsgPack.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quorvane {

// Builds the reply to a project data upload in the core module: the data
// files and the recorded frames as the scan-data stream, one Base64 text of
// consecutive msgpack objects (scan mode, frame count, frames), with the
// device ids replaced by the export ids of this upload.
class ProjectDataUploadVekResultToFrontend : public IModuleVisitor {
public:
    using PointCloudFrame = FrameMemoryManager::PointCloudFrame;

    explicit ProjectDataUploadVekResultToFrontend(std::string requestRunTimeGuid);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

    // The frames a stream is built from: the i-th recorded frame, oldest
    // first (empty past the last), and the frame processed last.
    struct ScanDataSource {
        std::int32_t scan_mode = 0;  // 1 profiles, 2 point clouds
        std::function<MatchedProfileTypePtr(std::uint32_t)> recorded_profile;
        std::function<std::shared_ptr<PointCloudFrame>(std::uint32_t)> recorded_point_cloud;
        MatchedProfileTypePtr current_profile;
        std::shared_ptr<PointCloudFrame> current_point_cloud;
    };

    // The Base64 text of the stream; empty for a scan mode other than 1 and 2.
    // Frames that would take the stream beyond the byte budget are left out
    // (the count says how many travel).
    std::string BuildScanDataStream(const ScanDataSource& source);
    // How many frames the last stream left out for the budget.
    std::uint32_t GetFramesLeftOut() const { return frames_left_out_; }

    // One frame entry each, appended to the sink.
    void ProfileDataToString(const MatchedProfileTypePtr& frame, StreamSourceForMsgPack& sink);
    void PointDataToString(const std::shared_ptr<PointCloudFrame>& frame, StreamSourceForMsgPack& sink);

    // Device id -> export id. A source the map does not name gets an export
    // id of its own, kept here so that it is the same in every frame.
    void SetDeviceIdMap(std::unordered_map<std::string, std::string> map) { device_id_map_ = std::move(map); }
    const std::unordered_map<std::string, std::string>& GetDeviceIdMap() const { return device_id_map_; }

    // Bytes of msgpack the stream may hold: the settings' upload budget, its
    // default where no settings run. Its Base64 text is a third more, and the
    // reply holds the text again. A full record of 4096-point profiles with
    // intensities takes about 32 MiB (bench/scan_data_upload).
    static std::size_t ScanDataByteBudget();

    static const char* const kReplyGuid;

private:
    // The scan mode, the record buffer and the core module's last frames.
    static ScanDataSource RecordedScanData();
    const std::string& ExportIdOf(const std::string& sourceKey);
    template <class Frame, class Encode>
    std::string EncodeFrames(std::int32_t scanMode, const std::vector<std::shared_ptr<Frame>>& frames,
                             Encode encode);

    std::string request_run_time_guid_;
    std::unordered_map<std::string, std::string> device_id_map_;
    std::uint32_t frames_left_out_ = 0;
    bool answered_ = false;
};

}  // namespace Quorvane
