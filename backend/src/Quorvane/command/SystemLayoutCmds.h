#pragma once

#include "Quorvane/command/Command.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The make-up of a sensor system and the maintenance of its sensors:
// layouts, moving a main sensor into a group, switching the active device,
// upgrade steps and reboots. Data only; the controls act on them and answer
// with the same class, "vek_result" holding the outcome.
namespace Quorvane::command {

struct AssistEntry {
    std::string device_id;
    bool is_added = false;
    bool is_master = false;  // full form only
    std::uint32_t row_index = 0;
    std::uint32_t column_index = 0;
    std::uint32_t master_index = 0;
};

class SystemLayoutCmd : public DataCommand {
public:
    explicit SystemLayoutCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::vector<std::string> group_device_ids;
    bool master_existed = false;
    std::string master_device_id;
    bool result = false;
    std::vector<AssistEntry> assist_info;
    std::string group_id;
};

class SystemLayoutForAssistCmd : public DataCommand {
public:
    explicit SystemLayoutForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    bool result = false;
    bool master_existed = false;
    std::string master_device_id;
    std::vector<AssistEntry> assist_info;  // short form
};

class MainSensorToAssistCmd : public DataCommand {
public:
    explicit MainSensorToAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string group_id;
    std::uint32_t row_index = 0;
    std::uint32_t column_index = 0;
    std::uint32_t master_index = 0;
    bool result = false;
};

class SwitchActiveDeviceCmd : public DataCommand {
public:
    explicit SwitchActiveDeviceCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string reply_text;
    std::string device_id;
};

class SwitchActiveDeviceForAssistCmd : public DataCommand {
public:
    explicit SwitchActiveDeviceForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string device_id;
};

class UpgradeCmd : public DataCommand {
public:
    explicit UpgradeCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint8_t action_type = 0;
    bool is_master_need_upgrade = false;
    bool result = false;
};

class UpgradeForAssistCmd : public DataCommand {
public:
    explicit UpgradeForAssistCmd(const std::string& guid);
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::uint8_t action_type = 0;
    // The address of the desktop program that may upgrade the assist
    // ("upgrade_client_ip"); empty when the main sensor knows none.
    std::string upgrade_client_ip;
};

// The envelope alone.
class RebootCmd : public DataCommand {
public:
    explicit RebootCmd(const std::string& guid);
};

class RebootForAssistCmd : public DataCommand {
public:
    explicit RebootForAssistCmd(const std::string& guid);
};

class ExceptAcceleratedSensorRecoverCmd : public DataCommand {
public:
    explicit ExceptAcceleratedSensorRecoverCmd(const std::string& guid);
};

// Reboots this device, or on an accelerator the sensor head behind it.
class SysCmdImpl {
public:
    virtual ~SysCmdImpl() = default;
    // True when the reboot was started; a failure is logged and reported.
    virtual bool Reboot() = 0;
};

// Runs "reboot" through the device platform, which decides what a reboot
// is on this machine (tests install their own handler).
class LocalSysCmd : public SysCmdImpl {
public:
    bool Reboot() override;
};

// Calls the peer's remote procedure "Reboot", waiting at most 5000 ms.
class RemoteSysCmd : public SysCmdImpl {
public:
    // Calls the procedure by name within the time-out; throws when no
    // answer came.
    using PeerCall = std::function<void(const std::string& procedure, std::chrono::milliseconds timeout)>;
    static constexpr std::chrono::milliseconds kCallTimeout{5000};

    explicit RemoteSysCmd(PeerCall call) : call_(std::move(call)) {}
    bool Reboot() override;

    // The link to the peer, handed in by the accelerator link while it is
    // connected; empty otherwise.
    static void SetPeerCall(PeerCall call);
    static PeerCall GetPeerCall();

private:
    PeerCall call_;
};

class SysCmdUtility {
public:
    // With remote set the peer's link must be there: std::logic_error
    // otherwise, and nothing is built.
    explicit SysCmdUtility(bool remote);
    bool Reboot() { return impl_->Reboot(); }

private:
    std::unique_ptr<SysCmdImpl> impl_;
};

}  // namespace Quorvane::command
