#pragma once

#include "common/runtime/ErrorMsg.h"
#include "common/utility/IJsonConvertible.h"
#include "common/utility/Module.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::command {

// One JSON request, reply or report: the common envelope ("group", "name",
// "description", "guid", "run_time_guid", "error") plus each class's keys.
class Command : public utility::IJsonConvertible {
public:
    Command(std::string guid, std::string name, std::string description, std::int32_t group);

    bool ConvertToJsonValue(Json::Value& value) const override;
    // Raises Json::LogicError when an envelope key has the wrong type; the
    // factory catches it for input from outside.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string guid;
    std::string name;
    std::string description;
    std::int32_t group = 0;
    std::string run_time_guid;
    error::ErrorMsg error;
    std::vector<std::string> continuation_guids;
};

// Commands that only carry data; a control does the work.
class DataCommand : public Command {
public:
    using Command::Command;
};

// Executable commands that do their own work inside the modules through
// fixed hooks, run by a visitor or by the batch module.
class VekCommand : public Command {
public:
    VekCommand(std::string guid, std::string name, std::string description, std::int32_t group, bool corePending,
               bool logicPending, bool needToSend, bool sendAsBuffer, bool discardable);

    virtual void VekInLogicMoule() {}
    virtual void VekInCoreModulePre() {}
    virtual void VekInCoreModulePost() {}
    virtual void VekInReconstructionModulePre() {}
    virtual void VekInReconstructionModulePost() {}
    virtual void VekInMultiSyncModulePre() {}
    virtual void VekInMultiSyncModulePost() {}
    virtual void VekInPointGenModulePre() {}
    virtual void VekInPointGenModulePost() {}
    virtual void AfterSend() {}
    virtual void FinishCoreVek() { core_work_pending = false; }
    virtual void FinishLogicVek() { logic_work_pending = false; }
    virtual std::shared_ptr<std::string> ConvertToBuffer() const { return nullptr; }
    virtual bool ConvertFromBuffer(std::shared_ptr<std::string>) { return false; }
    virtual bool IsNeedToSend() const { return need_to_send; }
    virtual void SetNeedToSend(bool value) { need_to_send = value; }
    virtual bool Discardable() const { return discardable; }

    bool core_work_pending = false;
    bool logic_work_pending = false;
    bool need_to_send = true;
    std::vector<std::uint8_t> bytes{0};
    bool send_as_buffer = false;
    bool discardable = false;
};

// Holds nothing; started and shut down with the command factory.
class CommandManager : public utility::IJsonConvertible, public utility::Module<CommandManager> {
public:
    bool ConvertToJsonValue(Json::Value&) const override { return false; }
    bool ConvertFromJsonValue(const Json::Value&) override { return false; }
};

}  // namespace Quorvane::command
