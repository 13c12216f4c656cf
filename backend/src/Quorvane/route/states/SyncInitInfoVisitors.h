#pragma once

#include "Quorvane/sdk_server/SdkVisitor.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Quorvane::route {

// Names of the reports of the two visitors below.
struct SyncInitInfoNotifyName {
    static const std::string sync_init_info_vek_finished_notify_;
    static const std::string sync_all_assist_init_info_vek_finished_notify_;
};

// Brings this sensor's own initial measuring data into the core settings:
// the point spacing of the device information (logic), the measuring area,
// image size and encoder stamp of the reconstruction side (reconstruction),
// all stored in the core module, which after a new project also resets the
// measuring areas. Reports to the hub at the end, also when dropped.
class SyncInitInfoVekVisitor : public SdkVisitor {
public:
    explicit SyncInitInfoVekVisitor(bool newProject);

    bool new_project;
    std::uint32_t init_image_width = 0;
    std::uint32_t init_image_height = 0;
    std::array<double, 8> base_measure_area{};
    double point_space_max = 0.17;
    double point_space_min = 0.05;
    double point_space_value = 0.05;
    std::uint64_t encoder_stamp = 0;
    std::string device_id;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;

private:
    void StoreInCoreSettings();
};

// Takes one assist sensor's initial information (the text of its answer) into
// the core settings; reports to the hub once every assist sensor of the list
// has a measuring area there.
class SyncAllAssistInitInfoVekVisitor : public SdkVisitor {
public:
    SyncAllAssistInitInfoVekVisitor(std::string initInfoText, std::vector<std::string> assistIds,
                                    std::string senderId);

    std::string init_info_text;
    std::vector<std::string> assist_ids;
    std::string sender_id;

protected:
    void Step(EModuleTyp module) override;
    EModuleTyp NextModule(EModuleTyp module) const override;
    void Post(std::uint32_t mask, const std::shared_ptr<IStateNotify>& notify) override;

private:
    void StoreInCoreSettings();
    bool all_present_ = false;
};

}  // namespace Quorvane::route
