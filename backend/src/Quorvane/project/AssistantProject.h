#pragma once

#include "common/utility/IJsonConvertible.h"
#include "common/utility/Module.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Quorvane::job {
class Job;
}

namespace Quorvane {

// The trigger and group settings of the master device that drives a
// multi-sensor system; read from the core settings when written.
class MasterProject : public utility::IJsonConvertible {
public:
    // "group_info" and "trigger_info". Per-device lookups of the master
    // group computation throw std::out_of_range for a sensor without an
    // entry (needs the core and camera settings).
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;
};

// The settings of one assist sensor, from the core settings' entries for
// its device id.
class AssistantInfo : public utility::IJsonConvertible {
public:
    // The general members, then the per-device groups up to the first one
    // the core settings hold no entry for.
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value& value) override;

    std::string device_id;
    bool is_main_sensor = false;
};

// The enabled assist sensors of the core settings' layout.
class AssistantList : public utility::IJsonConvertible {
public:
    bool FlushDeviceList();
    // Appends every entry that is not the main sensor to "assist_sensor".
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value&) override { return false; }

    const std::unordered_map<std::string, std::shared_ptr<AssistantInfo>>& GetAssistants() const {
        return assistants_;
    }

private:
    std::unordered_map<std::string, std::shared_ptr<AssistantInfo>> assistants_;
};

// The settings of every assist sensor and of the master device, gathered
// for the job synchronisation of a multi-sensor system. Used on the core
// actor's thread only; refresh (FlushProject) before each serialisation.
class AssistantProject : public utility::Module<AssistantProject>, public utility::IJsonConvertible {
public:
    bool FlushProject();
    // {"devices": {"master", "assist_sensor"}}; false without a current job.
    bool ConvertToJsonValue(Json::Value& value) const override;
    bool ConvertFromJsonValue(const Json::Value&) override { return false; }

protected:
    void OnStartUp() override;
    void OnShutDown() override;

private:
    std::weak_ptr<job::Job> current_job_;
    std::shared_ptr<MasterProject> master_;
    std::shared_ptr<AssistantList> assistant_list_;
};

}  // namespace Quorvane
