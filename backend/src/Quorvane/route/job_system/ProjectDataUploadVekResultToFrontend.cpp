#include "Quorvane/route/job_system/ProjectDataUploadVekResultToFrontend.h"

#include "Quorvane/camera/DataRecordManager.h"
#include "Quorvane/command/JobCmds.h"
#include "Quorvane/core/Base64.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/route/control/CommandText.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"
#include "common/runtime/StringUtility.h"
#include "common/runtime/UUID.h"
#include "common/utility/MsgPackBody.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <vector>

namespace Quorvane {
namespace {

using utility::MsgPackBody;

constexpr char kPointCloudMessageGuid[] = "41AF0E35-502E-4104-A845-503B05A00FE3";
constexpr char kPointCloudMessageName[] = "ScanPointCloudTransmissionCmd";

void PackInt16Array(MsgPackBody& body, const std::vector<std::int16_t>& values) {
    auto& packer = body.Packer();
    packer.pack_array(static_cast<std::uint32_t>(values.size()));
    for (const std::int16_t value : values) {
        packer.pack_int16(value);
    }
}

void PackFrameKey(MsgPackBody& body, const FrameKey& key) {
    auto& packer = body.Packer();
    packer.pack_uint64(std::get<0>(key));
    packer.pack_uint64(std::get<1>(key));
    // The encoder's bits as they are: a negative value takes all eight bytes.
    packer.pack_uint64(static_cast<std::uint64_t>(std::get<2>(key)));
}

void PackProfile(MsgPackBody& body, const scan::ProfileData& profile) {
    auto& packer = body.Packer();
    packer.pack(profile.order_);
    packer.pack(profile.uniform_sampling);
    for (const double value :
         {profile.resolution, profile.resolution_x, profile.resolution_z, profile.x_begin, profile.x_end,
          profile.z_bottom, profile.z_top, profile.alignment_angle_x, profile.alignment_angle_y,
          profile.alignment_angle_z, profile.alignment_shift_x, profile.alignment_shift_y,
          profile.alignment_shift_z}) {
        body.PackFloat64(value);
    }
    packer.pack_uint32(static_cast<std::uint32_t>(profile.profile_data_z.size()));
    PackInt16Array(body, profile.profile_data_z);
    if (!profile.uniform_sampling) {
        PackInt16Array(body, profile.profile_data_x);
    }
    packer.pack(profile.has_intensity);
    packer.pack_uint32(static_cast<std::uint32_t>(profile.intensity.size()));
    body.PackBin(profile.intensity.data(), profile.intensity.size());
    body.PackString(profile.name);
}

// The float heights of a mesh are not written: a mesh whose heights exist
// only as floats travels with an empty height array.
void PackMesh(MsgPackBody& body, const scan::ScanPointCloudMesh& mesh) {
    auto& packer = body.Packer();
    packer.pack_int32(mesh.height_);
    packer.pack_int32(mesh.width_);
    packer.pack(mesh.is_16bit_type_);
    body.PackFloat64(mesh.y_centre_);
    packer.pack(mesh.x_centred_);
    for (const double value :
         {mesh.rotation_[0], mesh.rotation_[1], mesh.rotation_[2], mesh.rotation_[3], mesh.x_pitch_,
          mesh.y_pitch_, mesh.z_pitch_, mesh.x_origin_, mesh.x_end_, mesh.y_origin_, mesh.y_end_,
          mesh.header_reserved_, mesh.z_min_, mesh.z_max_, mesh.z_offset_}) {
        body.PackFloat64(value);
    }
    packer.pack(mesh.has_intensity_);
    body.PackBin(mesh.intensity_.data(), mesh.intensity_.size());
    PackInt16Array(body, mesh.heights16_);
}

// A raw cloud travels as its 16-bit points, as they are, and never with its
// intensities: the field is always empty.
void PackRawCloud(MsgPackBody& body, const scan::ScanProPointCloud& cloud) {
    auto& packer = body.Packer();
    packer.pack_int32(cloud.y_count_);
    packer.pack_int32(cloud.x_count_);
    packer.pack(cloud.is_grid_);
    packer.pack(cloud.x_centred_);
    for (const double value : {cloud.x_pitch_, cloud.y_pitch_, cloud.z_pitch_, cloud.x_min_, cloud.x_max_,
                               cloud.y_min_, cloud.y_max_, cloud.z_min_, cloud.z_max_, cloud.offset_z_,
                               cloud.max_distance_, cloud.extra_distance_}) {
        body.PackFloat64(value);
    }
    packer.pack(cloud.has_intensity_);
    packer.pack_bin(0);
    packer.pack_uint32(static_cast<std::uint32_t>(cloud.points16_.size()));
    for (const scan::ScanPoint16Type& point : cloud.points16_) {
        packer.pack_array(3);
        packer.pack_int16(point.x_);
        packer.pack_int16(point.y_);
        packer.pack_int16(point.z_);
    }
}

// The scan mode and the frame count that lead the stream.
std::string StreamHeader(std::int32_t scanMode, std::uint32_t count) {
    MsgPackBody header;
    header.Packer().pack_int32(scanMode);
    header.Packer().pack_uint32(count);
    return header.Text();
}

// The recorded frames, oldest first; the frame processed last when nothing
// is recorded.
template <class Frame>
std::vector<std::shared_ptr<Frame>> CollectFrames(
    const std::function<std::shared_ptr<Frame>(std::uint32_t)>& recorded,
    const std::shared_ptr<Frame>& current, std::uint32_t capacity) {
    std::vector<std::shared_ptr<Frame>> frames;
    for (std::uint32_t index = 0; recorded && index < capacity; ++index) {
        auto frame = recorded(index);
        if (!frame) {
            break;
        }
        frames.push_back(std::move(frame));
    }
    if (frames.empty() && current) {
        frames.push_back(current);
    }
    return frames;
}

}  // namespace

const char* const ProjectDataUploadVekResultToFrontend::kReplyGuid = "353DE6C4-CB4E-4CDB-A3A9-F83265BAAD49";

ProjectDataUploadVekResultToFrontend::ProjectDataUploadVekResultToFrontend(std::string requestRunTimeGuid)
    : IModuleVisitor(EModuleTyp_Core), request_run_time_guid_(std::move(requestRunTimeGuid)) {}

std::size_t ProjectDataUploadVekResultToFrontend::ScanDataByteBudget() {
    std::uint64_t bytes = APPSettingManager::kDefaultScanDataUploadMaxBytes;
    if (auto* settings = route::RunningModule<APPSettingManager>()) {
        const auto lock = settings->Lock();
        bytes = settings->scan_data_upload_max_bytes_;
    }
    if (bytes == 0 || bytes > APPSettingManager::kLargestScanDataUploadMaxBytes) {
        bytes = APPSettingManager::kDefaultScanDataUploadMaxBytes;
    }
    return static_cast<std::size_t>(bytes);
}

void ProjectDataUploadVekResultToFrontend::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core || answered_) {
        return;
    }
    answered_ = true;
    command::ProjectDataUploadCmd reply(kReplyGuid);
    reply.run_time_guid = request_run_time_guid_;
    auto* project = route::RunningModule<project::AppProject>();
    if (project == nullptr || !project->TraverseDataAllFileAndContent()) {
        route::SendFrontendError(reply, request_run_time_guid_,
                                 "the data files cannot be collected; the data folder holds too much");
        return;
    }
    device_id_map_ = project->device_id_codes;
    if (project->data_content_text) {
        reply.all_data_file_info = *project->data_content_text;
    }
    reply.scan_data_src_str = BuildScanDataStream(RecordedScanData());
    const std::string text = route::CommandToText(reply);
    if (text.empty()) {
        route::SendFrontendError(reply, request_run_time_guid_, "the upload reply cannot be written");
        return;
    }
    route::SendToFrontend(text);
}

void ProjectDataUploadVekResultToFrontend::OnDropped() {
    if (answered_) {
        return;
    }
    answered_ = true;
    command::ProjectDataUploadCmd reply(kReplyGuid);
    route::SendFrontendError(reply, request_run_time_guid_, "the upload did not reach the core module");
}

ProjectDataUploadVekResultToFrontend::ScanDataSource
ProjectDataUploadVekResultToFrontend::RecordedScanData() {
    ScanDataSource source;
    if (auto* settings = route::RunningModule<setting::CoreSettingManager>()) {
        const auto lock = settings->Lock();
        source.scan_mode = settings->ScanModel;
    }
    if (auto* record = route::RunningModule<DataRecordManager>()) {
        source.recorded_profile = [record](std::uint32_t index) { return record->GetProfile(index); };
        source.recorded_point_cloud = [record](std::uint32_t index) { return record->GetPointCloud(index); };
    }
    if (auto* core = route::RunningModule<CoreModule>()) {
        source.current_profile = core->GetRunTimeMat().raw_profile_frame;
        source.current_point_cloud = core->GetRunTimeMat().point_cloud_frame;
    }
    return source;
}

const std::string& ProjectDataUploadVekResultToFrontend::ExportIdOf(const std::string& sourceKey) {
    // A key without a replacement travels with the empty string.
    return device_id_map_[sourceKey];
}

void ProjectDataUploadVekResultToFrontend::ProfileDataToString(const MatchedProfileTypePtr& frame,
                                                               StreamSourceForMsgPack& sink) {
    MsgPackBody body(sink.Buffer());
    auto& packer = body.Packer();
    PackFrameKey(body, frame->first);
    packer.pack_uint32(static_cast<std::uint32_t>(frame->second.size()));
    static const scan::ProfileData kNoProfile;
    for (const auto& [source, entry] : frame->second) {
        const auto& [first, second, profile] = entry;
        body.PackString(ExportIdOf(source));
        packer.pack_uint32(first);
        packer.pack_uint32(second);
        PackProfile(body, profile ? *profile : kNoProfile);
    }
}

void ProjectDataUploadVekResultToFrontend::PointDataToString(const std::shared_ptr<PointCloudFrame>& frame,
                                                             StreamSourceForMsgPack& sink) {
    MsgPackBody body(sink.Buffer());
    auto& packer = body.Packer();
    body.PackString(kPointCloudMessageGuid);
    body.PackString(utility::UUID::GenerateUUID());
    body.PackString(kPointCloudMessageName);
    body.PackString(kPointCloudMessageName);
    PackFrameKey(body, std::get<4>(*frame));
    const auto& [sequenceKey, sequenceNumber] = std::get<0>(*frame);
    body.PackString(std::get<0>(sequenceKey));
    packer.pack_uint8(static_cast<std::uint8_t>(std::get<1>(sequenceKey)));
    packer.pack_uint64(std::get<2>(sequenceKey));
    packer.pack_uint64(sequenceNumber);
    const auto& meshes = std::get<1>(*frame);
    const auto& rawClouds = std::get<2>(*frame);
    const bool gridded = !meshes.empty();
    packer.pack(gridded);
    static const scan::ScanPointCloudMesh kNoMesh;
    static const scan::ScanProPointCloud kNoCloud;
    if (gridded) {
        packer.pack_uint32(static_cast<std::uint32_t>(meshes.size()));
        for (const auto& [source, entry] : meshes) {
            const auto& [first, second, mesh] = entry;
            body.PackString(ExportIdOf(source));
            packer.pack_uint32(first);
            packer.pack_uint32(second);
            PackMesh(body, mesh ? *mesh : kNoMesh);
        }
        return;
    }
    packer.pack_uint32(static_cast<std::uint32_t>(rawClouds.size()));
    for (const auto& [source, entry] : rawClouds) {
        const auto& [first, second, cloud] = entry;
        body.PackString(ExportIdOf(source));
        packer.pack_uint32(first);
        packer.pack_uint32(second);
        PackRawCloud(body, cloud ? *cloud : kNoCloud);
    }
}

std::string ProjectDataUploadVekResultToFrontend::BuildScanDataStream(const ScanDataSource& source) {
    frames_left_out_ = 0;
    if (source.scan_mode == 1) {
        const auto frames = CollectFrames(source.recorded_profile, source.current_profile,
                                          DataRecordManager::kProfileCapacity);
        return EncodeFrames(
            source.scan_mode, frames,
            [this](const auto& frame, StreamSourceForMsgPack& sink) { ProfileDataToString(frame, sink); });
    }
    if (source.scan_mode == 2) {
        const auto frames = CollectFrames(source.recorded_point_cloud, source.current_point_cloud,
                                          DataRecordManager::kPointCloudCapacity);
        return EncodeFrames(
            source.scan_mode, frames,
            [this](const auto& frame, StreamSourceForMsgPack& sink) { PointDataToString(frame, sink); });
    }
    return {};
}

template <class Frame, class Encode>
std::string ProjectDataUploadVekResultToFrontend::EncodeFrames(
    std::int32_t scanMode, const std::vector<std::shared_ptr<Frame>>& frames, Encode encode) {
    const std::size_t budget = ScanDataByteBudget();
    const auto count = static_cast<std::uint32_t>(frames.size());
    StreamSourceForMsgPack sink;
    sink.Buffer() = StreamHeader(scanMode, count);
    const std::size_t headerSize = sink.Size();
    std::uint32_t written = 0;
    for (const auto& frame : frames) {
        const std::size_t before = sink.Size();
        encode(frame, sink);
        if (sink.Size() > budget) {
            sink.Buffer().resize(before);
            break;
        }
        ++written;
    }
    frames_left_out_ = count - written;
    if (frames_left_out_ > 0) {
        spdlog::warn("[Quorvane WARNING] {}",
                     fmt::format("scan data upload: {} of {} frames left out, the stream may hold {} bytes",
                                 frames_left_out_, count, budget));
        sink.Buffer().replace(0, headerSize, StreamHeader(scanMode, written));
    }
    return utility::Base64Encode(sink.Buffer());
}

}  // namespace Quorvane
