#pragma once

#include "Quorvane/parameter/Parameter.h"
#include "Quorvane/parameter/ParameterTree.h"
#include "command/CommandModels.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Json {
class Value;
}

namespace Quorvane::command {
class VekCommand;
}

namespace Quorvane::scan {

// The desktop program's image of one scan setting of the current job: a
// parameter tree in the JSON form the sensor exchanges, and plain setting
// fields that the panels read and write. GUI thread only, no locks.
//
// A tree from outside is taken only when every child the model uses is there
// with its class (CheckReadTree), so the copies between tree and fields never
// meet a missing child.
//
// The command layer writes the sensor's replies into the model through
// command::ICommandParameterModel: the tree read, then copied into the fields.
class ScanParameterModel : public command::ICommandParameterModel {
public:
    using Path = parameter::tree::Path;
    using Done = std::function<void(bool)>;

    explicit ScanParameterModel(std::string guid);
    virtual ~ScanParameterModel();

    ScanParameterModel(const ScanParameterModel&) = delete;
    ScanParameterModel& operator=(const ScanParameterModel&) = delete;

    // Writes "guid" and, when there is a tree, "value"; false without a tree.
    virtual bool ConvertParameterToJson(Json::Value& json) const;
    // Reads "value" into the tree. JSON that is no object, has no "value"
    // object or a tree of another shape is refused with false and a log
    // line; the tree keeps every value it had.
    virtual bool ConvertJsonToParameter(const Json::Value& json);
    virtual void UpdateParameterToSetting() = 0;
    virtual void UpdateSettingToParameter() = 0;
    // A reply's model: ConvertJsonToParameter and UpdateParameterToSetting;
    // what they throw is logged and ends as a refused read.
    bool ConvertFromJsonValue(const Json::Value& json) override;
    void UpdateParameterToModel() override;
    // True when the exclusive command channel is free for a new setting change.
    virtual bool CanSendToBackend();
    // Sends the model as a modify-scan-setting command with the current job's
    // GUID; done (may be empty) gets the result when a command was queued or
    // refused by the manager, never on the paths that fail before.
    virtual bool SendModelToBackend(Done done);

    // (true, text) when json has a text "guid"; (false, "") otherwise.
    static std::pair<bool, std::string> GetGuidByJson(const Json::Value& json);

    const std::string& GetGuid() const { return Guid_; }
    const std::shared_ptr<parameter::Parameter>& GetRootParameter() const { return RootParameter_; }

protected:
    // By default the read tree must hold every parameter of the model's own.
    virtual bool CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const;

    template <class T>
    std::shared_ptr<T> Child(const Path& path) const {
        return parameter::tree::At<T>(RootParameter_, path);
    }

    // The fields into the tree, then the tree's JSON text; empty without a tree.
    std::string TakeModelText();
    // A new command of class C from the factory under C's GUID; empty when
    // the factory makes none there, or one of another class.
    template <class C>
    static std::shared_ptr<C> MakeCommand() {
        return std::dynamic_pointer_cast<C>(CreateCommand(C::kGuid));
    }
    static std::shared_ptr<command::VekCommand> CreateCommand(const std::string& commandGuid);
    // The GUID of the current job, as the manager's source gives it.
    static std::string CurrentJobGuid();
    // Queues command towards the sensor; done (may be empty) gets the result.
    static bool Queue(const std::shared_ptr<command::VekCommand>& command, const Done& done);
    // The send of the models whose command carries their JSON text: the text
    // into a command of class C, the current job's GUID when WithJob, queued.
    template <class C, bool WithJob>
    bool SendModelText(const Done& done) {
        const std::string text = TakeModelText();
        if (text.empty()) {
            return false;
        }
        const auto command = MakeCommand<C>();
        if (!command) {
            return false;
        }
        command->SetParameterText(text);
        if constexpr (WithJob) {
            command->SetJobGuid(CurrentJobGuid());
        }
        return Queue(command, done);
    }

    std::shared_ptr<parameter::Parameter> RootParameter_;

private:
    std::string Guid_;
};

// One line for the log panel (the hub's ShowLogMessage) when the hub runs.
void ReportScanModelProblem(const std::string& text);

}  // namespace Quorvane::scan
