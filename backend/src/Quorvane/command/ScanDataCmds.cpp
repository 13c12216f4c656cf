#include "Quorvane/command/ScanDataCmds.h"

#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/command/CommandJsonReader.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/HString.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/records/ProfileData.h"
#include "common/utility/MsgPackBody.h"
#include "common/utility/MsgPackSequence.h"

#include <json/value.h>
#include <opencv2/core/mat.hpp>

#include <algorithm>

namespace Quorvane::command {
namespace {

// The deepest the buffer nests: the list of light points, each an array.
constexpr std::size_t kMaxBufferDepth = 8;

// The strict forms the buffer's writer uses: str for texts, bin for the
// image, float 64 for coordinates; anything else is refused.
std::string StrOf(const msgpack::object& object) {
    if (object.type != msgpack::type::STR) {
        throw msgpack::type_error();
    }
    return std::string(object.via.str.ptr, object.via.str.size);
}

std::string BinOf(const msgpack::object& object) {
    if (object.type != msgpack::type::BIN) {
        throw msgpack::type_error();
    }
    return std::string(object.via.bin.ptr, object.via.bin.size);
}

double Float64Of(const msgpack::object& object) {
    if (object.type != msgpack::type::FLOAT64) {
        throw msgpack::type_error();
    }
    return object.via.f64;
}

std::string Localised(const char* key) { return localization::HString(key, 0).GetValue(); }

template <class T>
Json::Value Array(const std::vector<T>& values) {
    Json::Value array(Json::arrayValue);
    for (const T& value : values) {
        array.append(reader::Write(value));
    }
    return array;
}

Json::Value Array(const std::vector<std::int16_t>& values) {
    Json::Value array(Json::arrayValue);
    for (const std::int16_t value : values) {
        array.append(static_cast<Json::Int>(value));
    }
    return array;
}

Json::Value EntryJson(const GetScanProfileCmd::ProfileDataInfo& info) {
    Json::Value entry;
    entry["step"] = info.step;
    entry["start"] = info.start;
    entry["uniform_sampling"] = info.uniform_sampling;
    entry["trans_x"] = info.trans_x;
    entry["trans_z"] = info.trans_z;
    entry["resolution_x"] = info.resolution_x;
    entry["resolution_z"] = info.resolution_z;
    if (!info.real_z.empty()) {
        entry["profile_data_z_real"] = Array(info.real_z);
    }
    if (!info.raw_z.empty()) {
        entry["profile_data_z"] = Array(info.raw_z);
    }
    if (!info.real_x.empty()) {
        entry["profile_data_x_real"] = Array(info.real_x);
    }
    if (!info.raw_x.empty()) {
        entry["profile_data_x"] = Array(info.raw_x);
    }
    if (info.color_flag) {
        Json::Value flags;  // null when empty
        for (const std::uint32_t flag : info.color_flags) {
            flags.append(static_cast<Json::UInt>(flag));
        }
        entry["color_flag"] = std::move(flags);
        Json::Value exposures;  // null when empty
        for (const auto& [index, value] : info.color_exposure_map) {
            Json::Value item;
            item["index"] = index;
            item["value"] = value;
            exposures.append(std::move(item));
        }
        entry["color_flag_exposure_map"] = std::move(exposures);
    }
    return entry;
}

Json::Value GroupJson(const GetScanProfileCmd::Group& group) {
    Json::Value written;
    written["show_name"] = group.show_name;
    written["list"] = Json::Value(Json::arrayValue);
    for (const auto& info : group.list) {
        written["list"].append(EntryJson(*info));
    }
    return written;
}

// The sensor's exposures as (rank by ascending value, value), in table order.
void AddColour(GetScanProfileCmd::ProfileDataInfo& info, const scan::ProfileData& profile,
               const std::string& sensorId) {
    if (!profile.has_exposure_index) {
        return;
    }
    info.color_flag = true;
    info.color_flags = profile.exposure_index;
    auto& settings = setting::CoreSettingManager::Instance();
    const auto lock = settings.Lock();
    const auto found = settings.ExposureSequenceTable.find(sensorId);
    if (found == settings.ExposureSequenceTable.end()) {
        return;
    }
    for (const auto& [slot, rank, time] : found->second.second) {
        info.color_exposure_map.emplace_back(rank, time);
    }
}

}  // namespace

std::atomic<std::uint32_t> CaptureOriginImageCmdReply::current_allocate_size_{0};

CaptureOriginCmdRequest::CaptureOriginCmdRequest(const std::string& guid)
    : VekCommand(guid, "getoriginimage", "Get Origin Image Request", 2, true, false, true, false, true) {}

void CaptureOriginCmdRequest::VekInCoreModulePost() {
    if (CaptureOriginImageCmdReply::IsAllowedToAllocate()) {
        logic_work_pending = true;
    }
}

CaptureOriginImageCmdReply::CaptureOriginImageCmdReply(const std::string& guid)
    : VekCommand(guid, "GetCaptureImage", "Get origion capture image!", 6, true, true, true, true, true) {
    ++current_allocate_size_;
}

CaptureOriginImageCmdReply::~CaptureOriginImageCmdReply() { --current_allocate_size_; }

bool CaptureOriginImageCmdReply::IsAllowedToAllocate() { return current_allocate_size_.load() <= max_allowed_size_; }

void CaptureOriginImageCmdReply::VekInLogicMoule() {
    auto& settings = utility::Module<APPSettingManager>::Instance();
    const auto lock = settings.Lock();
    device_id = settings.device_id_;
    main_sensor = settings.sensor_layout_.main_sensor;
}

void CaptureOriginImageCmdReply::VekInReconstructionModulePre() {
    if (scan::ReConstructionLightLineManager::IsStartedUp()) {
        const auto [first, second, third] = scan::ReConstructionLightLineManager::Instance().GetAdvanceMaterialSetting();
        material_setting[0] = first;
        material_setting[1] = second;
        material_setting[2] = third;
    }
    if (main_sensor) {
        return;
    }
    const auto record = CoreFrameAccess::ReconstructionImage();
    if (record && std::get<1>(*record)) {
        CaptureOriginImageCmdReplyFillBufferInternal(*this, *record);
    } else {
        need_to_send = false;
    }
}

void CaptureOriginImageCmdReply::VekInCoreModulePost() {
    if (!main_sensor) {
        return;
    }
    const auto frame = CoreFrameAccess::CoreFrame();
    if (frame && std::get<1>(frame->image)) {
        CaptureOriginImageCmdReplyFillBufferInternal(*this, frame->image);
    } else {
        need_to_send = false;
    }
}

void CaptureOriginImageCmdReplyFillBufferInternal(CaptureOriginImageCmdReply& reply, const ImageFrame& record) {
    const auto& image = std::get<1>(record);
    if (image && image->cols > 0 && image->rows > 0 && image->depth() == CV_8U) {
        const std::size_t rowBytes = static_cast<std::size_t>(image->cols) * image->channels();
        reply.channels = static_cast<std::uint32_t>(image->channels());
        reply.width = static_cast<std::uint32_t>(image->cols);
        reply.height = static_cast<std::uint32_t>(image->rows);
        reply.bytes.resize(rowBytes * image->rows);
        for (int row = 0; row < image->rows; ++row) {
            std::copy_n(image->ptr<std::uint8_t>(row), rowBytes, reply.bytes.begin() + row * rowBytes);
        }
    }
    if (const auto& points = std::get<2>(record)) {
        for (const auto& point : *points) {
            reply.light_points.emplace_back(point.x, point.y, point.width, point.brightness);
        }
    }
}

std::shared_ptr<std::string> CaptureOriginImageCmdReply::ConvertToBuffer() const {
    utility::MsgPackBody body;
    body.Text().reserve(256 + bytes.size() + light_points.size() * 24);
    auto& packer = body.Packer();
    for (const std::string* text : {&guid, &run_time_guid, &name, &description, &device_id}) {
        body.PackString(*text);
    }
    for (const std::int32_t value : material_setting) {
        packer.pack_int64(value);
    }
    packer.pack_uint64(channels);
    packer.pack_uint64(width);
    packer.pack_uint64(height);
    body.PackBin(bytes.data(), bytes.size());
    packer.pack_array(static_cast<std::uint32_t>(light_points.size()));
    for (const auto& [x, y, a, b] : light_points) {
        packer.pack_array(4);
        body.PackFloat64(x);
        body.PackFloat64(y);
        packer.pack_int64(a);
        packer.pack_int64(b);
    }
    return std::make_shared<std::string>(std::move(body.Text()));
}

bool CaptureOriginImageCmdReply::ConvertFromBuffer(std::shared_ptr<std::string> buffer) {
    if (!buffer) {
        return false;
    }
    try {
        utility::MsgPackSequence objects(buffer->data(), buffer->size(), kMaxBufferDepth);
        for (std::string* text : {&guid, &run_time_guid, &name, &description, &device_id}) {
            *text = StrOf(objects.Next());
        }
        for (std::int32_t& value : material_setting) {
            value = objects.Read<std::int32_t>();
        }
        for (std::uint32_t* size : {&channels, &width, &height}) {
            *size = objects.Read<std::uint32_t>();
        }
        const std::string image = BinOf(objects.Next());
        bytes.assign(image.begin(), image.end());
        // The unpacker has taken the whole list, so its count is backed by bytes.
        const msgpack::object_array& list = utility::MsgPackSequence::Elements(objects.Next());
        std::vector<LightPoint> points;
        points.reserve(list.size);
        for (std::uint32_t n = 0; n < list.size; ++n) {
            const msgpack::object_array& members = utility::MsgPackSequence::Elements(list.ptr[n]);
            if (members.size != 4) {
                return false;
            }
            points.emplace_back(Float64Of(members.ptr[0]), Float64Of(members.ptr[1]),
                                members.ptr[2].as<std::int32_t>(), members.ptr[3].as<std::int32_t>());
        }
        light_points = std::move(points);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

GetScanProfileCmd::GetScanProfileCmd(const std::string& guid)
    : VekCommand(guid, "GetScanProfileCmd", "Get scan profile data!", 6, true, false, true, false, true) {}

GetScanProfileCmd::InfoPtr GetScanProfileCmd::MakeInfo(const scan::ProfileData& profile) {
    auto info = std::make_shared<ProfileDataInfo>();
    info->step = profile.resolution;
    info->start = profile.x_begin;
    info->resolution_x = profile.resolution_x;
    info->resolution_z = profile.resolution_z;
    info->trans_x = profile.alignment_shift_x;
    info->trans_z = profile.alignment_shift_z;
    if (!profile.profile_data_z32.empty()) {
        info->real_z = profile.profile_data_z32;
    } else {
        info->raw_z = profile.profile_data_z;
    }
    info->uniform_sampling = profile.uniform_sampling;
    if (!profile.uniform_sampling) {
        if (!profile.profile_data_x32.empty()) {
            info->real_x = profile.profile_data_x32;
        } else {
            info->raw_x = profile.profile_data_x;
        }
    }
    return info;
}

void GetScanProfileCmd::VekInCoreModulePost() {
    const auto frame = CoreFrameAccess::CoreFrame();
    if (!frame) {
        return;
    }
    auto& settings = setting::CoreSettingManager::Instance();
    std::int32_t jobState = 0;
    setting::ProfileDisplaySetting display;
    {
        const auto lock = settings.Lock();
        jobState = settings.JobState;
        display = settings.ProfileDisplay;
    }
    if (!frame->data_source_tool_run_time_guid.empty() && jobState != 0) {
        const auto tool = tools::ToolJobAccess::GetDefaultJobTool(frame->data_source_tool_run_time_guid);
        if (!tool) {
            return;
        }
        for (const auto& profile : tool->GetVekProfileData(frame->top, frame->bottom)) {
            if (profile) {
                cur_tool_data_source.push_back(MakeInfo(*profile));
            }
        }
        return;
    }
    if (frame->frame) {
        for (const auto& [sensorId, placed] : frame->frame->second) {
            const auto& [row, column, profile] = placed;
            const auto shown = std::find_if(display.sensors.begin(), display.sensors.end(),
                                            [&id = sensorId](const auto& entry) { return std::get<0>(entry) == id; });
            if (shown == display.sensors.end() || !std::get<3>(*shown) || !profile) {
                continue;
            }
            auto info = MakeInfo(*profile);
            AddColour(*info, *profile, sensorId);
            src_profiles.push_back({Localised(row == 0 ? "Top" : "Bottom") + "-" + sensorId, row, column, info});
        }
    }
    const auto fill = [](const ProfileGroupView& group, bool shown, const char* key, Group& into) {
        if (!std::get<0>(group) || !shown) {
            return;
        }
        for (const auto& profile : std::get<1>(group)) {
            if (profile) {
                into.list.push_back(MakeInfo(*profile));
            }
        }
        into.show_name = Localised(key);
    };
    fill(frame->top, display.top_show || display.top_and_bottom_show, "Top", top_profile);
    fill(frame->bottom, display.bottom_show || display.top_and_bottom_show, "Bottom", bottom_profile);
}

bool GetScanProfileCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    for (const auto& sensor : src_profiles) {
        Json::Value entry = EntryJson(*sensor.profile);
        entry["show_name"] = sensor.show_name;
        entry["row_index"] = static_cast<Json::UInt>(sensor.row_index);
        entry["column_index"] = static_cast<Json::UInt>(sensor.column_index);
        value["src_profiles"].append(std::move(entry));
    }
    if (!top_profile.list.empty()) {
        value["top_profile"] = GroupJson(top_profile);
    }
    if (!bottom_profile.list.empty()) {
        value["bottom_profile"] = GroupJson(bottom_profile);
    }
    for (const auto& info : cur_tool_data_source) {
        value["cur_tool_data_source"].append(EntryJson(*info));
    }
    return true;
}

ModifyScanSettingCmd::ModifyScanSettingCmd(const std::string& guid)
    : DataCommand(guid, "ModifyScanSettingCmd", "modify scan setting data!", 6) {}

bool ModifyScanSettingCmd::ConvertToJsonValue(Json::Value& value) const {
    return reader::WriteEnvelopeAnd(*this, value, "ret_param_serialize_string", parameter_serialize_string);
}

bool ModifyScanSettingCmd::ConvertFromJsonValue(const Json::Value& value) {
    return reader::ReadEnvelopeAnd(*this, value, "parameter_serialize_string", parameter_serialize_string);
}

}  // namespace Quorvane::command
