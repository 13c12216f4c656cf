/*
 * Mirrors sensor parameters in fields the editors can show, and turns edits back into parameter
 * state and then into JSON. UpdateParameterToUI pulls from the shared parameter into the model,
 * and UpdateUIToParameter pushes the model's fields back. MakeChangeJson serializes the parameter,
 * not the model, so an edit must be pushed before it is called. Typed models run the base step
 * first, then downcast the parameter and leave their own part undone when the type does not match.
 * Which companion parameters travel with a change depends on the manager's companion list and the
 * active tool's runtime guid, not on the model.
 */
#include "model/parameter2ui/ParameterUIModel.h"

#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "common/desktop/TextUtility.h"
#include "model/parameter2ui/UIModelAndCompoentManager.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/tools/Tool.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

namespace Quorvane::parameter2ui {

namespace {

// Gives null both for a null parameter and for one of another type, so callers need a single test.
// The result shares ownership with the argument.
template <class P>
std::shared_ptr<P> As(const std::shared_ptr<parameter::Parameter>& parameter) {
    return std::dynamic_pointer_cast<P>(parameter);
}

// Relies on the tuple order: use flag, minimum, maximum, slider. The integer, float and double
// models share it because their fields have the same names.
template <class Fields, class Range>
void ReadRange(Fields& fields, const Range& range) {
    fields.use_range = std::get<0>(range);
    fields.min = std::get<1>(range);
    fields.max = std::get<2>(range);
    fields.slider = std::get<3>(range);
}

// Entries with the show name the sensor sent, the entry's name otherwise
// (also when the sensor sent an empty one).
template <class P, class Key>
void ReadEntries(const P& list, std::map<Key, std::string>& entries) {
    entries.clear();
    for (const auto& item : list.Value().second) {
        const Key key = static_cast<Key>(std::get<0>(item));
        const auto shown = list.GetReadShowNames().find(key);
        const bool hasShown = shown != list.GetReadShowNames().end() && !shown->second.empty();
        // A key that occurs twice keeps the text of its last item.
        entries[key] = hasShown ? shown->second : std::get<1>(item);
    }
}

// Numbers the entries from 0 in ascending key order, the map's own order, not the order in which
// the sensor listed them. Keys 3, 7 and 20 give 0 to 3, 1 to 7 and 2 to 20, so a row index can be
// turned back into its key.
template <class Key>
std::map<std::int32_t, Key> Number(const std::map<Key, std::string>& entries) {
    std::map<std::int32_t, Key> positions;
    std::int32_t position = 0;
    for (const auto& entry : entries) {
        positions[position++] = entry.first;
    }
    return positions;
}

}  // namespace

ParameterUIModel::ParameterUIModel(std::shared_ptr<parameter::Parameter> bound, std::int32_t valueType)
    : parameter(std::move(bound)), value_type(valueType) {
    // Tests the member because the argument has already been moved from. The name set here is
    // provisional: UpdateParameterToUI replaces it with the show name.
    if (parameter) {
        display_name = QString::fromStdString(parameter->GetName());
    }
}

ParameterUIModel::~ParameterUIModel() = default;

void ParameterUIModel::UpdateParameterToUI() {
    if (!parameter) {
        return;
    }
    run_time_guid = parameter->GetRunTimeGuid();
    active = parameter->IsActive();
    pin = parameter->IsPin();
    is_script = parameter->IsScript();
    valid = parameter->GetValid();
    qualified = parameter->IsQualified();
    display_name = QString::fromStdString(parameter->GetShowName());
    unit_text = QString::fromStdString(parameter->GetUnitFlag());
}

// Writes back just the fields a user may change; guid, validity, qualification and unit are only
// read. All four are written each time, so the model should have been filled by
// UpdateParameterToUI first, or its initial values overwrite the parameter's.
void ParameterUIModel::UpdateUIToParameter() {
    if (!parameter) {
        return;
    }
    parameter->SetShowNameIdentify(display_name.toStdString());
    parameter->SetActive(active);
    parameter->SetPin(pin);
    parameter->SetScript(is_script);
}

namespace {

// Checks the project's lifetime before touching its instance. Null means no running project, no
// current job, or no tool with the active guid in that job.
std::shared_ptr<tools::Tool> ActiveToolInJob() {
    const auto job = FrontendProject::IsStartedUp() && !FrontendProject::IsDestroyed()
                         ? FrontendProject::Instance().GetCurrentJob()
                         : nullptr;
    return job ? job->GetToolByRunTimeGuid(ActiveToolRuntimeGuid()) : nullptr;
}

}  // namespace

// Does the same lookup as MakeChangeJson without serializing anything, so a missing companion can
// be detected before the parameter is changed.
bool ParameterUIModel::CompanionsFound() const {
    const auto companions = UIModelAndCompoentManager::Instance().GetCompanionParameters();
    const auto list = companions.find(ActiveToolRuntimeGuid());
    // No entry and an empty list mean the same: nothing has to accompany the change, so a missing
    // tool is not an error here.
    if (list == companions.end() || list->second.empty()) {
        return true;
    }
    const auto tool = ActiveToolInJob();
    for (const std::string& guid : list->second) {
        if (!tool || !tool->GetParameterByRunTimeGuid(guid)) {
            spdlog::error("Parameter change of {}: the active tool {} or its companion {} is not in the job",
                          run_time_guid, ActiveToolRuntimeGuid(), guid);
            return false;
        }
    }
    return true;
}

// Builds one array with this parameter first and its companions after it in list order; two
// companions give three elements. It is all or nothing: one missing companion or failed conversion
// yields false and an empty string, never a partial array.
std::pair<bool, std::string> ParameterUIModel::MakeChangeJson() {
    if (!parameter) {
        return {false, std::string()};
    }
    Json::Value array(Json::arrayValue);
    Json::Value own;
    bool ok = parameter->ConvertToJsonValue(own);
    if (!ok) {
        return {false, std::string()};
    }
    array.append(own);
    // Held by value, so the iterator taken from it stays valid throughout the loop.
    const auto companions = UIModelAndCompoentManager::Instance().GetCompanionParameters();
    const auto list = companions.find(ActiveToolRuntimeGuid());
    if (list != companions.end() && !list->second.empty()) {
        const auto tool = ActiveToolInJob();
        for (const std::string& guid : list->second) {
            const auto companion = tool ? tool->GetParameterByRunTimeGuid(guid) : nullptr;
            if (!companion) {
                spdlog::error(
                    "Parameter change of {}: the active tool {} or its companion {} is not in the job",
                    run_time_guid, ActiveToolRuntimeGuid(), guid);
                return {false, std::string()};
            }
            Json::Value written;
            ok = companion->ConvertToJsonValue(written);
            if (!ok) {
                return {false, std::string()};
            }
            array.append(written);
        }
    }
    return {ok, utility::JsonToStdString(array)};
}

GroupParameterUIModel::GroupParameterUIModel(std::shared_ptr<parameter::Parameter> bound)
    : ParameterUIModel(std::move(bound), parameter::Parameter::Group) {}

void GroupParameterUIModel::UpdateParameterToUI() {
    ParameterUIModel::UpdateParameterToUI();
    const auto group = As<parameter::GroupParameter>(parameter);
    if (!group) {
        return;
    }
    checkable = group->IsCheckable();
    checked = group->IsChecked();
    // Emptied first so that children no longer in the group do not linger after a repeated update.
    children.clear();
    for (const auto& child : group->GetParameters()) {
        children[static_cast<std::int32_t>(child.first)] = child.second;
    }
    collapsed = group->IsCollapsed();
}

void GroupParameterUIModel::UpdateUIToParameter() {
    ParameterUIModel::UpdateUIToParameter();
    if (const auto group = As<parameter::GroupParameter>(parameter)) {
        group->SetCheckable(checkable);
        group->SetChecked(checked);
        group->SetCollapsed(collapsed);
    }
}

BoolParameterUIModel::BoolParameterUIModel(std::shared_ptr<parameter::Parameter> bound)
    : ParameterUIModel(std::move(bound), parameter::Parameter::Boolean) {
    if (const auto typed = As<parameter::BooleanValueParameter>(parameter)) {
        value = typed->Value();
    }
}

void BoolParameterUIModel::UpdateUIToParameter() {
    ParameterUIModel::UpdateUIToParameter();
    if (const auto typed = As<parameter::BooleanValueParameter>(parameter)) {
        typed->Value() = value;
    }
}

Int32ParameterUIModel::Int32ParameterUIModel(std::shared_ptr<parameter::Parameter> bound)
    : ParameterUIModel(std::move(bound), parameter::Parameter::Int32) {
    if (const auto typed = As<parameter::Int32ValueParameter>(parameter)) {
        // Only the value is taken at construction; the range arrives with UpdateParameterToUI.
        value = std::get<0>(typed->Value());
    }
}

void Int32ParameterUIModel::UpdateParameterToUI() {
    ParameterUIModel::UpdateParameterToUI();
    if (const auto typed = As<parameter::Int32ValueParameter>(parameter)) {
        value = std::get<0>(typed->Value());
        ReadRange(*this, std::get<1>(typed->Value()));
    }
}

// The range is left alone, since it flows only from the parameter to the editor.
void Int32ParameterUIModel::UpdateUIToParameter() {
    ParameterUIModel::UpdateUIToParameter();
    if (const auto typed = As<parameter::Int32ValueParameter>(parameter)) {
        std::get<0>(typed->Value()) = value;
    }
}

// Reads no value here, so the field holds its initial value until UpdateParameterToUI runs.
FloatParameterUIModel::FloatParameterUIModel(std::shared_ptr<parameter::Parameter> bound)
    : ParameterUIModel(std::move(bound), parameter::Parameter::Float) {}

void FloatParameterUIModel::UpdateParameterToUI() {
    ParameterUIModel::UpdateParameterToUI();
    if (const auto typed = As<parameter::FloatValueParameter>(parameter)) {
        value = std::get<1>(typed->Value().first);
        ReadRange(*this, typed->Value().second);
    }
}

void FloatParameterUIModel::UpdateUIToParameter() {
    ParameterUIModel::UpdateUIToParameter();
    if (const auto typed = As<parameter::FloatValueParameter>(parameter)) {
        std::get<1>(typed->Value().first) = value;
    }
}

DoubleParameterUIModel::DoubleParameterUIModel(std::shared_ptr<parameter::Parameter> bound)
    : ParameterUIModel(std::move(bound), parameter::Parameter::Double) {}

void DoubleParameterUIModel::UpdateParameterToUI() {
    ParameterUIModel::UpdateParameterToUI();
    if (const auto typed = As<parameter::DoubleValueParameter>(parameter)) {
        const auto& held = typed->Value();
        raw_value = std::get<1>(std::get<0>(held));
        const auto& post = std::get<2>(held);
        // Shows the post-processed result when its flag is set, the raw one otherwise. With raw
        // 10.0 and post (true, 12.5) the editor shows 12.5 while raw_value stays 10.0; with the
        // flag false both are 10.0.
        value = std::get<0>(post) ? std::get<1>(post) : raw_value;
        ReadRange(*this, std::get<1>(held));
    }
}

void DoubleParameterUIModel::UpdateUIToParameter() {
    ParameterUIModel::UpdateUIToParameter();
    const auto typed = As<parameter::DoubleValueParameter>(parameter);
    // Without the edited flag, changing only the name or pin would store the displayed 12.5 over
    // the raw 10.0. After a real edit the typed number becomes the raw value.
    if (typed && value_edited_) {
        std::get<1>(std::get<0>(typed->Value())) = value;
        raw_value = value;
    }
    // Cleared on every push, so one edit is written once and later pushes leave the raw value
    // alone.
    value_edited_ = false;
}

Int32ListWithOneActiveParameterUIModel::Int32ListWithOneActiveParameterUIModel(
    std::shared_ptr<parameter::Parameter> bound)
    : ParameterUIModel(std::move(bound), parameter::Parameter::Int32ListOneActive) {
    if (const auto typed = As<parameter::Int32ListOneActiveValueParameter>(parameter)) {
        ReadEntries(*typed, entries);
        // Must follow ReadEntries, because positions are derived from the filled entries.
        positions = Number(entries);
        std::tie(has_active, active_key) = typed->GetActiveItemKey();
    }
}

// Only the choice of active item goes back, by key rather than row position; entries and their
// texts are not written.
void Int32ListWithOneActiveParameterUIModel::UpdateUIToParameter() {
    ParameterUIModel::UpdateUIToParameter();
    if (const auto typed = As<parameter::Int32ListOneActiveValueParameter>(parameter)) {
        typed->ActiveListItemByKey(active_key);
    }
}

StringListWithOneActiveParameterUIModel::StringListWithOneActiveParameterUIModel(
    std::shared_ptr<parameter::Parameter> bound)
    : ParameterUIModel(std::move(bound), parameter::Parameter::StringListOneActive) {
    if (const auto typed = As<parameter::StringListOneActiveValueParameter>(parameter)) {
        ReadEntries(*typed, entries);
        // Same order as in the integer list: positions are numbered from the entries just read,
        // here by string key in lexicographic order.
        positions = Number(entries);
        std::tie(has_active, active_key) = typed->GetActiveItemKey();
    }
}

void StringListWithOneActiveParameterUIModel::UpdateUIToParameter() {
    ParameterUIModel::UpdateUIToParameter();
    if (const auto typed = As<parameter::StringListOneActiveValueParameter>(parameter)) {
        typed->ActiveListItemByKey(active_key);
    }
}

ScriptStringParameterUIModel::ScriptStringParameterUIModel(std::shared_ptr<parameter::Parameter> bound)
    : ParameterUIModel(std::move(bound), parameter::Parameter::StringScript) {
    if (const auto typed = As<parameter::StringScriptValueParameter>(parameter)) {
        value = typed->Value();
    }
}

void ScriptStringParameterUIModel::UpdateUIToParameter() {
    ParameterUIModel::UpdateUIToParameter();
    if (const auto typed = As<parameter::StringScriptValueParameter>(parameter)) {
        // Value() gives access to the parameter's own string, so the assignment replaces the whole
        // script in place.
        typed->Value() = value;
    }
}

}  // namespace Quorvane::parameter2ui
