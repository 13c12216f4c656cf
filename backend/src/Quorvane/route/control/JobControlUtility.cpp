#include "Quorvane/route/control/JobControlUtility.h"

#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/route/control/CameraWindow.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "Quorvane/scan/ScanParameterModel.h"
#include "common/scan/ScanCommonGuid.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <string>

namespace Quorvane {

JobControlUtility::Area JobControlUtility::CombineMainMeasurementArea(const std::vector<Area>& areas) {
    Area combined{};
    for (std::size_t value = 0; value < combined.size(); ++value) {
        bool first = true;
        for (const Area& area : areas) {
            if (first || std::fabs(area[value]) > std::fabs(combined[value])) {
                combined[value] = area[value];
                first = false;
            }
        }
    }
    return combined;
}

namespace {

// The default job's model of the setting takes the settings' values.
void UpdateJobModel(const std::string& jobGuid, const std::string& modelGuid) {
    auto* parameters = route::RunningModule<scan::ScanParameterManager>();
    if (parameters == nullptr) {
        return;
    }
    if (const auto model = parameters->GetParameterModelByGuid(jobGuid, modelGuid, "")) {
        model->UpdateSettingToParameter();
    }
}

}  // namespace

void JobControlUtility::PostProcessAfterNewJobInCoreModule() {
    std::string jobGuid;
    if (auto* jobs = route::RunningModule<job::JobManager>()) {
        if (const auto job = jobs->GetDefaultJob()) {
            jobGuid = job->GetGuid();
        }
    }
    auto& settings = setting::CoreSettingManager::Instance();
    {
        const auto lock = settings.Lock();
        // Every device starts again from its base area; one without it
        // keeps the area it has.
        for (auto& [deviceId, area] : settings.MeasurementAreaTable) {
            if (const auto base = settings.FullAreaTable.find(deviceId);
                base != settings.FullAreaTable.end()) {
                area = base->second;
            }
        }
        // Every device's camera window starts again from its base area. A
        // device without one ends the reset here: the areas reset so far
        // stay, nothing later runs.
        for (auto& [deviceId, image] : settings.CameraImageTable) {
            const auto base = settings.FullAreaTable.find(deviceId);
            if (base == settings.FullAreaTable.end()) {
                spdlog::error(
                    "new job: device {} has no base measuring area; the reset of the measuring areas "
                    "stops at its camera window",
                    deviceId);
                return;
            }
            const auto [xStart, zStart, xExtent, zRange] = route::CameraWindowOf(base->second);
            image.window = {xStart, zStart, xExtent, zRange};
            image.valid = true;
        }
        // This device when it is a matrix member, then the layout's enabled
        // assist sensors.
        settings.MainMeasurementArea.first = true;
        std::vector<Area> counted;
        const auto count = [&](const std::string& deviceId) {
            if (const auto base = settings.FullAreaTable.find(deviceId);
                base != settings.FullAreaTable.end()) {
                counted.push_back(base->second);
            }
        };
        if (settings.MainEntry.enabled) {
            count(settings.MainEntry.device_id);
        }
        for (const auto& [assistId, assist] : settings.DataSourceLayout) {
            if (assist.enabled) {
                count(assistId);
            }
        }
        settings.MainMeasurementArea.second = CombineMainMeasurementArea(counted);
    }
    settings.UpdateSettings(scan::ScanCommonGuid::MainMeasurementAreaGuid_);
    UpdateJobModel(jobGuid, scan::ScanCommonGuid::MainMeasurementAreaGuid_);
    {
        const auto lock = settings.Lock();
        const setting::PointSpacingSetting own = settings.DevicePointSpacing;
        for (auto& [deviceId, spacing] : settings.PointSpacingTable) {
            spacing.spacing = own.spacing;
            spacing.limits = own.limits;
        }
    }
    settings.UpdateSettings(scan::ScanCommonGuid::SensorPointSpacing_);
    UpdateJobModel(jobGuid, scan::ScanCommonGuid::SensorPointSpacing_);
}

}  // namespace Quorvane
