#pragma once

#include "Quorvane/command/ScanSettingCmds.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/ForwardedSettingControl.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"
#include "Quorvane/route/control/SettingModelsReply.h"
#include "Quorvane/route/control/SettingWalkVisitor.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {

// The chosen slot applied: for which device, and its rank among the device's
// enabled exposures.
class MultiExposureActiveIndexVekNotify : public SettingStepNotify {
public:
    MultiExposureActiveIndexVekNotify(std::string name, std::string controlId);

    bool active_is_own = true;
    std::string device_id;
    bool enable = true;
    std::int32_t value = -1;
};

// Chooses the exposure slot whose result the edited device uses: core (the
// slot stored in the device's exposure record, its rank from the rebuilt
// exposure order), reconstruction (the rank, when the device is this sensor).
class MultiExposureActiveIndexVekVisitor : public route::SettingWalkVisitor {
public:
    MultiExposureActiveIndexVekVisitor(std::int32_t requestedSlot, std::string controlId);

    // The rank of slot among the record's enabled slots in ascending order of
    // exposure time (equal times by slot); -1 when the record is not in
    // multiple exposure, the slot lies outside the five or is disabled.
    static std::int32_t RankOfSlot(const setting::ExposureSettingRecord& record, std::int32_t slot);

protected:
    void ApplyInCore() override;
    void ApplyInReconstruction() override;
    std::shared_ptr<SettingStepNotify> MakeReport() const override;
    std::string DroppedText() const override;

private:
    std::int32_t requested_slot_ = 0;
    std::int32_t rank_ = -1;
    std::string active_device_id_;
    bool active_is_own_ = true;
};

// Answers with the edited device's exposure model only.
class MultiExpoActiveIndexResultToFrontend : public route::SettingModelsReplyVisitor {
public:
    MultiExpoActiveIndexResultToFrontend(std::shared_ptr<command::MulitExposureActiveIndexCmd> request,
                                         std::string requestRunTimeGuid);

protected:
    std::optional<std::string> ComposeResult(std::string& failure) override;
    std::string ReplyText(const std::string& result) override;
};

namespace route {

// The desktop program's choice of the exposure slot for the device it
// edits: applied here when that is this sensor, else forwarded to that
// device, whose answer ends the request. A slot outside the five, or one the
// device does not expose with, is refused before anything changes.
class MultiExposureActiveIndexControl final : public ForwardedSettingControl {
public:
    explicit MultiExposureActiveIndexControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string multi_exposure_active_index_vek_notify_;

protected:
    void Forward(const SettingStepNotify& applied) override;
    // Another device's choice goes to that device.
    bool ForwardsSetting(const SettingStepNotify& applied) const override;
    std::string DescribeOwnWait() const override;

private:
    std::shared_ptr<command::MulitExposureActiveIndexCmd> request_;
    // The device the choice was forwarded to; only its answer counts.
    std::string forwarded_device_id_;
};

}  // namespace route
}  // namespace Quorvane
