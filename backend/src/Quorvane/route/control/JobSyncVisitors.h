#pragma once

#include "Quorvane/core/IStateNotify.h"
#include "Quorvane/core/SensorLayoutInfoType.h"
#include "Quorvane/sdk_server/SdkVisitor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane {

class ModulesVekLogicUtility;

// The parameter text (JSON) the other sensors are to take.
class GenAssistAndMasterInfoFinishedNotify : public SdkVisitorFinishNotify {
public:
    explicit GenAssistAndMasterInfoFinishedNotify(std::string parameterText)
        : SdkVisitorFinishNotify(CommonNotifyName::gen_assist_and_master_info_finished_notify_, 0),
          parameter_text(std::move(parameterText)) {}
    std::string parameter_text;
};

// The frame rates of a multi-sensor system must follow the new job.
class MultiSensorNeedAdjustFpsNotify : public IStateNotify {
public:
    MultiSensorNeedAdjustFpsNotify(std::uint32_t triggerDistance, double frameRate)
        : IStateNotify(CommonNotifyName::need_master_and_assist_adjust_fps_notify_),
          trigger_distance(triggerDistance),
          frame_rate(frameRate) {}
    std::uint32_t trigger_distance;
    double frame_rate;
    // The master's group configuration (number, delay) and current-frame
    // distance, for senders that change them.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> group_config;
    std::uint64_t frame_distance = 0;
};

namespace route {

// Makes the parameter text for the other sensors in the core module: the
// assistant project refreshed and written as JSON. When it cannot be made
// the report carries an empty text and the refused code.
class GenAssistAndMasterInfoVisitor : public SdkVisitor {
public:
    GenAssistAndMasterInfoVisitor();

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
    void Post(std::uint32_t mask, const std::shared_ptr<IStateNotify>& notify) override;

private:
    std::string parameter_text_;
};

// The assist sensors' reported measuring ranges, image sizes and y offsets, taken over
// in the core module for the devices the settings know.
class SyncAllAssistCurInfoVekVisitor : public SdkVisitor {
public:
    using MeasureRanges = std::unordered_map<std::string, std::array<double, 8>>;
    using ImageSizes = std::unordered_map<std::string, std::pair<std::uint32_t, std::uint32_t>>;
    using YOffsets = std::unordered_map<std::string, double>;

    SyncAllAssistCurInfoVekVisitor();
    void SetAssistSensorsInfo(MeasureRanges ranges, ImageSizes sizes, YOffsets offsets);

    MeasureRanges measure_ranges;
    ImageSizes image_sizes;
    YOffsets y_offsets;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
};

// Carries the current job's settings to the modules: logic, core,
// reconstruction, core, reconstruction, point-cloud generation,
// synchronisation, batch. Given the hub's layout it also brings the
// per-device settings and the data sources of that layout to the core
// settings; without one those stay as they are.
class SyncJobInfoToAllModulesVekVisitor : public SdkVisitor {
public:
    explicit SyncJobInfoToAllModulesVekVisitor(EModuleTyp entrance);
    ~SyncJobInfoToAllModulesVekVisitor() override;

    void SetSensorLayout(SensorLayoutInfoType layout);

    // How many times the visitor entered the core module.
    std::uint8_t pass = 0;
    // Selects the end notification: the frame rates of all sensors must follow.
    bool has_assist_sensors = false;
    std::unique_ptr<ModulesVekLogicUtility> utility;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
    void Post(std::uint32_t mask, const std::shared_ptr<IStateNotify>& notify) override;

private:
    std::unique_ptr<SensorLayoutInfoType> layout_;
};

}  // namespace route
}  // namespace Quorvane
