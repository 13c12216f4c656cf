#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlAnswerCollector.h"
#include "Quorvane/route/control/ControlStepNotify.h"
#include "Quorvane/route/control/IStateControlForFrontend.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane {
namespace command {
class UpgradeCmd;
}

// The overall result of opening or closing the upgrade service.
class UpgradeControlVekNotify : public ControlStepNotify {
public:
    UpgradeControlVekNotify(std::string controlId, bool result);
    bool result;
};

// The local step succeeded and the assist sensors and the master take part.
class UpgradeNeedAssistVekNotify : public ControlStepNotify {
public:
    UpgradeNeedAssistVekNotify(std::string controlId, std::int32_t action);
    std::int32_t action;
};

class UpgradeNeedMasterVekNotify : public ControlStepNotify {
public:
    UpgradeNeedMasterVekNotify(std::string controlId, std::int32_t action, bool masterNeedUpgrade);
    std::int32_t action;
    bool master_need_upgrade;
};

// Opens (1) or closes (2) this sensor's upgrade server in the logic module
// and keeps the announcement's upgrading flag; reports the local outcome, or
// asks for the other sensors to take part.
class UpgradeGlobalVekVisitor : public IModuleVisitor {
public:
    UpgradeGlobalVekVisitor(std::uint8_t action, std::string deviceId, bool hasAssistSensors,
                            bool masterNeedUpgrade, std::string controlId);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }
    void OnDropped() override;

private:
    bool Open();
    bool Close();
    void Report(bool result);

    std::uint8_t action_;
    std::string device_id_;
    bool has_assist_sensors_;
    bool master_need_upgrade_;
    std::string control_id_;
    bool reported_ = false;
};

// The reply: the request's action and the overall result.
class SendUpgradeResultToFrontend : public IModuleVisitor {
public:
    SendUpgradeResultToFrontend(std::string requestRunTimeGuid, bool result, std::int32_t actionType);

    void PreUpdate() override {}
    void FixedUpdate() override {}
    void PostUpdate() override;
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

private:
    std::string request_run_time_guid_;
    bool result_;
    std::int32_t action_type_;
};

namespace route {

// Opens or closes the upgrade service of the whole system: scanning stops,
// this sensor's server opens or closes, the assist sensors and the master
// follow, and the desktop program gets one overall result.
class UpgradeControl final : public RunTimeControlBase {
public:
    explicit UpgradeControl(SensorLayoutInfoType layout);

    void VekControlLogic() override;
    void UpdateControlLogic(std::shared_ptr<IStateNotify> notify) override;
    void SendResultMsgToFrontend() override;

    static const std::string upgrade_vek_notify_name_;
    static const std::string upgrade_need_assist_vek_notify_;
    static const std::string upgrade_need_master_vek_notify_;

    // The server's port; tests choose a free one (0).
    static constexpr int kDefaultUpgradePort = 8989;
    static void SetUpgradePort(int port);
    static int UpgradePort();

protected:
    std::string DescribeOwnWait() const override;

private:
    void ForwardToAssists(std::int32_t action);
    void ForwardToMaster(std::int32_t action, bool masterNeedUpgrade);
    void TakeAnswer(const IStateNotify& notify);

    std::shared_ptr<command::UpgradeCmd> request_;
    bool upgrade_result_ = false;
    std::int32_t action_type_ = -1;
    ControlAnswerCollector forward_answers_;
    // Every answer so far said "vek_result" true.
    bool answers_succeeded_ = true;
    bool local_step_posted_ = false;
};

}  // namespace route
}  // namespace Quorvane
