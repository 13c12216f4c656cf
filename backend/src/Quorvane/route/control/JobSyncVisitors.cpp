#include "Quorvane/route/control/JobSyncVisitors.h"

#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/AssistantProject.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/utility/JsonText.h"

#include <json/json.h>
#include <spdlog/spdlog.h>
#include "Quorvane/route/control/ModulesVekLogicUtility.h"

#include <algorithm>
#include <limits>

namespace Quorvane::route {

GenAssistAndMasterInfoVisitor::GenAssistAndMasterInfoVisitor()
    : SdkVisitor(EModuleTyp_Core, CommonNotifyName::gen_assist_and_master_info_finished_notify_) {}

void GenAssistAndMasterInfoVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_Core) {
        return;
    }
    auto* project = RunningModule<AssistantProject>();
    Json::Value value;
    if (project == nullptr || !project->FlushProject() || !project->ConvertToJsonValue(value)) {
        spdlog::error(
            "job sync: the assistant project cannot be made; no scan settings go to the other sensors");
        Finish(kRefused);
        return;
    }
    parameter_text_ = utility::JsonToStdString(value);
    Finish(kDone);
}

EModuleTyp GenAssistAndMasterInfoVisitor::NextModule(EModuleTyp) const {
    return EModuleTyp_None;
}

void GenAssistAndMasterInfoVisitor::Post(std::uint32_t mask, const std::shared_ptr<IStateNotify>&) {
    // Also a failure is reported (with an empty text), so nobody waits for it.
    auto finished = std::make_shared<GenAssistAndMasterInfoFinishedNotify>(parameter_text_);
    finished->result_code_ = result_code_;
    SdkVisitor::Post(mask, finished);
}

SyncAllAssistCurInfoVekVisitor::SyncAllAssistCurInfoVekVisitor()
    : SdkVisitor(EModuleTyp_Core, CommonNotifyName::sync_all_assist_cur_info_vek_finished_notify_) {}

void SyncAllAssistCurInfoVekVisitor::SetAssistSensorsInfo(MeasureRanges ranges, ImageSizes sizes,
                                                          YOffsets offsets) {
    measure_ranges = std::move(ranges);
    image_sizes = std::move(sizes);
    y_offsets = std::move(offsets);
}

void SyncAllAssistCurInfoVekVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_Core) {
        return;
    }
    // Only devices the settings know take the reported values.
    auto& settings = setting::CoreSettingManager::Instance();
    {
        const auto lock = settings.Lock();
        for (const auto& [deviceId, range] : measure_ranges) {
            if (auto entry = settings.MeasurementAreaTable.find(deviceId);
                entry != settings.MeasurementAreaTable.end()) {
                entry->second = range;
            }
        }
        for (const auto& [deviceId, offset] : y_offsets) {
            if (auto entry = settings.YOffsetTable.find(deviceId); entry != settings.YOffsetTable.end()) {
                entry->second = offset;
            }
        }
        for (const auto& [deviceId, size] : image_sizes) {
            if (auto entry = settings.CurrentImageSizeTable.find(deviceId);
                entry != settings.CurrentImageSizeTable.end()) {
                entry->second = {static_cast<std::int32_t>(size.first),
                                 static_cast<std::int32_t>(size.second)};
            }
        }
    }
    Finish(kDone);
}

EModuleTyp SyncAllAssistCurInfoVekVisitor::NextModule(EModuleTyp) const {
    return EModuleTyp_None;
}

SyncJobInfoToAllModulesVekVisitor::SyncJobInfoToAllModulesVekVisitor(EModuleTyp entrance)
    : SdkVisitor(entrance, CommonNotifyName::sync_job_info_to_all_modules_finished_notify_),
      utility(std::make_unique<ModulesVekLogicUtility>()) {}

SyncJobInfoToAllModulesVekVisitor::~SyncJobInfoToAllModulesVekVisitor() = default;

void SyncJobInfoToAllModulesVekVisitor::SetSensorLayout(SensorLayoutInfoType layout) {
    layout_ = std::make_unique<SensorLayoutInfoType>(std::move(layout));
}

void SyncJobInfoToAllModulesVekVisitor::Step(EModuleTyp module) {
    switch (module) {
        case EModuleTyp_Logic:
            if (layout_) {
                utility->VekInLogicModule(*layout_);
            }
            break;
        case EModuleTyp_Core:
            ++pass;
            utility->VekInCoreModule(pass);
            break;
        case EModuleTyp_ReConstruction:
            utility->VekInRecModule(pass);
            break;
        case EModuleTyp_PointCloudGen:
            utility->VekInPointCloudModule();
            break;
        case EModuleTyp_MultiSensorSync:
            utility->VekInMultiSyncModule();
            break;
        case EModuleTyp_BatchCmd:
            utility->VekInBatchModule();
            utility->StateNotify();
            Finish(kDone);
            break;
        default:
            break;
    }
}

EModuleTyp SyncJobInfoToAllModulesVekVisitor::NextModule(EModuleTyp module) const {
    switch (module) {
        case EModuleTyp_Logic:
            return EModuleTyp_Core;
        case EModuleTyp_Core:
            return pass == 1 || pass == 2 ? EModuleTyp_ReConstruction : EModuleTyp_None;
        case EModuleTyp_ReConstruction:
            if (pass == 1) {
                return EModuleTyp_Core;
            }
            return pass == 2 ? EModuleTyp_PointCloudGen : EModuleTyp_None;
        case EModuleTyp_PointCloudGen:
            return EModuleTyp_MultiSensorSync;
        case EModuleTyp_MultiSensorSync:
            return EModuleTyp_BatchCmd;
        default:
            return EModuleTyp_None;
    }
}

void SyncJobInfoToAllModulesVekVisitor::Post(std::uint32_t mask,
                                             const std::shared_ptr<IStateNotify>& notify) {
    if (result_code_ == kDone && has_assist_sensors) {
        // The hub adjusts the frame rates of the master and the assists; the
        // logic module learns of the end from there.
        // The master takes the low half of the trigger space.
        const auto distance = static_cast<std::uint32_t>(utility->fixed_trigger_space);
        SdkVisitor::Post(
            0, std::make_shared<MultiSensorNeedAdjustFpsNotify>(distance, utility->fixed_frame_rate));
        return;
    }
    SdkVisitor::Post(EModuleTyp_Logic, notify);
    SdkVisitor::Post(mask, notify);
}

}  // namespace Quorvane::route
