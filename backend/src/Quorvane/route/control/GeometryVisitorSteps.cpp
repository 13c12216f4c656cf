#include "Quorvane/route/control/GeometryVisitorSteps.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/modules/CoreModule.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"
#include "Quorvane/route/control/AssistAnswerKeys.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <thread>

namespace Quorvane::route {
namespace {

constexpr auto kTryPause = std::chrono::milliseconds(100);

}  // namespace

void RunReconstructionSingleFrames(int tries) {
    auto* recon = RunningModule<ReConstructionLightLineModule>();
    if (recon == nullptr) {
        return;
    }
    recon->IsSingleFrame() = true;
    for (int i = 0; i < tries; ++i) {
        recon->VekCaptureLogic();
        if (!recon->IsSingleFrame()) {
            return;
        }
        std::this_thread::sleep_for(kTryPause);
    }
    recon->IsSingleFrame() = false;
}

void RunCoreSingleFrames(int tries) {
    auto* core = RunningModule<CoreModule>();
    auto* playback = RunningModule<RecordPlayBackStateManager>();
    if (core == nullptr || playback == nullptr) {
        return;
    }
    playback->single_frame_request_ = true;
    for (int i = 0; i < tries; ++i) {
        core->VekCaptureLogic();
        if (!playback->single_frame_request_) {
            return;
        }
        std::this_thread::sleep_for(kTryPause);
    }
    playback->single_frame_request_ = false;
}

void HandTablesToPointCloudGenerator(
    const std::unordered_map<std::string, setting::SensorTransformationSetting>& alignment,
    const std::unordered_map<std::string, setting::MeasurementAreaSetting>& areas,
    const std::unordered_map<std::string, double>& yOffsets) {
    auto* generator = RunningModule<PointCloudGenModule>();
    if (generator == nullptr) {
        return;
    }
    if (generator->alignment_table_ != alignment) {
        generator->alignment_table_ = alignment;
        generator->dirty_ = true;
    }
    if (generator->measurement_area_table_ != areas) {
        generator->measurement_area_table_ = areas;
    }
    if (generator->y_offset_table_ != yOffsets) {
        generator->y_offset_table_ = yOffsets;
        generator->dirty_ = true;
    }
    generator->DirtyUpdate();
}

bool AnswerMarkedMeasured(const Json::Value& answer) {
    if (!answer.isObject()) {
        return true;
    }
    const Json::Value measured = answer.get(AssistAnswerKeys::kVekResult, Json::Value(true));
    return measured.isBool() && measured.asBool();
}

std::optional<setting::MeasurementAreaSetting> ReadMeasure(const Json::Value& array) {
    setting::MeasurementAreaSetting area{};
    // Zeros in place of missing corners would stand as a measured range.
    if (!array.isArray() || array.size() < area.size()) {
        return std::nullopt;
    }
    for (Json::ArrayIndex i = 0; i < area.size(); ++i) {
        if (!array[i].isNumeric() || !std::isfinite(array[i].asDouble())) {
            return std::nullopt;
        }
        area[i] = array[i].asDouble();
    }
    return area;
}

Json::Value RelatedModelsJson(const std::string& settingGuid) {
    Json::Value result(Json::objectValue);
    Json::Value& models = result["models"] = Json::Value(Json::arrayValue);
    try {
        auto* scanParameters = RunningModule<scan::ScanParameterManager>();
        auto* jobs = RunningModule<job::JobManager>();
        const auto job = jobs != nullptr ? jobs->GetDefaultJob() : nullptr;
        const auto model = scanParameters != nullptr && job
                               ? scanParameters->GetParameterModelByGuid(job->GetGuid(), settingGuid, "")
                               : nullptr;
        if (!model) {
            return result;
        }
        model->UpdateSettingToParameter();
        for (const std::string& guid : model->GetUpdateGuidList()) {
            if (const auto related = scanParameters->GetParameterModelByGuid(job->GetGuid(), guid, "")) {
                related->UpdateSettingToParameter();
                Json::Value modelJson;
                related->ConvertParameterToJson(modelJson);
                models.append(modelJson);
            }
        }
    } catch (const std::exception& error) {
        spdlog::error("models of {} for a reply: {}", settingGuid, error.what());
    }
    return result;
}

}  // namespace Quorvane::route
