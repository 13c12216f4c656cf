#pragma once

#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ParameterTestSupport.h"
#include "Quorvane/scan/ScanParameterManager.h"

#include <json/value.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

namespace Quorvane::testing {

// The modules the scan models reach, as the backend has them once its core
// module's main loop runs: localised texts, the event manager with the
// series' function-screen and potentiometer queries, the core settings and
// the scan parameter manager.
class ScanModules {
public:
    explicit ScanModules(std::set<std::int32_t> screened = {}, std::uint32_t potResolution = 128)
        : screened_(std::move(screened)), pot_resolution_(potResolution) {
        event::EventManager::StartUp();
        auto& events = event::EventManager::Instance();
        events.func_screen_query = [this](const event::EventManager::FuncScreenIndex& index) {
            return screened_.count(index) != 0;
        };
        events.potentiometer_query = [this] { return std::make_pair(pot_resolution_, 100u); };
        setting::CoreSettingManager::StartUp();
        scan::ScanParameterManager::StartUp();
    }
    ~ScanModules() {
        scan::ScanParameterManager::ShutDown();
        if (setting::CoreSettingManager::IsStartedUp()) {
            setting::CoreSettingManager::ShutDown();
        }
        event::EventManager::ShutDown();
    }
    ScanModules(const ScanModules&) = delete;
    ScanModules& operator=(const ScanModules&) = delete;

    static setting::CoreSettingManager& Settings() { return setting::CoreSettingManager::Instance(); }
    static scan::ScanParameterManager& Manager() { return scan::ScanParameterManager::Instance(); }

private:
    LocalizationScope localization_;
    std::set<std::int32_t> screened_;
    std::uint32_t pot_resolution_;
};

// The parameter at the index path below root, as class T; throws when the
// tree holds none there.
template <class T>
std::shared_ptr<T> Leaf(const std::shared_ptr<parameter::Parameter>& root,
                        std::initializer_list<std::uint32_t> path) {
    std::shared_ptr<parameter::Parameter> current = root;
    for (const auto index : path) {
        auto group = std::dynamic_pointer_cast<parameter::GroupParameter>(current);
        current = group ? group->GetParameter(index) : nullptr;
    }
    auto typed = std::dynamic_pointer_cast<T>(current);
    if (!typed) {
        throw std::out_of_range("no parameter of the expected class at that path");
    }
    return typed;
}

// A parameter tree's JSON without the identity of its objects ("id",
// "run_time_guid"), which copies and rebuilt children do not keep.
inline Json::Value WithoutIdentity(Json::Value json) {
    if (json.isObject()) {
        json.removeMember("id");
        json.removeMember("run_time_guid");
        for (const auto& key : json.getMemberNames()) {
            json[key] = WithoutIdentity(json[key]);
        }
    } else if (json.isArray()) {
        for (auto& element : json) {
            element = WithoutIdentity(element);
        }
    }
    return json;
}

}  // namespace Quorvane::testing
