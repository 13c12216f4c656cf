/*
 * Turns the job's JSON into in-memory tools, features and data blocks, and finds parameters inside
 * them by run-time GUID. A factory makes an object, which then reads its own record through
 * MemberReader; a tool's lists call the feature and block factories in turn, so one bad nested
 * record makes the whole tool fail. Each read fills a staged object and assigns it to the real one
 * only as its last step. The GUID lookups for parameters walk a map in index order and hand each
 * parameter to FindParameterUtility, which descends into groups.
 */
#include "model/tools/Tool.h"

#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/Parameter.h"
#include "Quorvane/parameter/ParameterTree.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <limits>
#include <type_traits>

namespace Quorvane::tools {
namespace {

// Checked reads of one record: an absent member leaves the default (empty
// text, 0, false), one of the wrong JSON type fails and is named in the log.
class MemberReader {
public:
    // Keeps a reference and a bare pointer, so the JSON and the text must outlive the reader.
    MemberReader(const Json::Value& value, const char* what) : value_(value), what_(what) {}

    // Has to come first in a chain of reads: JsonCpp's lookup by key is meant for objects and
    // null, and fails on an array or a text.
    bool IsObject() const {
        if (!value_.isObject()) {
            spdlog::error("{}: JSON that is not an object refused", what_);
        }
        return value_.isObject();
    }
    // The conversion in the lambda runs only after the type test in Take, so a number is never
    // turned into text here. A JSON null counts as absent.
    bool Text(const char* key, std::string& target) const {
        const Json::Value& member = value_[key];
        return Absent(member) || Take(member.isString(), key, [&] { target = member.asString(); });
    }
    bool Flag(const char* key, bool& target) const {
        const Json::Value& member = value_[key];
        return Absent(member) || Take(member.isBool(), key, [&] { target = member.asBool(); });
    }
    // An integer that fits T (codes are never wrapped into 8 bits).
    template <class T>
    bool Integer(const char* key, T& target) const {
        const Json::Value& member = value_[key];
        if (Absent(member)) {
            return true;
        }
        // True also for a real number with no fraction: 3.0 is taken as 3, while 3.5 is refused.
        bool fits = member.isIntegral();
        if (fits && std::is_unsigned_v<T>) {
            // For an 8-bit code, 300 is above 255 and fails; -1 fails at isUInt64 already, before
            // asUInt64 could be called on it.
            fits = member.isUInt64() && member.asUInt64() <= std::numeric_limits<T>::max();
        } else if (fits) {
            // Both limits are widened to 64 bits before comparing: for a 32-bit index 2147483648
            // is one too many and fails instead of becoming negative.
            fits = member.isInt64() &&
                   member.asInt64() >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                   member.asInt64() <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
        }
        return Take(fits, key, [&] {
            target =
                std::is_unsigned_v<T> ? static_cast<T>(member.asUInt64()) : static_cast<T>(member.asInt64());
        });
    }
    // The elements {"index", "value"} of an array member, each made by make
    // from its "value" and stored under its index, replacing.
    template <class Index, class Map, class Make>
    bool Indexed(const char* key, Map& target, const Make& make) const {
        const Json::Value& list = value_[key];
        if (list.isNull()) {
            return true;
        }
        if (!list.isArray()) {
            return Take(false, key, [] {});
        }
        // A refusal part way leaves the earlier elements in target, so callers pass a staged map
        // which they drop on failure.
        for (const Json::Value& element : list) {
            Index index{};
            const MemberReader entry(element, what_);
            // An absent "index" would pass Integer and stay 0, replacing the entry there, hence
            // the isMember test. The isObject test stands before it because key lookups need an
            // object.
            if (!element.isObject() || !element.isMember("index") || !entry.Integer("index", index) ||
                !element["value"].isObject()) {
                return Take(false, key, [] {});
            }
            auto made = make(element["value"]);
            if (!made) {
                return Take(false, key, [] {});
            }
            target[index] = std::move(made);
        }
        return true;
    }

private:
    static bool Absent(const Json::Value& member) { return member.isNull(); }
    template <class Assign>
    bool Take(bool ok, const char* key, const Assign& assign) const {
        if (!ok) {
            spdlog::error("{}: member \"{}\" of the wrong type refused", what_, key);
            return false;
        }
        assign();
        return true;
    }

    const Json::Value& value_;
    const char* what_;
};

// A parameter that does not read refuses its tool's member, which is logged.
std::shared_ptr<parameter::Parameter> MakeParameter(const Json::Value& value) {
    std::string reason;
    return parameter::tree::TreeFromJson(value, reason);
}

// The first parameter of the map, in index order, holding guid.
template <class Map>
std::shared_ptr<parameter::Parameter> Search(const Map& parameters, const std::string& guid) {
    std::shared_ptr<parameter::Parameter> found;
    for (const auto& [index, parameter] : parameters) {
        FindParameterUtility(parameter, &found, guid).Run();
        if (found) {
            break;
        }
    }
    return found;
}

// The type a record is made with, before it reads itself: 0 when absent or unreadable.
template <class T>
T TypeOf(const Json::Value& value, const char* key) {
    T type = 0;
    // A wrong or too large code leaves 0 here without stopping: with "type" 300 the object is made
    // with type 0, then its own read meets 300 again and refuses it.
    if (value.isObject()) {
        MemberReader(value, "record").Integer(key, type);
    }
    return type;
}

}  // namespace

Feature::Feature(std::string runTimeGuid, std::string name, std::uint8_t type)
    : run_time_guid_(std::move(runTimeGuid)), name_(std::move(name)), type_(type) {}

// The list is appended to whatever value already holds, so a value used twice would carry the
// parameters twice; hand in a fresh one. On false the value is left part written.
bool Feature::ConvertToJsonValue(Json::Value& value) const {
    value["run_time_guid"] = run_time_guid_;
    value["name"] = name_;
    value["type"] = static_cast<Json::Int>(type_);
    value["tag"] = static_cast<Json::UInt64>(tag_);
    value["active"] = active_;
    for (const auto& [index, parameter] : parameters_) {
        Json::Value element;
        element["index"] = static_cast<Json::UInt64>(index);
        if (!parameter || !parameter->ConvertToJsonValue(element["value"])) {
            return false;
        }
        value["parameters"].append(std::move(element));
    }
    return true;
}

// Merges parameters by index: a feature holding 0 and 1 that reads a record with only 1 keeps its
// old 0. Copying into staged copies the pointers, and the read replaces pointers in that copy
// without touching the parameters behind them, so a failure changes nothing here.
bool Feature::ConvertFromJsonValue(const Json::Value& value) {
    const MemberReader read(value, "feature");
    // Absent members read as empty, 0 and false; the parameters keep other indices.
    Feature staged(*this);
    staged.run_time_guid_.clear();
    staged.name_.clear();
    staged.type_ = 0;
    staged.tag_ = 0;
    staged.active_ = false;
    if (!read.IsObject() || !read.Text("run_time_guid", staged.run_time_guid_) ||
        !read.Text("name", staged.name_) || !read.Integer("type", staged.type_) ||
        !read.Integer("tag", staged.tag_) || !read.Flag("active", staged.active_) ||
        !read.Indexed<std::uint64_t>("parameters", staged.parameters_, MakeParameter)) {
        return false;
    }
    *this = std::move(staged);
    return true;
}

std::shared_ptr<parameter::Parameter> Feature::GetSpecialParmeterByIndex(std::uint64_t index) const {
    const auto found = parameters_.find(index);
    return found == parameters_.end() ? nullptr : found->second;
}

BlockData::BlockData(std::string runTimeGuid, std::string name, std::uint8_t type)
    : run_time_guid_(std::move(runTimeGuid)), name_(std::move(name)), type_(type) {}

bool BlockData::ConvertToJsonValue(Json::Value& value) const {
    value["run_time_guid"] = run_time_guid_;
    value["name"] = name_;
    value["type"] = static_cast<Json::Int>(type_);
    value["active"] = active_;
    return true;
}

bool BlockData::ConvertFromJsonValue(const Json::Value& value) {
    const MemberReader read(value, "data block");
    // Starts blank rather than as a copy, since a block has no map whose entries must be kept.
    BlockData staged("", "", 0);
    if (!read.IsObject() || !read.Text("run_time_guid", staged.run_time_guid_) ||
        !read.Text("name", staged.name_) || !read.Integer("type", staged.type_) ||
        !read.Flag("active", staged.active_)) {
        return false;
    }
    *this = std::move(staged);
    return true;
}

Tool::Tool(std::string guid, std::string runTimeGuid, std::uint8_t type, std::uint8_t classify)
    : guid_(std::move(guid)), run_time_guid_(std::move(runTimeGuid)), type_(type), classify_(classify) {}

bool Tool::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool Tool::ConvertFromJsonValue(const Json::Value& value) {
    const MemberReader read(value, "tool");
    // A copy, so that the entries of all six maps carry over and are replaced index by index. An
    // entry whose index the new record lacks stays in the tool.
    Tool staged(*this);
    // Absent texts and codes read as empty and 0: what the tool was made with does not survive.
    staged.show_name_.clear();
    staged.show_name_identify_.clear();
    staged.guid_.clear();
    staged.run_time_guid_.clear();
    staged.classify_ = 0;
    staged.type_ = 0;
    // A tool just made has state 1 by its member default, yet a record without "state" ends with
    // 0.
    staged.state_ = 0;
    // The chain stops at the first member that fails, so later wrong members of the same record
    // are not logged. IsObject guards the lookups after it.
    if (!read.IsObject() || !read.Text("show_name", staged.show_name_) ||
        !read.Text("show_name_identify", staged.show_name_identify_) || !read.Text("guid", staged.guid_) ||
        !read.Text("run_time_guid", staged.run_time_guid_) || !read.Integer("classify", staged.classify_) ||
        !read.Integer("type", staged.type_) || !read.Integer("state", staged.state_) ||
        !read.Indexed<std::int32_t>("input_parameters", staged.input_parameters_, MakeParameter) ||
        !read.Indexed<std::int32_t>("reference_parameters", staged.reference_parameters_, MakeParameter) ||
        !read.Indexed<std::int32_t>("script_parameters", staged.script_parameters_, MakeParameter) ||
        !read.Indexed<std::int32_t>("output_parameters", staged.output_parameters_, MakeParameter) ||
        !read.Indexed<std::int32_t>("output_features", staged.output_features_,
                                    FeatureFactory::CreateFeatureFromJson) ||
        !read.Indexed<std::int32_t>("output_block_datas", staged.output_block_datas_,
                                    BlockDataFactory::CreateFeatureFromJson)) {
        return false;
    }
    *this = std::move(staged);
    return true;
}

std::shared_ptr<parameter::Parameter> Tool::GetInputParameterByIndex(std::uint32_t index) const {
    // The map's keys are signed. Without this test 0xFFFFFFFF would turn into -1 and could match
    // an entry stored under that negative index, which the reader accepts.
    if (index > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        return nullptr;
    }
    const auto found = input_parameters_.find(static_cast<std::int32_t>(index));
    return found == input_parameters_.end() ? nullptr : found->second;
}

std::shared_ptr<parameter::Parameter> Tool::GetInputParameterByRunTimeGuid(const std::string& guid) const {
    return Search(input_parameters_, guid);
}

std::shared_ptr<parameter::Parameter> Tool::GetOutputParameterByRunTimeGuid(const std::string& guid) const {
    return Search(output_parameters_, guid);
}

std::shared_ptr<parameter::Parameter> Tool::GetReferenceParameterByRunTimeGuid(
    const std::string& guid) const {
    return Search(reference_parameters_, guid);
}

std::shared_ptr<parameter::Parameter> Tool::GetParameterByRunTimeGuid(const std::string& guid) const {
    // A GUID present in more than one map resolves to the earliest searched, whatever the indices
    // are.
    if (auto found = GetInputParameterByRunTimeGuid(guid)) {
        return found;
    }
    if (auto found = GetOutputParameterByRunTimeGuid(guid)) {
        return found;
    }
    return GetReferenceParameterByRunTimeGuid(guid);
}

std::shared_ptr<BlockData> Tool::GetBlockDataByRuntimeGuid(const std::string& guid) const {
    for (const auto& [index, block] : output_block_datas_) {
        if (block && block->GetRunTimeGuid() == guid) {
            return block;
        }
    }
    return nullptr;
}

// Made without fresh GUIDs: the read replaces them (absent ones read as
// empty), and each would read the system's source once per record.
std::shared_ptr<Tool> ToolFactory::CreateToolFromJson(const Json::Value& value) {
    auto tool = std::make_shared<Tool>(std::string(), std::string(), TypeOf<std::uint8_t>(value, "type"),
                                       TypeOf<std::uint8_t>(value, "classify"));
    return tool->ConvertFromJsonValue(value) ? tool : nullptr;
}

std::shared_ptr<Feature> FeatureFactory::CreateFeatureFromJson(const Json::Value& value) {
    // The placeholder name lasts only until the read, which leaves an empty name when the record
    // has none.
    auto feature =
        std::make_shared<Feature>(std::string(), "NoneNameFeature", TypeOf<std::uint8_t>(value, "type"));
    return feature->ConvertFromJsonValue(value) ? feature : nullptr;
}

std::shared_ptr<BlockData> BlockDataFactory::CreateFeatureFromJson(const Json::Value& value) {
    auto block =
        std::make_shared<BlockData>(std::string(), "BlockDataFeature", TypeOf<std::uint8_t>(value, "type"));
    return block->ConvertFromJsonValue(value) ? block : nullptr;
}

FindParameterUtility::FindParameterUtility(std::shared_ptr<parameter::Parameter> parameter,
                                           std::shared_ptr<parameter::Parameter>* result, std::string guid)
    : parameter_(std::move(parameter)), result_(result), guid_(std::move(guid)) {}

// Checks the parameter itself, then each group member through a new utility that shares the same
// result slot. The slot is never cleared here, so it must be empty at the start: a pointer left in
// it would end a group's walk after its first member.
void FindParameterUtility::Run() const {
    if (!parameter_ || result_ == nullptr) {
        return;
    }
    if (parameter_->GetRunTimeGuid() == guid_) {
        *result_ = parameter_;
        return;
    }
    const auto group = std::dynamic_pointer_cast<parameter::GroupParameter>(parameter_);
    if (!group) {
        return;
    }
    for (const auto& [index, member] : group->GetParameters()) {
        FindParameterUtility(member, result_, guid_).Run();
        // A hit deep inside travels up through this test: each enclosing level sees the slot
        // filled and stops.
        if (*result_) {
            return;
        }
    }
}

}  // namespace Quorvane::tools
