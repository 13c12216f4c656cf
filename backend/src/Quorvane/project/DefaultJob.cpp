#include "Quorvane/project/DefaultJob.h"

#include "CommonLib/protocol/ProtocolManager.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolFeatureShareManager.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/framework/ToolRuntimeDataShareManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/Parameter.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/scan/ScanCommonGuid.h"

#include <spdlog/spdlog.h>

#include <new>

namespace Quorvane::job {

namespace {

bool Enabled(const tools::Tool& tool) {
    return tool.GetState() != 0;
}

template <class Run>
void ForEnabled(const Job::ToolTable& tools, Run run) {
    for (const auto& entry : tools) {
        if (Enabled(*entry.second.second)) {
            run(*entry.second.second);
        }
    }
}

void MarkOutputsInvalid(tools::Tool& tool) {
    for (const auto& output : tool.GetOutputParameters()) {
        if (const auto value = tools::ParameterUtility::GetOutputValueParameter(output.second)) {
            value->SetValid(1);
        }
    }
    tool.SetResult(DefaultJob::kPointCloudRunFailed);
}

// One frame: the qualifying tools of the run sequence, each timed by its
// own pre and post steps; then one more finished run for the output workers.
template <class Qualifies, class Run>
bool RunFrame(const Job::RunSequence& sequence, Qualifies qualifies, Run run) {
    for (const auto& tool : sequence) {
        if (!Enabled(*tool) || !qualifies(*tool)) {
            continue;
        }
        tool->PreVek();
        try {
            run(*tool);
        } catch (const std::bad_alloc&) {
            // A tool whose buffers do not fit measures nothing this frame;
            // the frame, the job and the worker go on.
            spdlog::error("job: tool {} ran out of memory; its outputs are invalid this frame",
                          tool->GetRunTimeGuid());
            MarkOutputsInvalid(*tool);
        }
        tool->PostVek();
    }
    tools::ToolRuntimeDataShareManager::Instance().IncreaseResultCount();
    return false;
}

}  // namespace

void DefaultJob::InitJob() {
    auto& settings = setting::CoreSettingManager::Instance();
    settings.ClearDeviceIndependentInfo();
    scan::ScanParameterManager::Instance().UpdateModelToSetting(GetGuid());
    settings.ProcessParamsWithoutModel();
    for (const auto& entry : GetTools()) {
        entry.second.second->InitTool();
    }
    // The job made current starts with the default protocols.
    using Protocols = utility::Module<outpro::ProtocolManager>;
    if (Protocols::IsStartedUp() && !Protocols::IsDestroyed()) {
        Protocols::Instance().InitProtocols();
    }
}

void DefaultJob::UpdateJob(bool refreshSettings) {
    tools::ToolParameterShareManager::Instance().ClearObserversWithJobGuid("");
    tools::ToolFeatureShareManager::Instance().ClearObserversWithJobGuid("");
    if (refreshSettings) {
        auto& settings = setting::CoreSettingManager::Instance();
        settings.ClearDeviceIndependentInfo();
        scan::ScanParameterManager::Instance().UpdateParameterToSetting(GetGuid());
        settings.ProcessParamsWithoutModel();
    }
    ForEnabled(GetTools(), [](tools::Tool& tool) { tool.CacheParamers(); });
    ForEnabled(GetTools(), [](tools::Tool& tool) { tool.UpdateParams(); });
}

void DefaultJob::UpdateToolsConfluence() {
    auto& parameters = tools::ToolParameterShareManager::Instance();
    auto& features = tools::ToolFeatureShareManager::Instance();
    parameters.ClearCollectedParameters();
    parameters.ClearObserversWithJobGuid(GetGuid());
    features.ClearCollectedFeatures();
    features.ClearObserversWithJobGuid(GetGuid());
    ForEnabled(GetTools(), [&](tools::Tool& tool) {
        const auto& shownAs = tool.GetShowName();
        for (const auto& output : tool.GetOutputParameters()) {
            const auto value = tools::ParameterUtility::GetOutputValueParameter(output.second);
            if (value && value->GetTag() != 0) {
                parameters.RegisterParameter(tool.GetRunTimeGuid(), shownAs, value, nullptr);
            }
        }
        for (const auto& feature : tool.GetOutputFeatures()) {
            features.RegisterFeature(tool.GetRunTimeGuid(), shownAs, feature.second, nullptr);
        }
    });
    ForEnabled(GetTools(), [](tools::Tool& tool) { tool.UpdateToolsConfluence(); });
    parameters.ApplyInfluence("");
    features.ApplyInfluence("");
    ForEnabled(GetTools(), [](tools::Tool& tool) { tool.PostConfluenceProcess(); });
}

bool DefaultJob::Vek(const tools::Tool::ProfileGroup& top, const tools::Tool::ProfileGroup& bottom) {
    return RunFrame(
        GetRunSequence(),
        [](const tools::Tool& tool) {
            return tool.GetToolClassify() == tools::Tool::ClassifyProfile ||
                   tool.GetToolClassify() == tools::Tool::ClassifyScript;
        },
        [&](tools::Tool& tool) {
            // A profile tool's run answers its status; the tool keeps it as
            // its result (the script tool stores its own).
            const std::int32_t status = tool.Vek(top, bottom);
            if (tool.GetToolClassify() == tools::Tool::ClassifyProfile) {
                tool.SetResult(status);
            }
        });
}

bool DefaultJob::Vek(const tools::Tool::MeshGroup& top, const tools::Tool::MeshGroup& bottom) {
    return RunFrame(
        GetRunSequence(), [](const tools::Tool&) { return true; },
        [&](tools::Tool& tool) { tool.Vek(top, bottom); });
}

bool DefaultJob::Vek(const tools::Tool::RawCloudMap& clouds) {
    // Each tool's keyed-map slot decides: the non-uniform point-cloud tools
    // measure the map, the other point-cloud tools run with no meshes.
    return RunFrame(
        GetRunSequence(), [](const tools::Tool&) { return true; },
        [&](tools::Tool& tool) { tool.Vek(clouds); });
}

void DefaultJob::AssertVekResult(const VekContextInfo& context) {
    if (context.kind != 1 || context.flag != 0) {
        return;
    }
    for (const auto& entry : GetTools()) {
        if (entry.second.second->GetToolClassify() == tools::Tool::ClassifyPointCloud) {
            entry.second.second->SetResult(kPointCloudRunFailed);
        }
    }
}

void DefaultJob::PreProcessCoreSetting(const JobInitOptions& options) {
    if (!options.matrix_edit_init) {
        return;
    }
    auto& settings = setting::CoreSettingManager::Instance();
    settings.InitMatrixEditInfo();
    settings.UpdateSettings(scan::ScanCommonGuid::MatrixEditGuid_);
}

void DefaultJob::PostProcessCoreSetting(const JobInitOptions&) {
    if (const auto model = scan::ScanParameterManager::Instance().GetParameterModelByGuid(
            GetGuid(), scan::ScanCommonGuid::MatrixEditGuid_, "")) {
        model->UpdateSettingToParameter();
    }
}

void DefaultJob::ClearToolsRealTimeResource() {
    for (const auto& entry : GetTools()) {
        entry.second.second->ClearRealTimeResource();
    }
}

}  // namespace Quorvane::job
