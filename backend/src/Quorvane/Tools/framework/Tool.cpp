/*
 * Holds what tools have in common: identity, indexed maps of parameters, features and block data,
 * the list of references to other tools, and run timing. Loading from JSON first checks the whole
 * header, then takes names and codes, and reads the maps last and only if the state is not 0. The
 * maps are read into copies that are swapped in together. Lookups by GUID share
 * FindParameterUtility, which also searches inside parameter groups.
 */
#include "Quorvane/Tools/framework/Tool.h"

#include "Quorvane/Tools/framework/BlockData.h"
#include "Quorvane/Tools/framework/BlockDataFactory.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "common/runtime/UUID.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <chrono>

namespace Quorvane::tools {

using parameter::Parameter;
using parameter::ParameterFactory;

namespace {

// The one key of the reference list, written and read alike.
constexpr const char* kReferenceListKey = "up_reference_tools_list";

// The steady clock is not affected by changes of the system time. Its value has no meaning as a
// date; only differences between two readings count.
std::int64_t SteadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

template <class Map>
void WriteIndexedArray(const Map& map, const char* key, Json::Value& value) {
    // An empty map writes no key at all. ReadIndexedArray takes a missing key as nothing to do, so
    // the reading tool then keeps the elements it has.
    for (const auto& [index, element] : map) {
        Json::Value entry;
        entry["index"] = Json::UInt(index);
        element->ConvertToJsonValue(entry["value"]);
        value[key].append(entry);
    }
}

bool IsTextOrAbsent(const Json::Value& value, const char* key) {
    // A key that is present but null counts as the wrong type; only a missing one is let through.
    return !value.isMember(key) || value[key].isString();
}

// Codes kept in 8 bits: "type" and "state" read as signed, "classify" as
// unsigned 32-bit numbers, of which the low byte counts.
bool IsIntOrAbsent(const Json::Value& value, const char* key) {
    return !value.isMember(key) || value[key].isInt();
}

bool IsUIntOrAbsent(const Json::Value& value, const char* key) {
    return !value.isMember(key) || value[key].isUInt();
}

// Keeps bits 0 to 7, so -1 gives 255 and 349 gives 93. A code that was written with its sign
// extended thus reads back as the same byte.
std::uint8_t LowByte(std::int64_t code) {
    return static_cast<std::uint8_t>(code & 0xFF);
}

// Elements of one indexed array built by create; elements without an
// unsigned 32-bit "index" or whose "value" gives no object are skipped.
template <class Map, class Create>
void ReadIndexedArray(const Json::Value& value, const char* key, Map& map, Create create) {
    // A missing key gives a JSON null here, which is no array, so the map stays as it was.
    const Json::Value& array = value[key];
    if (!array.isArray()) {
        return;
    }
    for (const auto& element : array) {
        // This lookup throws on an element that is a number or a text. That ends the whole load in
        // the catch of ReadOutputsFromJson, whereas a bad index costs just its own element.
        const Json::Value& index = element["index"];
        if (!index.isInt64() || index.asInt64() < 0 || index.asInt64() > 0xFFFFFFFFLL) {
            spdlog::warn("tool JSON: an element of \"{}\" without a valid index skipped", key);
            continue;
        }
        auto created = create(element["value"]);
        if (!created) {
            spdlog::warn("tool JSON: element {} of \"{}\" names no known type, skipped", index.asUInt(), key);
            continue;
        }
        // Merges into the map: an index already there gets the new object, indices not named in
        // the array keep theirs, and of two elements with the same index the later one wins.
        map[static_cast<std::uint32_t>(index.asUInt())] = created;
    }
}

std::shared_ptr<Parameter> FindInMap(const Tool::ParameterMap& map, const std::string& guid) {
    std::shared_ptr<Parameter> result;
    for (const auto& entry : map) {
        // Fills result only on a match, at the top level or inside a group, so the loop can stop
        // at the first hit.
        FindParameterUtility(entry.second, &result, guid)();
        if (result) {
            break;
        }
    }
    return result;
}

}  // namespace

Tool::Tool(const std::string& typeGuid, const std::string& runTimeGuid, ToolType type)
    : guid_(typeGuid), run_time_guid_(runTimeGuid), tool_type_(type) {}

Tool::~Tool() = default;

bool Tool::IsWellFormedGuid(const std::string& text) {
    std::uint8_t bytes[16];
    // 36 characters are 32 hexadecimal digits and four hyphens. The length test refuses other
    // forms, such as 38 characters with braces, before the parser sees them.
    return text.size() == 36 && uuid_from_string(text.c_str(), bytes) == 1;
}

void Tool::SetShowNameIdentify(const std::string& identifier) {
    // The cached text belongs to the old identifier. Setting the same identifier again keeps it.
    if (identifier != show_name_identify_) {
        show_name_.reset();
    }
    show_name_identify_ = identifier;
}

const std::string& Tool::GetShowName() const {
    if (show_name_identify_.empty()) {
        return name_;
    }
    // Built on first use and kept until the identifier changes. Without an identifier the plain
    // name is shown instead.
    if (!show_name_) {
        show_name_ = std::make_shared<localization::HString>(show_name_identify_);
    }
    return show_name_->GetValue();
}

// Expects a value without these arrays: entries are appended, so writing twice into the same value
// would store each element twice.
bool Tool::ConvertToJsonValue(Json::Value& value) const {
    value["type"] = static_cast<Json::Int>(tool_type_);
    value["classify"] = static_cast<Json::UInt>(classify_);
    value["name"] = name_;
    value["show_name_identify"] = show_name_identify_;
    // Written for readers of the JSON; ConvertFromJsonValue does not take it back but restores the
    // identifier, from which the text is built again.
    value["show_name"] = GetShowName();
    value["guid"] = guid_;
    value["run_time_guid"] = run_time_guid_;
    value["state"] = static_cast<Json::Int>(state_);
    WriteIndexedArray(input_parameters_, "input_parameters", value);
    WriteIndexedArray(reference_parameters_, "reference_parameters", value);
    WriteIndexedArray(script_parameters_, "script_parameters", value);
    WriteIndexedArray(output_parameters_, "output_parameters", value);
    WriteIndexedArray(output_features_, "output_features", value);
    WriteIndexedArray(output_block_datas_, "output_block_datas", value);
    for (const auto& entry : reference_tools_) {
        Json::Value element;
        element["flag_type"] = static_cast<Json::Int>(entry.flag_type);
        element["flag_value"] = Json::UInt64(entry.flag_value);
        element["tool_guid"] = entry.tool_guid;
        element["source_guid"] = entry.source_guid;
        value[kReferenceListKey].append(element);
    }
    return true;
}

// Changes nothing in the tool, so a refusal here leaves it exactly as it was. The type checks also
// allow the plain conversions that follow in ConvertFromJsonValue.
bool Tool::CheckJsonBeforeRead(const Json::Value& value) const {
    if (!value.isObject()) {
        spdlog::error("tool {}: JSON that is not an object refused", run_time_guid_);
        return false;
    }
    const Json::Value& runTimeGuid = value["run_time_guid"];
    if (!runTimeGuid.isString()) {
        spdlog::error("tool {}: JSON without a \"run_time_guid\" text refused", run_time_guid_);
        return false;
    }
    // The kind GUID is required, like the run-time GUID above. The other keys may be missing.
    if (!IsTextOrAbsent(value, "name") || !IsTextOrAbsent(value, "show_name_identify") ||
        !value["guid"].isString() || !IsIntOrAbsent(value, "type") || !IsUIntOrAbsent(value, "classify") ||
        !IsIntOrAbsent(value, "state")) {
        spdlog::error("tool {}: JSON with a key of the wrong type refused", run_time_guid_);
        return false;
    }
    // A live tool never turns into another kind.
    if (value["guid"].asString() != guid_ ||
        (value.isMember("type") && LowByte(value["type"].asInt()) != tool_type_)) {
        spdlog::error("tool {} of kind {} ({}): JSON of kind {} ({}) refused", run_time_guid_, guid_,
                      static_cast<int>(tool_type_), value["guid"].asString(), value["type"].asInt());
        return false;
    }
    return true;
}

bool Tool::ConvertFromJsonValue(const Json::Value& value) {
    if (!CheckJsonBeforeRead(value)) {
        return false;
    }
    // A missing name reads as an empty text and replaces the current one, and a missing "classify"
    // reads as 0. Only "state" keeps its old value when the key is absent.
    name_ = value["name"].asString();
    classify_ = static_cast<EToolClassify>(LowByte(value["classify"].asUInt()));
    SetShowNameIdentify(value["show_name_identify"].asString());
    run_time_guid_ = value["run_time_guid"].asString();
    if (value.isMember("state")) {
        state_ = LowByte(value["state"].asInt());
    }
    // A tool with state 0 keeps the parameters it already has; its stored maps are not looked at,
    // and the load still counts as a success.
    if (state_ == 0) {
        return true;
    }
    // Uses the classify code just read, so it has to come after that assignment.
    if (ToolJobAccess::IsToolKindModified(classify_, tool_type_)) {
        state_ = 0;
        return true;
    }
    // A false from here differs from one of the check above: names, codes and run-time GUID are
    // already taken over, and the state is 0.
    return ReadOutputsFromJson(value);
}

bool Tool::ReadOutputsFromJson(const Json::Value& value) {
    // Read into copies first, so a value that the JSON library cannot convert
    // leaves every map as it was.
    ParameterMap input = input_parameters_;
    // The copies share the parameter objects with the members. Reading puts new objects into the
    // copied maps and does not write to the shared ones, so dropping the copies undoes everything.
    ParameterMap reference = reference_parameters_;
    ParameterMap script = script_parameters_;
    ParameterMap output = output_parameters_;
    FeatureMap features = output_features_;
    BlockDataMap blockDatas = output_block_datas_;
    // Starts empty, unlike the maps: the stored list replaces the current one, and JSON without
    // the list leaves the tool with no references.
    ReferenceList references;
    try {
        ReadIndexedArray(value, "input_parameters", input, ParameterFactory::CreateParameterFromJson);
        ReadIndexedArray(value, "reference_parameters", reference, ParameterFactory::CreateParameterFromJson);
        ReadIndexedArray(value, "script_parameters", script, ParameterFactory::CreateParameterFromJson);
        ReadIndexedArray(value, "output_parameters", output, ParameterFactory::CreateParameterFromJson);
        ReadIndexedArray(value, "output_features", features, FeatureFactory::CreateFeatureFromJson);
        ReadIndexedArray(value, "output_block_datas", blockDatas, BlockDataFactory::CreateFeatureFromJson);
        for (const auto& element : value[kReferenceListKey]) {
            const Json::Value& flagType = element["flag_type"];
            // The type tests come before the conversions, and the range test keeps a flag such as
            // 256 from being cut to 0 by the cast to 8 bits.
            if (!element["source_guid"].isString() || !element["tool_guid"].isString() ||
                !element["flag_value"].isUInt64() || !flagType.isInt64() || flagType.asInt64() < 0 ||
                flagType.asInt64() > 0xFF) {
                spdlog::warn("tool {}: malformed reference entry skipped", run_time_guid_);
                continue;
            }
            references.push_back({element["source_guid"].asString(), element["tool_guid"].asString(),
                                  element["flag_value"].asUInt64(), static_cast<std::uint8_t>(flagType.asUInt())});
        }
    } catch (const std::exception& error) {
        // As for a kind whose stored data changed: built-in settings, not run.
        spdlog::error("tool {}: stored parameters not read ({}); the tool keeps its settings and is not run",
                      run_time_guid_, error.what());
        state_ = 0;
        return false;
    }
    // Reached only after the last conversion that can throw, so all maps change together or none
    // does. Parameter pointers fetched before a load may afterwards no longer be the ones in the
    // maps.
    input_parameters_.swap(input);
    reference_parameters_.swap(reference);
    script_parameters_.swap(script);
    output_parameters_.swap(output);
    output_features_.swap(features);
    output_block_datas_.swap(blockDatas);
    reference_tools_.swap(references);
    return true;
}

// The target keeps its own run-time GUID, state and reference list. Features and block data whose
// factory gives no object are left out, so the target may lack such an index.
void Tool::CopyTo(const std::shared_ptr<Tool>& target) const {
    // Copying a tool onto itself would lose its parameters, because each destination map is
    // cleared before the source is read.
    if (!target || target.get() == this) {
        return;
    }
    target->name_ = name_;
    target->classify_ = classify_;
    target->SetShowNameIdentify(show_name_identify_);
    const auto copyParameters = [](const ParameterMap& source, ParameterMap& destination) {
        destination.clear();
        for (const auto& [index, parameter] : source) {
            // A new object per entry, so that later edits of the copy do not reach this tool.
            auto copy = ParameterFactory::CreateParameterFromType(parameter->GetType());
            parameter->CopyTo(copy);
            destination[index] = copy;
        }
    };
    copyParameters(input_parameters_, target->input_parameters_);
    copyParameters(reference_parameters_, target->reference_parameters_);
    copyParameters(output_parameters_, target->output_parameters_);
    target->output_features_.clear();
    for (const auto& [index, feature] : output_features_) {
        auto copy = FeatureFactory::CreateFeatureFromType(feature->GetFeatureType());
        if (copy) {
            feature->CopyTo(copy);
            target->output_features_[index] = copy;
        }
    }
    target->output_block_datas_.clear();
    for (const auto& [index, blockData] : output_block_datas_) {
        auto copy = BlockDataFactory::CreateBlockDataFromType(blockData->GetBlockDataType());
        if (copy) {
            blockData->CopyTo(copy);
            target->output_block_datas_[index] = copy;
        }
    }
}

void Tool::PreVek() { run_start_ns_ = SteadyNowNs(); }

// Valid only after a PreVek of the same run. The division drops the rest: 1999 ns are kept as 1
// us.
void Tool::PostVek() { last_run_duration_us_ = (SteadyNowNs() - run_start_ns_) / 1000; }

std::shared_ptr<Parameter> Tool::GetInputParameterByIndex(std::uint32_t index) const {
    const auto found = input_parameters_.find(index);
    return found == input_parameters_.end() ? nullptr : found->second;
}

// Also finds members of parameter groups, which the lookup by index does not return.
std::shared_ptr<Parameter> Tool::GetInputParameterByRunTimeGuid(const std::string& guid) const {
    return FindInMap(input_parameters_, guid);
}

std::shared_ptr<Parameter> Tool::GetScriptParameterByRunTimeGuid(const std::string& guid) const {
    return FindInMap(script_parameters_, guid);
}

std::shared_ptr<Parameter> Tool::GetOutputParameterByRunTimeGuid(const std::string& guid) const {
    return FindInMap(output_parameters_, guid);
}

std::shared_ptr<Parameter> Tool::GetReferenceParameterByRunTimeGuid(const std::string& guid) const {
    return FindInMap(reference_parameters_, guid);
}

std::shared_ptr<Parameter> Tool::GetParameterByRunTimeGuid(const std::string& guid) const {
    // Searched in this order, and the first hit wins: input, script, output, then reference
    // parameters.
    for (auto search : {&Tool::GetInputParameterByRunTimeGuid, &Tool::GetScriptParameterByRunTimeGuid,
                        &Tool::GetOutputParameterByRunTimeGuid, &Tool::GetReferenceParameterByRunTimeGuid}) {
        if (auto found = (this->*search)(guid)) {
            return found;
        }
    }
    return nullptr;
}

// Compares the run-time GUID of each feature in the map, passing over null entries; null when
// there is no match.
std::shared_ptr<Feature> Tool::GetFeatureByRuntimeGuid(const std::string& guid) const {
    for (const auto& entry : output_features_) {
        if (entry.second && entry.second->GetRunTimeGuid() == guid) {
            return entry.second;
        }
    }
    return nullptr;
}

std::shared_ptr<BlockData> Tool::GetBlockDataByRuntimeGuid(const std::string& guid) const {
    for (const auto& entry : output_block_datas_) {
        if (entry.second && entry.second->GetRunTimeGuid() == guid) {
            return entry.second;
        }
    }
    return nullptr;
}

bool Tool::HasActiveBlockData() const {
    for (const auto& entry : output_block_datas_) {
        if (entry.second && entry.second->IsActive()) {
            return true;
        }
    }
    return false;
}

}  // namespace Quorvane::tools

namespace Quorvane {

FindParameterUtility::FindParameterUtility(std::shared_ptr<parameter::Parameter> parameter,
                                           std::shared_ptr<parameter::Parameter>* result, const std::string& guid)
    : parameter_(std::move(parameter)), result_(result), guid_(guid) {}

// The result must point to a null pointer at the start; if it already holds a parameter, nothing
// is searched.
void FindParameterUtility::operator()() const {
    if (!parameter_ || *result_) {
        return;
    }
    // Tested before the group check, so a group can be found by its own GUID.
    if (parameter_->GetRunTimeGuid() == guid_) {
        *result_ = parameter_;
        return;
    }
    if (parameter_->GetType() != parameter::Parameter::Group) {
        return;
    }
    const auto group = std::dynamic_pointer_cast<parameter::GroupParameter>(parameter_);
    if (!group) {
        return;
    }
    for (const auto& child : group->GetParameters()) {
        // The nested call writes to the same result, so a hit at any depth is seen here and ends
        // the loops on the way back up.
        FindParameterUtility(child.second, result_, guid_)();
        if (*result_) {
            return;
        }
    }
}

}  // namespace Quorvane
