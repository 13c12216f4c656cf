#include "Quorvane/route/control/JobControlUtility.h"

#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/CameraWindow.h"
#include "Quorvane/route/control/RunningModule.h"
#include "Quorvane/sdk_server/SdkVisitor.h"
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

void JobControlUtility::PostProcessAfterNewJobInCoreModule() {
    setting::PointSpacingSetting ownSpacing;
    if (auto* app = route::RunningModule<APPSettingManager>()) {
        const auto lock = app->Lock();
        ownSpacing.spacing = app->point_space_value_;
        ownSpacing.limits = {app->point_space_min_, app->point_space_max_};
    }
    auto& settings = setting::CoreSettingManager::Instance();
    {
        const auto lock = settings.Lock();
        // Every device starts again from its whole area; one without it
        // keeps the area it has.
        for (auto& [deviceId, area] : settings.MeasurementAreaTable) {
            if (const auto full = settings.FullAreaTable.find(deviceId);
                full != settings.FullAreaTable.end()) {
                area = full->second;
            }
        }
        // Every device's camera window starts again from its whole area.
        for (auto& [deviceId, image] : settings.CameraImageTable) {
            const auto full = settings.FullAreaTable.find(deviceId);
            if (full == settings.FullAreaTable.end()) {
                spdlog::error("new job: device {} has no measuring area, its camera window stays", deviceId);
                continue;
            }
            const auto [xStart, zStart, xExtent, zRange] = route::CameraWindowOf(full->second);
            image.window = {xStart, zStart, xExtent, zRange};
            image.valid = true;
        }
        // Members of the sensor matrix that are switched on count, this
        // device and its assist sensors alike.
        std::vector<Area> counted;
        for (const auto& [deviceId, member] : settings.MatrixEditTable) {
            const auto area = settings.MeasurementAreaTable.find(deviceId);
            if (member.enabled && area != settings.MeasurementAreaTable.end()) {
                counted.push_back(area->second);
            }
        }
        settings.MainMeasurementArea = {true, CombineMainMeasurementArea(counted)};
    }
    sdk_visitor::RefreshSettings(scan::ScanCommonGuid::MainMeasurementAreaGuid_);
    {
        const auto lock = settings.Lock();
        for (auto& [deviceId, spacing] : settings.PointSpacingTable) {
            spacing.spacing = ownSpacing.spacing;
            spacing.limits = ownSpacing.limits;
        }
    }
    sdk_visitor::RefreshSettings(scan::ScanCommonGuid::SensorPointSpacing_);
}

}  // namespace Quorvane
