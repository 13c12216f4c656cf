#include "model/parameter2ui/FeatureMappingManager.h"

#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "command/ToolEditCommands.h"
#include "common/desktop/TextUtility.h"
#include "model/parameter2ui/CommandSending.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/tools/Tool.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <exception>
#include <set>

namespace Quorvane::parameter2ui {

namespace {

template <class V>
std::shared_ptr<FeatureMappingManager::FeatrueValueBase> Make(std::uint8_t type, std::size_t count,
                                                              std::size_t first) {
    auto made = std::make_shared<V>();
    made->type = type;
    made->items.resize(count - first);
    return made;
}

bool ReadItem(const tools::Feature& feature, std::uint64_t index,
              FeatureMappingManager::FeatureValueItem& item) {
    const auto typed =
        std::dynamic_pointer_cast<parameter::DoubleValueParameter>(feature.GetSpecialParmeterByIndex(index));
    if (!typed) {
        return false;
    }
    item.value = std::get<1>(std::get<0>(typed->Value()));
    item.valid = typed->GetValid();
    item.name = typed->GetShowName();
    return true;
}

}  // namespace

std::shared_ptr<FeatureMappingManager::FeatrueValueBase> FeatureMappingManager::CreateFeatureValue(
    const std::shared_ptr<tools::Feature>& feature) {
    if (!feature) {
        return nullptr;
    }
    std::shared_ptr<FeatrueValueBase> value;
    std::size_t count = 0;
    switch (feature->GetType()) {
        case 1:
            value = Make<PointFeatureValue>(1, count = 2, 0);
            break;
        case 2:
            value = Make<LineFeatureValue>(2, count = 3, 1);
            break;
        case 3:
            value = Make<PlaneFeatureValue>(3, count = 3, 0);
            break;
        case 5:
            value = Make<CircleFeatureValue>(5, count = 3, 0);
            break;
        case 6:
            value = Make<Point3DFeatureValue>(6, count = 3, 0);
            break;
        case 7:
            value = Make<Line3DFeatureValue>(7, count = 6, 0);
            break;
        case 9:
            value = Make<Circle3DFeatureValue>(9, count = 4, 0);
            break;
        default:
            return nullptr;
    }
    value->run_time_guid = feature->GetRunTimeGuid();
    value->name = feature->GetName();
    value->active = feature->IsActive();
    std::size_t first = 0;
    bool complete = true;
    if (auto* line = dynamic_cast<LineFeatureValue*>(value.get())) {
        const auto flag = std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
            feature->GetSpecialParmeterByIndex(0));
        complete = flag != nullptr;
        if (flag) {
            line->line_flag = {flag->Value(), flag->GetName()};
        }
        first = 1;
    }
    for (std::size_t index = first; index < count; ++index) {
        // A missing or foreign element stays as made: invalid, no label.
        complete = ReadItem(*feature, index, value->items[index - first]) && complete;
    }
    if (!complete) {
        spdlog::warn("Feature {} ({}) lacks elements its type needs; they show as invalid",
                     value->run_time_guid, value->name);
    }
    return value;
}

void FeatureMappingManager::MappingToolFeatures(const std::shared_ptr<tools::Tool>& tool) {
    feature_values.clear();
    if (!tool) {
        return;
    }
    for (const auto& entry : tool->GetOutputFeatures()) {
        if (auto value = CreateFeatureValue(entry.second)) {
            feature_values.push_back(std::move(value));
        }
    }
}

void FeatureMappingManager::UpdateRealFeatureValues(const std::string& reply) {
    feature_values.clear();
    if (reply.empty()) {
        return;
    }
    const auto [ok, parsed] = utility::StdStringToJson(reply);
    if (!ok || !parsed || !parsed->isArray()) {
        return;
    }
    // The features the tool on show owns: a reply meant for another tool
    // must not offer its features for this tool's switches.
    std::set<std::string> own;
    const auto job = IsAlive<FrontendProject>() ? FrontendProject::Instance().GetCurrentJob() : nullptr;
    const auto tool = job ? job->GetToolByRunTimeGuid(tool_run_time_guid) : nullptr;
    if (tool) {
        for (const auto& entry : tool->GetOutputFeatures()) {
            if (entry.second) {
                own.insert(entry.second->GetRunTimeGuid());
            }
        }
    }
    std::size_t foreign = 0;
    for (const Json::Value& element : *parsed) {
        std::shared_ptr<tools::Feature> feature;
        try {
            feature = tools::FeatureFactory::CreateFeatureFromJson(element);
        } catch (const std::exception& error) {
            spdlog::warn("Real output feature refused: {}", error.what());
        }
        if (!feature) {
            continue;
        }
        if (own.count(feature->GetRunTimeGuid()) == 0) {
            ++foreign;
            continue;
        }
        if (auto value = CreateFeatureValue(feature)) {
            feature_values.push_back(std::move(value));
        }
    }
    // Each display batch brings the reply again: the log says a state once.
    std::pair<std::string, std::size_t> state{tool_run_time_guid, foreign};
    if (state != foreign_logged_) {
        foreign_logged_ = std::move(state);
        if (foreign != 0 && tool_run_time_guid.empty()) {
            spdlog::info("Real output features: {} left out, no tool on show", foreign);
        } else if (foreign != 0) {
            spdlog::info("Real output features: {} not of the tool on show {} left out", foreign,
                         tool_run_time_guid);
        }
    }
}

bool FeatureMappingManager::SendFeatureChange(const std::string& featureRunTimeGuid, bool active) {
    const auto made =
        CreateCommand<command::UpdateToolOutputFeature>(command::UpdateToolOutputFeature::kGuid);
    if (!made) {
        return false;
    }
    made->SetToolRunTimeGuid(tool_run_time_guid);
    made->SetActive(active);
    made->SetFeatureRunTimeGuid(featureRunTimeGuid);
    return SendToSensor(made);
}

}  // namespace Quorvane::parameter2ui
