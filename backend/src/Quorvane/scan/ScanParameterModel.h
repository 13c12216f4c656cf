#pragma once

#include "Quorvane/parameter/Parameter.h"
#include "Quorvane/parameter/ParameterTree.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Json {
class Value;
}

namespace Quorvane::setting {
class CoreSettingManager;
}

namespace Quorvane::scan {

// One scan setting of a job as a tree of typed parameters, named by a fixed
// GUID. It travels as {"guid", "value"} and is copied three ways: tree ->
// core settings, core settings -> tree, the model's own defaults -> core
// settings. Models take no locks of their own; their callers serialise use.
// The core settings are reached under their lock; when that module is not
// running the update operations throw its std::logic_error and change nothing.
class ScanParameterModel {
public:
    using Path = parameter::tree::Path;

    explicit ScanParameterModel(const std::string& guid);
    virtual ~ScanParameterModel();

    ScanParameterModel(const ScanParameterModel&) = delete;
    ScanParameterModel& operator=(const ScanParameterModel&) = delete;

    // Writes "guid" and, when there is a tree, "value"; always true.
    virtual bool ConvertParameterToJson(Json::Value& json) const;
    // Reads "value" into the tree. JSON that the model cannot work with (no
    // "value" object, a parameter whose "name" or "run_time_guid" is not
    // text, a child missing or of another class, an array too short) is
    // refused with false and an error line, and the tree keeps every value
    // it had. "guid" is not read: the caller chose the model by it.
    virtual bool ConvertJsonToParameter(const Json::Value& json);
    virtual void UpdateParameterToSetting() = 0;
    virtual void UpdateSettingToParameter() = 0;
    virtual void UpdateModelToSetting() = 0;
    virtual void SetNeedSaveState(bool needSave) { NeedSave_ = needSave; }
    virtual bool NeedSaveState() const { return NeedSave_; }
    virtual bool NeedReRunFrameVek() const { return false; }
    // Copies names, flags and values of the tree into a model of the same
    // class; another class is refused with an error line.
    virtual void CopyTo(std::shared_ptr<ScanParameterModel> target) const;

    // (true, text) when json has a text "guid"; (false, "") otherwise.
    static std::pair<bool, std::string> GetGuidByJson(const Json::Value& json);

    const std::string& GetGuid() const { return Guid_; }
    const std::shared_ptr<parameter::Parameter>& GetRootParameter() const { return RootParameter_; }
    const std::vector<std::string>& GetUpdateGuidList() const { return UpdateGuidList_; }
    bool IsDeviceModel() const { return IsDeviceModel_; }
    // Empty for the models kept once per job.
    virtual const std::string& GetDeviceId() const;

protected:
    // The live core settings; std::logic_error when the module is not running.
    static setting::CoreSettingManager& CoreSettings();

    // Checks a tree read from JSON before the model takes it over. By default
    // every parameter of the model's tree must be there with its class.
    virtual bool CheckReadTree(const parameter::Parameter& candidate, std::string& reason) const;

    // True when candidate holds every parameter of reference at the same
    // path and of the same class; the groups at freeGroups may hold any
    // children (the model checks them itself).
    static bool MatchesShape(const parameter::Parameter& reference, const parameter::Parameter& candidate,
                             const std::vector<Path>& freeGroups, std::string& reason);
    // True when every child of the group at path has the shape of entry.
    static bool EachChildMatchesShape(const parameter::Parameter& root, const Path& path,
                                      const parameter::Parameter& entry, std::string& reason);
    // True when the float array at path holds at least count values.
    static bool HasArrayOfAtLeast(const parameter::Parameter& root, const Path& path, std::size_t count,
                                  std::string& reason);

    // The parameter at path below root as class T. Throws std::out_of_range
    // when there is none or it is of another class.
    template <class T>
    static std::shared_ptr<T> At(const std::shared_ptr<parameter::Parameter>& root, const Path& path) {
        return parameter::tree::At<T>(root, path);
    }
    template <class T>
    std::shared_ptr<T> Child(const Path& path) const {
        return At<T>(RootParameter_, path);
    }

    std::shared_ptr<parameter::Parameter> RootParameter_;
    std::vector<std::string> UpdateGuidList_;
    bool IsDeviceModel_ = false;

private:
    std::string Guid_;
    bool NeedSave_ = true;
};

// A scan parameter model kept once per job and sensor.
class ScanParameterModelWithDeviceId : public ScanParameterModel {
public:
    ScanParameterModelWithDeviceId(const std::string& guid, const std::string& deviceId);

    const std::string& GetDeviceId() const override { return DeviceId_; }

protected:
    std::string DeviceId_;
};

}  // namespace Quorvane::scan
