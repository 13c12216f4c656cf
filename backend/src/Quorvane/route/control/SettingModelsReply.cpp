#include "Quorvane/route/control/SettingModelsReply.h"

#include "Quorvane/command/Command.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AppProject.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/route/control/FPSUtlity.h"
#include "Quorvane/route/control/FrontendReply.h"
#include "Quorvane/route/control/RouteMessages.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <exception>
#include <limits>

namespace Quorvane::route {
namespace {

std::string DefaultJobGuid() {
    auto* jobs = RunningModule<job::JobManager>();
    const auto job = jobs != nullptr ? jobs->GetDefaultJob() : nullptr;
    return job ? job->GetGuid() : std::string();
}

}  // namespace

std::shared_ptr<scan::ScanParameterModel> ApplyModelText(const std::string& settingGuid,
                                                         const std::string& text, std::string& failure) {
    auto* scanParameters = RunningModule<scan::ScanParameterManager>();
    const std::string job = DefaultJobGuid();
    if (scanParameters == nullptr || job.empty()) {
        failure = "no current job to take the setting";
        return nullptr;
    }
    Json::Value json;
    if (!utility::ParseJsonText(text, json) || !json.isObject()) {
        failure = "the setting cannot be read; nothing changed";
        return nullptr;
    }
    const auto [found, modelGuid] = scan::ScanParameterManager::GetGuidByJson(json);
    // The request edits its own model and no other one.
    if (!found || modelGuid != settingGuid) {
        failure = "the request names another model than its own; nothing changed";
        return nullptr;
    }
    const auto model = scanParameters->GetParameterModelByGuid(job, settingGuid, "");
    if (!model) {
        failure = "the current job has no model for the setting";
        return nullptr;
    }
    if (!model->ConvertJsonToParameter(json)) {
        model->UpdateSettingToParameter();
        failure = "the setting cannot be applied; nothing changed";
        return nullptr;
    }
    model->UpdateParameterToSetting();
    return model;
}

std::shared_ptr<scan::ScanParameterModel> TakeModelText(const std::string& settingGuid,
                                                        const std::string& text, std::string& failure) {
    auto* scanParameters = RunningModule<scan::ScanParameterManager>();
    const std::string job = DefaultJobGuid();
    const auto model = scanParameters != nullptr && !job.empty()
                           ? scanParameters->GetParameterModelByGuid(job, settingGuid, "")
                           : nullptr;
    if (!model) {
        failure = "the current job has no model for the setting";
        return nullptr;
    }
    Json::Value json;
    if (utility::ParseJsonText(text, json)) {
        model->ConvertJsonToParameter(json);
    }
    model->UpdateParameterToSetting();
    return model;
}

void MarkProjectUnsaved() {
    if (auto* project = RunningModule<project::AppProject>()) {
        project->is_save_job = false;
    }
}

std::optional<std::uint32_t> WholeFrameRate(double rate) {
    if (!std::isfinite(rate) || rate <= 0.0) {
        return std::nullopt;
    }
    const double rounded = std::ceil(rate);
    if (rounded > static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(rounded);
}

void NotifyWholeFrameRate(double rate, const char* settingName) {
    if (const auto whole = WholeFrameRate(rate)) {
        FPSUtlity::NotifyModuleFpsWithFps(true, *whole);
    } else {
        spdlog::error("{}: no frame rate follows ({}); the modules keep theirs", settingName, rate);
    }
}

std::optional<std::string> ModelsReplyText(const std::string& settingGuid, bool related,
                                           std::string& failure) {
    auto* scanParameters = RunningModule<scan::ScanParameterManager>();
    const std::string job = DefaultJobGuid();
    if (scanParameters == nullptr || job.empty()) {
        failure = "no current job to report the setting of";
        return std::nullopt;
    }
    const auto own = scanParameters->GetParameterModelByGuid(job, settingGuid, "");
    if (!own) {
        failure = "the current job has no model for the setting";
        return std::nullopt;
    }
    // "models" appears with the first model found.
    Json::Value result(Json::objectValue);
    const std::vector<std::string> guids =
        related ? own->GetUpdateGuidList() : std::vector<std::string>{settingGuid};
    for (const std::string& guid : guids) {
        if (const auto model = scanParameters->GetParameterModelByGuid(job, guid, "")) {
            model->UpdateSettingToParameter();
            Json::Value modelJson;
            model->ConvertParameterToJson(modelJson);
            result["models"].append(modelJson);
        }
    }
    return utility::JsonToStdString(result);
}

void RefreshLayoutDeviceModels(const std::string& settingGuid) {
    auto* scanParameters = RunningModule<scan::ScanParameterManager>();
    auto* settings = RunningModule<setting::CoreSettingManager>();
    const std::string job = DefaultJobGuid();
    if (scanParameters == nullptr || settings == nullptr || job.empty()) {
        return;
    }
    const auto own = scanParameters->GetParameterModelByGuid(job, settingGuid, "");
    if (!own) {
        return;
    }
    std::vector<std::string> devices;
    {
        auto lock = settings->Lock();
        if (settings->MainEntry.enabled) {
            devices.push_back(settings->MainEntry.device_id);
        }
        for (const auto& [device, entry] : settings->DataSourceLayout) {
            if (entry.enabled) {
                devices.push_back(device);
            }
        }
    }
    // A model kept once for the job is found under every id and refreshed
    // again; that changes nothing.
    for (const std::string& guid : own->GetUpdateGuidList()) {
        for (const std::string& device : devices) {
            if (const auto model = scanParameters->GetParameterModelByGuid(job, guid, device)) {
                model->UpdateSettingToParameter();
            }
        }
    }
}

SettingModelsReplyVisitor::SettingModelsReplyVisitor(std::shared_ptr<command::Command> request,
                                                     std::string requestRunTimeGuid, ReplyPhase phase)
    : IModuleVisitor(EModuleTyp_Core),
      request_(std::move(request)),
      request_run_time_guid_(std::move(requestRunTimeGuid)),
      phase_(phase) {}

void SettingModelsReplyVisitor::PreUpdate() {
    if (phase_ == ReplyPhase::BeforeUpdate) {
        Reply();
    }
}

void SettingModelsReplyVisitor::PostUpdate() {
    if (phase_ == ReplyPhase::AfterUpdate) {
        Reply();
    }
}

void SettingModelsReplyVisitor::Reply() {
    if (cur_module_ != EModuleTyp_Core || answered_) {
        return;
    }
    try {
        std::string failure;
        const std::optional<std::string> result = ComposeResult(failure);
        if (!result) {
            Fail(failure);
            return;
        }
        const std::string text = ReplyText(*result);
        answered_ = true;
        SendToFrontend(text);
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

void SettingModelsReplyVisitor::OnDropped() {
    Fail("the setting could not be read back");
}

void SettingModelsReplyVisitor::Fail(const std::string& failure) {
    if (answered_) {
        return;
    }
    answered_ = true;
    spdlog::error("setting reply: {}", failure);
    if (request_) {
        SendFrontendError(*request_, request_run_time_guid_, failure);
    }
}

}  // namespace Quorvane::route
