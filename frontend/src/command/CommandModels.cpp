#include "command/CommandModels.h"

#include "common/utility/JsonText.h"

#include <json/value.h>

#include <atomic>
#include <mutex>
#include <utility>

namespace Quorvane::command {

namespace {

struct Registered {
    std::mutex mutex;
    std::shared_ptr<IScanParameterModels> scan;
    std::shared_ptr<IGlobalParameterModels> global;
    std::shared_ptr<IProjectImage> project;
    std::shared_ptr<IMappingModule> mapping;
    std::shared_ptr<IProtocolModels> protocols;
    std::shared_ptr<IFeatureMapping> feature_mapping;
    std::shared_ptr<IRealTimeParameterEditors> parameter_editors;
    std::atomic<bool> current_job_loaded{false};
};

Registered& Slots() {
    static Registered registered;
    return registered;
}

template <class T>
std::shared_ptr<T> Get(std::shared_ptr<T> Registered::*slot) {
    Registered& registered = Slots();
    std::lock_guard<std::mutex> lock(registered.mutex);
    return registered.*slot;
}

template <class T>
void Set(std::shared_ptr<T> Registered::*slot, std::shared_ptr<T> value) {
    Registered& registered = Slots();
    std::lock_guard<std::mutex> lock(registered.mutex);
    registered.*slot = std::move(value);
}

}  // namespace

std::shared_ptr<IScanParameterModels> CommandModels::ScanModels() {
    return Get(&Registered::scan);
}
std::shared_ptr<IGlobalParameterModels> CommandModels::GlobalModels() {
    return Get(&Registered::global);
}
bool IProjectImage::PrepareFromText(std::string_view text, Json::Value& value,
                                    std::shared_ptr<IPreparedJob>& prepared) {
    prepared.reset();
    if (!utility::ParseJsonText(text, value)) {
        return false;
    }
    prepared = PrepareCurrentJob(value);
    return true;
}

std::shared_ptr<IProjectImage> CommandModels::Project() {
    return Get(&Registered::project);
}
std::shared_ptr<IMappingModule> CommandModels::Mapping() {
    return Get(&Registered::mapping);
}
std::shared_ptr<IProtocolModels> CommandModels::Protocols() {
    return Get(&Registered::protocols);
}

std::shared_ptr<IFeatureMapping> CommandModels::FeatureMapping() {
    return Get(&Registered::feature_mapping);
}
std::shared_ptr<IRealTimeParameterEditors> CommandModels::ParameterEditors() {
    return Get(&Registered::parameter_editors);
}

void CommandModels::SetScanModels(std::shared_ptr<IScanParameterModels> models) {
    Set(&Registered::scan, std::move(models));
}
void CommandModels::SetGlobalModels(std::shared_ptr<IGlobalParameterModels> models) {
    Set(&Registered::global, std::move(models));
}
void CommandModels::SetProject(std::shared_ptr<IProjectImage> project) {
    const bool withJob = project && project->HasCurrentJob();
    Set(&Registered::project, std::move(project));
    SetCurrentJobLoaded(withJob);
}
void CommandModels::SetMapping(std::shared_ptr<IMappingModule> mapping) {
    Set(&Registered::mapping, std::move(mapping));
}
void CommandModels::SetProtocols(std::shared_ptr<IProtocolModels> protocols) {
    Set(&Registered::protocols, std::move(protocols));
}

void CommandModels::SetFeatureMapping(std::shared_ptr<IFeatureMapping> mapping) {
    Set(&Registered::feature_mapping, std::move(mapping));
}
void CommandModels::SetParameterEditors(std::shared_ptr<IRealTimeParameterEditors> editors) {
    Set(&Registered::parameter_editors, std::move(editors));
}

void CommandModels::SetCurrentJobLoaded(bool loaded) {
    Slots().current_job_loaded.store(loaded);
}
bool CommandModels::CurrentJobLoaded() {
    return Slots().current_job_loaded.load();
}

}  // namespace Quorvane::command
