#include "Quorvane/command/ExportRecordProfileCmd.h"

#include "Quorvane/camera/DataRecordManager.h"
#include "Quorvane/core/ActorManagerModule.h"
#include "Quorvane/core/BackendMessages.h"
#include "Quorvane/records/ProfileData.h"
#include "common/utility/JsonText.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace Quorvane::command {
namespace {

std::mutex& PublisherMutex() {
    static std::mutex mutex;
    return mutex;
}

ExportRecordProfileCmd::Publisher& PublisherSlot() {
    static ExportRecordProfileCmd::Publisher publisher;
    return publisher;
}

// Raised by CancelExports; every export started before it stops.
std::atomic<std::uint64_t>& CancelGeneration() {
    static std::atomic<std::uint64_t> generation{0};
    return generation;
}

void Publish(std::shared_ptr<std::string> text) {
    ExportRecordProfileCmd::Publisher publisher;
    {
        std::lock_guard<std::mutex> lock(PublisherMutex());
        publisher = PublisherSlot();
    }
    if (publisher) {
        publisher(std::move(text));
    } else if (ActorManagerModule::IsStartedUp()) {
        ActorManagerModule::Instance().RouteMsg(backend_pub_to_frontend_json_v, std::move(text));
    }  // without a hub the message is dropped and the export goes on
}

// Values as the recording's 32-bit precision keeps them.
std::vector<double> Rounded(const std::vector<double>& values) {
    std::vector<double> rounded;
    rounded.reserve(values.size());
    for (const double value : values) {
        rounded.push_back(static_cast<double>(static_cast<float>(value)));
    }
    return rounded;
}

std::shared_ptr<ExportRecordProfileCmd::ProfileDataInfo> MakeInfo(const scan::ProfileData& profile) {
    auto info = std::make_shared<ExportRecordProfileCmd::ProfileDataInfo>();
    info->step = profile.resolution;
    info->start = profile.x_begin;
    info->uniform_sampling = profile.uniform_sampling;
    info->z_values = Rounded(profile.profile_data_z32);
    if (!profile.uniform_sampling) {
        info->x_values = Rounded(profile.profile_data_x32);
    }
    return info;
}

Json::Value Reals(const std::vector<double>& values) {
    Json::Value array(Json::arrayValue);
    for (const double value : values) {
        array.append(value);
    }
    return array;
}

}  // namespace

ExportRecordProfileCmd::ExportRecordProfileCmd(const std::string& guid)
    : VekCommand(guid, "ExportRecordProfileCmd", "ExportRecordProfileCmd", 10, true, false, true, false, false) {}

void ExportRecordProfileCmd::SetPublisher(Publisher publisher) {
    std::lock_guard<std::mutex> lock(PublisherMutex());
    PublisherSlot() = std::move(publisher);
}

void ExportRecordProfileCmd::CancelExports() { ++CancelGeneration(); }

bool ExportRecordProfileCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!Command::ConvertToJsonValue(value)) {
        return false;
    }
    for (const auto& info : export_profiles) {
        Json::Value profile;
        profile["step"] = info->step;
        profile["start"] = info->start;
        profile["uniform_sampling"] = info->uniform_sampling;
        if (!info->z_values.empty()) {
            profile["profile_data_z"] = Reals(info->z_values);
        }
        if (!info->x_values.empty()) {
            profile["profile_data_x"] = Reals(info->x_values);
        }
        value["export_profiles"].append(std::move(profile));
    }
    value["cur_index"] = static_cast<Json::UInt>(cur_index);
    value["total_size"] = static_cast<Json::UInt>(total_size);
    return true;
}

void ExportRecordProfileCmd::VekInCoreModulePost() {
    if (!DataRecordManager::IsStartedUp()) {
        return;
    }
    auto& records = DataRecordManager::Instance();
    if (records.GetRecordKind() != DataRecordManager::kProfiles) {
        return;
    }
    // Recording is core-module work: while this hook runs the recording
    // keeps its frames, and every index stays below the size read here.
    const std::uint32_t size = records.GetCurrentRecordDataSize();
    if (size == 0) {
        return;
    }
    total_size = size;
    const std::uint64_t generation = CancelGeneration().load();
    for (std::uint32_t index = 0; index < size; ++index) {
        if (CancelGeneration().load() != generation) {
            spdlog::info("record export stopped after {} of {} frames", index, size);
            return;
        }
        export_profiles.clear();
        if (const auto frame = records.GetProfile(index)) {
            for (const auto& entry : frame->second) {
                if (const auto& profile = std::get<2>(entry.second)) {
                    export_profiles.push_back(MakeInfo(*profile));
                }
            }
        }
        cur_index = index + 1;
        Json::Value written;
        if (!ConvertToJsonValue(written)) {
            return;
        }
        Publish(utility::JsonToSptrStdString(written));
        std::this_thread::sleep_for(kPause);
    }
}

}  // namespace Quorvane::command
