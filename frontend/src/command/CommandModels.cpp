#include "command/CommandModels.h"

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
std::shared_ptr<IProjectImage> CommandModels::Project() {
    return Get(&Registered::project);
}
std::shared_ptr<IMappingModule> CommandModels::Mapping() {
    return Get(&Registered::mapping);
}
std::shared_ptr<IProtocolModels> CommandModels::Protocols() {
    return Get(&Registered::protocols);
}

void CommandModels::SetScanModels(std::shared_ptr<IScanParameterModels> models) {
    Set(&Registered::scan, std::move(models));
}
void CommandModels::SetGlobalModels(std::shared_ptr<IGlobalParameterModels> models) {
    Set(&Registered::global, std::move(models));
}
void CommandModels::SetProject(std::shared_ptr<IProjectImage> project) {
    Set(&Registered::project, std::move(project));
}
void CommandModels::SetMapping(std::shared_ptr<IMappingModule> mapping) {
    Set(&Registered::mapping, std::move(mapping));
}
void CommandModels::SetProtocols(std::shared_ptr<IProtocolModels> protocols) {
    Set(&Registered::protocols, std::move(protocols));
}

}  // namespace Quorvane::command
