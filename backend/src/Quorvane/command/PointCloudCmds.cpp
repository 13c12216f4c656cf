/*
 * Fills the buffers and fields that carry scan clouds and their progress out of the processing
 * threads. After a frame, the transmission command hands on the cloud's packed bytes once for each
 * show id, while the regeneration command asks an installed reader for a table and packs it as
 * msgpack. The progress command collects its numbers in two steps on different modules and writes
 * them as JSON. The last published id and the reader are shared by the whole process under one
 * mutex.
 */
#include "Quorvane/command/PointCloudCmds.h"

#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/command/CommandJsonReader.h"
#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"
#include "common/runtime/UUID.h"
#include "common/utility/MsgPackBody.h"

#include <json/value.h>

#include <algorithm>

#include <mutex>

namespace Quorvane::command {
namespace {

constexpr const char* kReGenGuid = "3063955D-EDF9-4BE1-A09A-8DCDD01E327D";
constexpr const char* kReGenName = "ScanReGenPointCloundTransmissionCmd";

// Guards the process-wide values below.
std::mutex& StateMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared string, so a caller must hold StateMutex for as long as it
// uses the result.
std::string& LastIndex() {
    static std::string index;
    return index;
}

ReGenPointCloudAccess::Reader& ReGenReader() {
    static ReGenPointCloudAccess::Reader reader;
    return reader;
}

// The camera manager once a camera is bound to it; its counters reach the
// camera and must not be asked before.
CamearManager* BoundCamera() {
    // The order matters: the instance is asked for its camera only once the manager is known to be
    // started.
    if (!CamearManager::IsStartedUp() || !CamearManager::Instance().GetCameraSDK()) {
        return nullptr;
    }
    return &CamearManager::Instance();
}

// The data-source point-cloud tool of the running job, or empty.
std::shared_ptr<tools::Tool> DataSourcePointCloudTool(const CoreFrameState& frame) {
    auto tool = tools::ToolJobAccess::GetDefaultJobTool(frame.data_source_tool_run_time_guid);
    // The type is checked as well as the presence, so a data source of another class counts as no
    // tool at all.
    return tool && tool->GetToolClassify() == tools::Tool::ClassifyPointCloud ? tool : nullptr;
}

}  // namespace

ScanPointCloudTransmissionCmd::ScanPointCloudTransmissionCmd(const std::string& guid)
    : VekCommand(guid, "ScanPointCloudTransmissionCmd", "ScanPointCloudTransmissionCmd!", 6, true, false, true, true,
                 true) {}

std::string ScanPointCloudTransmissionCmd::LastPublishedIndex() {
    std::lock_guard<std::mutex> lock(StateMutex());
    return LastIndex();
}

// After a reset the id published last is no longer remembered, so the same package can go out
// again.
void ScanPointCloudTransmissionCmd::ResetLastPublishedIndex() {
    std::lock_guard<std::mutex> lock(StateMutex());
    LastIndex().clear();
}

void ScanPointCloudTransmissionCmd::VekInCoreModulePost() {
    const auto frame = CoreFrameAccess::CoreFrame();
    const auto package = frame ? frame->point_cloud : nullptr;
    if (!package) {
        return;
    }
    {
        // Comparing and recording the id under one lock keeps two threads from both publishing the
        // same package. The id is recorded only when the cloud and its packed bytes are present:
        // if id "12" arrives before its bytes do, that run leaves the index alone and a later run
        // can still send it.
        std::lock_guard<std::mutex> lock(StateMutex());
        // Each package goes out once, however often the batch runs.
        if (frame->active_point_cloud_show_id == LastIndex() || !package->has_cloud || !package->packed) {
            return;
        }
        LastIndex() = frame->active_point_cloud_show_id;
    }
    // A point-cloud tool as data source supplies its own stream in place of the frame's cloud.
    // When the tool is gone or its stream is empty, the frame's packed bytes below are used
    // instead.
    if (frame->data_source_is_point_cloud_tool) {
        if (const auto tool = DataSourcePointCloudTool(*frame)) {
            auto stream = tool->GetPointCloudStreamData();
            if (stream && !stream->empty()) {
                buffer = std::move(stream);
                return;
            }
        }
    }
    // Shared, never copied or re-encoded.
    buffer = package->packed;
}

void ReGenPointCloudAccess::Set(Reader reader) {
    std::lock_guard<std::mutex> lock(StateMutex());
    ReGenReader() = std::move(reader);
}

bool ReGenPointCloudAccess::Read(const tools::Tool& tool, ReGenPointCloudTable& table) {
    // The reader is copied under the lock and called after its release, so a slow read does not
    // block the other users of the mutex, and a reader that calls Set does not deadlock. With no
    // reader installed the result is false.
    Reader reader;
    {
        std::lock_guard<std::mutex> lock(StateMutex());
        reader = ReGenReader();
    }
    return reader && reader(tool, table);
}

ScanReGenPointCloundTransmissionCmd::ScanReGenPointCloundTransmissionCmd(const std::string& guid)
    : VekCommand(guid, kReGenName, "ScanReGenPointCloundTransmissionCmd!", 6, true, false, false, true, true) {}

void ScanReGenPointCloundTransmissionCmd::VekInCoreModulePost() {
    const auto frame = CoreFrameAccess::CoreFrame();
    const auto tool = frame ? DataSourcePointCloudTool(*frame) : nullptr;
    // Cleared before the checks, so a run without a tool or reader does not leave the previous
    // table behind.
    regenerated.clear();
    if (!tool || !ReGenPointCloudAccess::Read(*tool, regenerated)) {
        return;
    }
    utility::MsgPackBody body;
    auto& packer = body.Packer();
    body.PackString(kReGenGuid);
    body.PackString(utility::UUID::GenerateUUID());
    body.PackString(kReGenName);
    body.PackString(kReGenName);
    // The count is a plain integer, not an array header: the records follow flat, six objects
    // each. Two records make 4 strings, the count and 12 objects, 17 in all. A decoder relies on
    // this order, so a field added here must be added there too.
    packer.pack_uint64(regenerated.size());
    for (const auto& [key, record] : regenerated) {
        body.PackString(key);
        packer.pack_uint64(record.bind_target);
        body.PackString(record.bind_guid);
        body.PackString(record.name);
        // The header promises three entries, so record.values must hold exactly three, or the
        // objects after it would be misread.
        packer.pack_array(3);
        for (const float value : record.values) {
            body.PackFloat32(value);
        }
        // The packed bytes go unchanged as a str object; a cloud the packer
        // has not filled goes as an empty one.
        const std::string empty;
        body.PackString(record.packed ? *record.packed : empty);
    }
    // A new string is made for each run, so a holder of the earlier buffer keeps its bytes
    // unchanged.
    auto written = std::make_shared<std::string>(std::move(body.Text()));
    buffer = std::move(written);
    // Set only once a buffer has been built; the early return above leaves the flag as it was.
    need_to_send = true;
}

ScanPointCloudProgressCmd::ScanPointCloudProgressCmd(const std::string& guid)
    : VekCommand(guid, "ScanPointCloudProgressCmd", "ScanPointCloudProgressCmd!", 6, false, false, true, false, true) {}

void ScanPointCloudProgressCmd::VekInReconstructionModulePre() {
    // Without a bound camera the earlier count stays,
    if (auto* camera = BoundCamera()) {
        trigger_drop = camera->GetTriggerDrop();
    }
}

// Runs on the point-cloud generation's thread, which owns the record.
void ScanPointCloudProgressCmd::VekInPointGenModulePost() {
    // The generation module may be absent or already torn down when this runs; the period then
    // keeps its last values.
    if (PointCloudGenModule::IsStartedUp() && !PointCloudGenModule::IsDestroyed()) {
        period = PointCloudGenModule::Instance().GetCurFramePeriodInfo();
    }
}

bool ScanPointCloudProgressCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    // Negative counts are raised to 0 before the cast, since -1 would otherwise appear as
    // 4294967295. The two lengths are written as they are.
    value["cur_row"] = static_cast<Json::UInt>(std::max(period.cur_row, 0));
    value["max_row"] = static_cast<Json::UInt>(std::max(period.max_row, 0));
    value["cur_len"] = period.cur_len;
    value["max_len"] = period.max_len;
    value["droped_profile"] = static_cast<Json::UInt>(std::max(period.droped_profile, 0));
    value["sample_count"] = static_cast<Json::UInt>(std::max(period.sample_count, 0));
    value["trigger_drop"] = static_cast<Json::UInt64>(trigger_drop);
    value["frame_time"] = static_cast<Json::UInt64>(period.frame_time);
    return true;
}

}  // namespace Quorvane::command
