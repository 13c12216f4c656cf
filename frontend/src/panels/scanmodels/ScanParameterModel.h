#pragma once

#include "Quorvane/parameter/Parameter.h"
#include "Quorvane/parameter/ParameterTree.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Json {
class Value;
}

namespace Quorvane::scan {

// The desktop program's image of one scan setting of the current job: a
// parameter tree in the JSON form the sensor exchanges, and plain setting
// fields that the panels read and write. GUI thread only, no locks.
//
// A tree from outside is taken only when every child the model uses is there
// with its class (CheckReadTree), so the copies between tree and fields never
// meet a missing child.
class ScanParameterModel {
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

    // The send of the models that carry their JSON text: the fields into the
    // tree, the model's JSON text into member textKey of the command made by
    // commandGuid, the current job's GUID when withJobGuid, then queued.
    bool SendModelText(const std::string& commandGuid, const char* textKey, bool withJobGuid,
                       const Done& done);
    // The send of the models that carry values: members into the command made
    // by commandGuid, the current job's GUID when withJobGuid, then queued.
    static bool SendMembers(const std::string& commandGuid, const Json::Value& members, bool withJobGuid,
                            const Done& done);

    std::shared_ptr<parameter::Parameter> RootParameter_;

private:
    std::string Guid_;
};

// One line for the log panel (the hub's ShowLogMessage) when the hub runs.
void ReportScanModelProblem(const std::string& text);

}  // namespace Quorvane::scan
