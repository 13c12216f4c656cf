#pragma once

// Commands that change the sensor system rather than a job: a multi-sensor
// layout and the conversion of its added sensors into assists (one sensor
// per command, in a chain), the recovery of an accelerated setup, the
// network address, the upgrade request and the laser settings. The layout,
// recovery and network commands report their progress as notices on the hub.

#include "command/ResultReadingCommand.h"
#include "command/ScanSettingCommands.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace Quorvane::command {

class CommandFactory;

// (device id, flag, (row index, column index, master index)); the flag is
// "is_added" or "is_master" depending on who carries the entry.
using AssistSensorEntry = std::tuple<std::string, bool, std::tuple<std::size_t, std::size_t, std::size_t> >;
using AssistSensorEntries = std::vector<AssistSensorEntry>;

// Request commands that show a notice once the request is out and another
// once the sensor has answered (both on the logic thread).
class NoticeCommand : public ResultReadingCommand {
public:
    void RunLogic() override;

protected:
    enum class NoticeSignal { kLayout, kNetworkAddress };
    NoticeCommand(std::string guid, std::int32_t group, std::string name, std::string description,
                  NoticeSignal signal, const char* sentNotice, const char* answeredNotice);
    virtual QString NoticePrefix() const { return {}; }
    void EmitNotice(const char* text) const;

private:
    NoticeSignal signal_;
    const char* sent_notice_;
    const char* answered_notice_;
    bool answered_ = false;
};

class SystemLayoutCmd : public NoticeCommand {
public:
    static constexpr const char* kGuid = "178C68E0-00A2-4692-8EBA-C28870D821EC";
    explicit SystemLayoutCmd(const std::string& guid = kGuid);
    void SetLayout(std::vector<std::string> groupDeviceIds, bool masterExisted, std::string masterDeviceId);
    const std::string& GetGroupId() const { return group_id_; }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::vector<std::string> group_device_ids_;
    bool master_existed_ = false;
    std::string master_device_id_;
    std::string group_id_;
};

class MainSensorToAssistCmd : public NoticeCommand {
public:
    static constexpr const char* kGuid = "D31A908F-5CB3-4F5F-BAD6-857C4B63E10D";
    explicit MainSensorToAssistCmd(const std::string& guid = kGuid);
    void SetChain(std::string groupId, AssistSensorEntries entries, std::uint64_t toProcessIndex);
    // "[device id]" of the entry at the to-process index.
    void UpdateNoticePrefix();
    const QString& GetNoticePrefix() const { return notice_prefix_; }
    // An index beyond the entries is never sent: the chain ends as failed.
    void RunLogic() override;
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
    QString NoticePrefix() const override { return notice_prefix_; }

private:
    AssistSensorEntries assist_sensors_;
    std::uint64_t to_process_index_ = 0;
    std::string group_id_;
    QString notice_prefix_;
};

class SystemLayoutForAssistCmd : public NoticeCommand {
public:
    static constexpr const char* kGuid = "4EE11157-8345-477E-A151-B8A3F190D86E";
    explicit SystemLayoutForAssistCmd(const std::string& guid = kGuid);
    void SetLayout(bool masterExisted, std::string masterDeviceId, AssistSensorEntries entries);
    // Its own request form; false (nothing taken) when a member has another type.
    bool ConvertFromJsonValue(const Json::Value& value) override;
    const AssistSensorEntries& GetAssistSensors() const { return assist_sensors_; }
    bool GetMasterExisted() const { return master_existed_; }
    const std::string& GetMasterDeviceId() const { return master_device_id_; }
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    bool master_existed_ = false;
    std::string master_device_id_;
    AssistSensorEntries assist_sensors_;
};

class ExceptionAcceleratedSensorRecoverCmd : public NoticeCommand {
public:
    static constexpr const char* kGuid = "858024C2-7D6D-4588-86BB-AB8EDE23D6D5";
    explicit ExceptionAcceleratedSensorRecoverCmd(const std::string& guid = kGuid);
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;
};

class ModifyNetWorkAddress : public NoticeCommand {
public:
    static constexpr const char* kGuid = "4666277B-4626-433E-AEB0-F80D5EB35001";
    explicit ModifyNetWorkAddress(const std::string& guid = kGuid);
    void SetAddress(std::string networkSetting, std::string ipAddress, std::string subNetMask,
                    std::string gateway);
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::string ip_address_;
    std::string sub_net_mask_;
    std::string gateway_;
    std::string network_setting_;
};

class UpgradeCmd : public ResultReadingCommand {
public:
    static constexpr const char* kGuid = "717A09BE-F503-4404-B99B-E58C79147277";
    // 1 gets the sensor ready for an upgrade, 2 cancels a running one.
    static constexpr std::uint8_t kStartUpgrade = 1;
    static constexpr std::uint8_t kCancelUpgrade = 2;
    explicit UpgradeCmd(const std::string& guid = kGuid);
    void SetAction(std::uint8_t actionType, bool masterNeedsUpgrade);
    void UpdateUI() override;

protected:
    void WriteRequestKeys(Json::Value& value) const override;

private:
    std::uint8_t action_type_ = 0;
    bool master_needs_upgrade_ = false;
};

class LaserSetupCmd : public ParameterTextCommand {
public:
    static constexpr const char* kGuid = "415AE51A-96CA-4137-B71E-3F375525C869";
    explicit LaserSetupCmd(const std::string& guid = kGuid);
};

void RegisterSystemLayoutCommands(CommandFactory& factory);

}  // namespace Quorvane::command
