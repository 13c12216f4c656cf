#pragma once

#include "command/VekCommand.h"

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Quorvane::command {

class CommandFactory;

// Stand-in for the scan-setting command classes: one exclusive request class
// for every GUID the scan models send, its request members held as JSON
// beside the envelope. The reply's model text ("ret_param_serialize_string",
// else "parameter_serialize_string") goes to the installed scan model reply
// reader on the GUI thread. An error answer fails the command, which the
// command manager logs.
class ScanSettingCmd : public VekCommand {
public:
    ScanSettingCmd(std::string guid, std::int32_t group, std::string name, std::string description);

    bool ConvertToJsonValue(Json::Value& value) const override;
    void RunLogic() override;
    void UpdateUI() override;

    // Request members beside the envelope, by their JSON keys.
    Json::Value members{Json::objectValue};
    // The reply's model text, read on the logic thread.
    std::string reply_models_text;

    // The GUIDs of the scan models' commands, each with its group and names;
    // made tells a test about every command created.
    static void RegisterStandIns(CommandFactory& factory,
                                 std::function<void(const std::shared_ptr<ScanSettingCmd>&)> made = {});
};

}  // namespace Quorvane::command
