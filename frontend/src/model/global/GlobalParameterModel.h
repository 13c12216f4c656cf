#pragma once

#include "command/CommandModels.h"

#include <functional>
#include <memory>
#include <string>

namespace Json {
class Value;
}

namespace Quorvane {
namespace command {
class VekCommand;
}
namespace parameter {
class Parameter;
}

// A setting of the whole project (not of a job) as the desktop program keeps
// it: plain fields mirrored into a typed parameter tree for JSON, sent to the
// sensor as a command when the user changes it. GUI thread only.
class GlobalParameterModel : public command::ICommandParameterModel {
public:
    using Done = std::function<void(bool)>;

    explicit GlobalParameterModel(std::string guid);
    ~GlobalParameterModel() override;

    // {"guid", "value"}; false, with only "guid", without a tree.
    virtual bool ConvertParameterToJson(Json::Value& json) const;
    // Takes the "value" tree only when it holds every member of this
    // model's tree with its class; otherwise false with a log line naming
    // what is wrong, the old tree kept.
    virtual bool ConvertJsonToParameter(const Json::Value& json);
    virtual void UpdateModelToParameter() = 0;
    void UpdateParameterToModel() override = 0;
    // True when the exclusive channel is idle; a pending busy handler is
    // removed, called, and the answer is false.
    virtual bool CanSendToBackend();
    // The base has nothing to send: false, done not called.
    virtual bool SendModelToBackend(Done done);

    // The command layer's reply reader: ConvertJsonToParameter, never throwing.
    bool ConvertFromJsonValue(const Json::Value& value) override;

    const std::string& GetGuid() const { return guid_; }
    const std::shared_ptr<parameter::Parameter>& GetParameter() const { return parameter_; }

protected:
    // Sends command, route to the sensor, and hands done the result.
    static bool Queue(const std::shared_ptr<command::VekCommand>& command, const Done& done);
    static std::shared_ptr<command::VekCommand> CreateCommand(const std::string& commandGuid);

    std::shared_ptr<parameter::Parameter> parameter_;

private:
    std::string guid_;
};

// One line for the log panel when the hub runs.
void ReportGlobalModelProblem(const std::string& text);

}  // namespace Quorvane
