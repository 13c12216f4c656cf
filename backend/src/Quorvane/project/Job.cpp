#include "Quorvane/project/Job.h"

#include "Quorvane/project/StoredIndex.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolFactory.h"
#include "Quorvane/parameter/HString.h"
#include "Quorvane/parameter/Parameter.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <stdexcept>
#include <set>
#include <unordered_set>

namespace Quorvane::job {

namespace {

using ToolPtr = std::shared_ptr<tools::Tool>;
// Index order, a repeated index kept apart by the run-time GUID, so no tool
// ever hides another.
using IndexKey = std::pair<std::uint32_t, std::string>;

std::map<IndexKey, ToolPtr> InIndexOrder(const Job::ToolTable& tools) {
    std::map<IndexKey, ToolPtr> ordered;
    for (const auto& [guid, entry] : tools) {
        ordered.emplace(IndexKey(entry.first, guid), entry.second);
    }
    return ordered;
}

std::uint32_t LargestIndex(const Job::ToolTable& tools) {
    std::uint32_t largest = 0;
    for (const auto& entry : tools) {
        largest = std::max(largest, entry.second.first);
    }
    return largest;
}

bool IndexUsed(const Job::ToolTable& tools, std::uint32_t index) {
    return std::any_of(tools.begin(), tools.end(), [index](const auto& entry) { return entry.second.first == index; });
}

// Places a tool after the tools it references, depth first. A tool met only
// as a reference that references nothing goes to the front; every other
// tool to the back. A reference to a tool the job does not hold is skipped,
// and one that leads back into the walk is refused, so the walk always ends.
class OrderVek {
public:
    OrderVek(const Job& job, std::deque<ToolPtr>& queue) : job_(job), queue_(queue) {}

    void Place(const ToolPtr& tool, bool leaf) {
        if (placed_.count(tool.get()) != 0) {
            return;  // its references were placed before it
        }
        if (!on_path_.insert(tool.get()).second) {
            spdlog::warn("job {}: tool {} references itself through other tools; that reference is not followed",
                         job_.GetGuid(), tool->GetRunTimeGuid());
            return;
        }
        std::map<IndexKey, ToolPtr> references;
        for (const auto& reference : tool->GetReferenceToolList()) {
            auto referenced = job_.GetToolByRunTimeGuid(reference.tool_guid);
            if (!referenced) {
                continue;
            }
            references.emplace(IndexKey(job_.GetToolIndex(reference.tool_guid).second, reference.tool_guid),
                               std::move(referenced));
        }
        for (const auto& entry : references) {
            leaf = false;
            if (on_path_.count(entry.second.get()) != 0) {
                spdlog::warn("job {}: reference cycle through tool {}; that reference is not followed",
                             job_.GetGuid(), entry.second->GetRunTimeGuid());
                continue;
            }
            Place(entry.second, true);
        }
        on_path_.erase(tool.get());
        placed_.insert(tool.get());
        if (leaf) {
            queue_.push_front(tool);
        } else {
            queue_.push_back(tool);
        }
    }

private:
    const Job& job_;
    std::deque<ToolPtr>& queue_;
    std::unordered_set<const tools::Tool*> placed_;
    std::unordered_set<const tools::Tool*> on_path_;
};

}  // namespace

Job::Job(const std::string& guid, JobType type) : guid_(guid), type_(type) {}

Job::~Job() {
    for (const auto& entry : tools_) {
        // A destructor must not throw: a tool that fails to let go is logged.
        try {
            entry.second.second->PreToolDestory();
        } catch (const std::exception& error) {
            spdlog::error("job {}: tool {} failed to let go of its resources: {}", guid_, entry.first, error.what());
        }
    }
}

void Job::SetShowNameIdentify(const std::string& identifier) {
    show_name_identify_ = identifier;
    show_name_.reset();
}

const std::string& Job::GetShowName() const {
    if (show_name_identify_.empty()) {
        return name_;
    }
    if (!show_name_) {
        show_name_ = std::make_shared<localization::HString>(show_name_identify_);
    }
    return show_name_->GetValue();
}

bool Job::AddTool(const std::shared_ptr<tools::Tool>& tool, std::uint32_t index) {
    if (!tool || tools_.count(tool->GetRunTimeGuid()) != 0 || IndexUsed(tools_, index)) {
        return false;
    }
    tools_.emplace(tool->GetRunTimeGuid(), std::make_pair(index, tool));
    return true;
}

bool Job::AppendTool(const std::shared_ptr<tools::Tool>& tool) {
    const std::uint32_t largest = LargestIndex(tools_);
    if (largest == std::numeric_limits<std::uint32_t>::max()) {
        return false;  // no index left above it
    }
    return AddTool(tool, largest + 1);
}

bool Job::RemoveTool(const std::string& runTimeGuid) {
    const auto found = tools_.find(runTimeGuid);
    if (found == tools_.end()) {
        return false;
    }
    found->second.second->PreToolDestory();
    tools_.erase(found);
    return true;
}

bool Job::RenameTool(const std::string& runTimeGuid, const std::string& newName) {
    const auto found = tools_.find(runTimeGuid);
    if (found == tools_.end()) {
        return false;
    }
    found->second.second->SetShowNameIdentify(newName);
    return true;
}

bool Job::UpOrDownMoveToolOrder(const std::string& runTimeGuid, bool up) {
    const auto moved = tools_.find(runTimeGuid);
    if (moved == tools_.end()) {
        return false;
    }
    const auto ordered = InIndexOrder(tools_);
    const auto at = ordered.find(IndexKey(moved->second.first, runTimeGuid));
    decltype(ordered.begin()) neighbour;
    if (up) {
        if (at == ordered.begin()) {
            return false;
        }
        neighbour = std::prev(at);
    } else {
        neighbour = std::next(at);
        if (neighbour == ordered.end()) {
            return false;
        }
    }
    auto& other = tools_.at(neighbour->first.second);
    std::swap(moved->second.first, other.first);
    return true;
}

std::pair<bool, std::uint32_t> Job::GetToolIndex(const std::string& runTimeGuid) const {
    const auto found = tools_.find(runTimeGuid);
    return found == tools_.end() ? std::make_pair(false, 0U) : std::make_pair(true, found->second.first);
}

std::shared_ptr<tools::Tool> Job::GetToolByIndex(std::uint32_t index) const {
    for (const auto& entry : tools_) {
        if (entry.second.first == index) {
            return entry.second.second;
        }
    }
    return nullptr;
}

std::shared_ptr<tools::Tool> Job::GetToolByRunTimeGuid(const std::string& runTimeGuid) const {
    const auto found = tools_.find(runTimeGuid);
    return found == tools_.end() ? nullptr : found->second.second;
}

bool Job::ModifyToolIndex(const std::string& runTimeGuid, std::uint32_t index) {
    const auto found = tools_.find(runTimeGuid);
    if (found == tools_.end() || IndexUsed(tools_, index)) {
        return false;
    }
    found->second.first = index;
    return true;
}

void Job::UpdateToolVekOrder() {
    std::deque<ToolPtr> queue;
    OrderVek order(*this, queue);
    for (const auto& entry : InIndexOrder(tools_)) {
        order.Place(entry.second, false);
    }
    // One script tool runs, the last one of the queue, after all the others:
    // it reads what they measured. Any other script tool has no place.
    run_sequence_.clear();
    ToolPtr script;
    for (const auto& tool : queue) {
        if (tool->GetToolClassify() == tools::Tool::ClassifyScript) {
            script = tool;
        } else {
            run_sequence_.push_back(tool);
        }
    }
    if (script) {
        run_sequence_.push_back(script);
    }
}

bool Job::ConvertToJsonValue(Json::Value& value) const {
    value["guid"] = guid_;
    value["name"] = name_;
    value["show_name_identify"] = show_name_identify_;
    value["show_name"] = GetShowName();
    value["type"] = static_cast<Json::UInt>(type_);
    for (const auto& entry : tools_) {
        Json::Value tool(Json::objectValue);
        tool["index"] = static_cast<Json::UInt>(entry.second.first);
        Json::Value toolValue(Json::objectValue);
        if (!entry.second.second->ConvertToJsonValue(toolValue)) {
            return false;
        }
        tool["value"] = std::move(toolValue);
        value["tools"].append(std::move(tool));
    }
    return true;
}

bool Job::ConvertFromJsonValue(const Json::Value& value) {
    if (!value.isObject()) {
        return false;
    }
    const auto text = [&value](const char* key) {
        const auto& member = value[key];
        return member.isString() ? member.asString() : std::string();
    };
    guid_ = text("guid");
    name_ = text("name");
    SetShowNameIdentify(text("show_name_identify"));
    const auto& type = value["type"];
    type_ = static_cast<JobType>(type.isInt64() ? static_cast<std::uint8_t>(type.asInt64()) : 0);

    for (const auto& entry : tools_) {
        entry.second.second->PreToolDestory();
    }
    tools_.clear();
    run_sequence_.clear();

    const auto& tools = value["tools"];
    if (!tools.isArray() || tools.empty()) {
        return false;
    }
    // Read in the stored order; a repeated index is given a free one after
    // all stored indexes are known.
    std::vector<std::pair<std::int64_t, ToolPtr>> read;
    bool complete = true;
    for (const auto& element : tools) {
        ToolPtr tool;
        if (element.isObject() && tools::ToolFactory::IsStartedUp() && !tools::ToolFactory::IsDestroyed()) {
            tool = tools::ToolFactory::Instance().CreateToolFromJson(element["value"]);
        }
        if (!tool) {
            spdlog::error("job {}: a stored tool could not be built; the tools after it are not read", guid_);
            complete = false;
            break;
        }
        const std::int64_t stored = ReadStoredIndex(element["index"]);
        tool->InitDeviceContextValues();
        const auto same = std::find_if(read.begin(), read.end(), [&tool](const auto& other) {
            return other.second->GetRunTimeGuid() == tool->GetRunTimeGuid();
        });
        if (same != read.end()) {
            same->second->PreToolDestory();
            *same = std::make_pair(stored, tool);
        } else {
            read.emplace_back(stored, tool);
        }
    }
    std::vector<std::int64_t> stored;
    for (const auto& entry : read) {
        stored.push_back(entry.first);
    }
    const auto indexes = AssignStoredIndexes(stored, [this, &read](std::size_t position, std::uint32_t index) {
        spdlog::warn("job {}: tool {} stored under an index in use or no index; it gets index {}", guid_,
                     read[position].second->GetRunTimeGuid(), index);
    });
    for (std::size_t position = 0; position < read.size(); ++position) {
        const auto& tool = read[position].second;
        tools_.emplace(tool->GetRunTimeGuid(), std::make_pair(indexes[position], tool));
    }
    return complete;
}

void JobUtility::UpdateJobOutputId(Job* job) {
    if (job == nullptr) {
        return;
    }
    constexpr std::uint64_t kNoId = std::numeric_limits<std::uint64_t>::max();
    std::set<std::uint64_t> taken;
    for (const auto& entry : job->GetTools()) {
        for (const auto& output : entry.second.second->GetOutputParameters()) {
            if (output.second && output.second->GetId() != kNoId) {
                taken.insert(output.second->GetId());
            }
        }
    }
    std::uint64_t counter = 0;
    for (const auto& entry : InIndexOrder(job->GetTools())) {
        for (const auto& output : entry.second->GetOutputParameters()) {
            const auto& parameter = output.second;
            if (!parameter || parameter->GetId() != kNoId || parameter->GetType() != parameter::Parameter::Group) {
                continue;
            }
            const auto value = tools::ParameterUtility::GetOutputValueParameter(parameter);
            if (!value || value->GetType() != parameter::Parameter::Double || !value->IsActive()) {
                continue;
            }
            std::uint64_t id = counter;
            while (id != kNoId && taken.count(id) != 0) {
                ++id;
            }
            parameter->SetId(id);
            if (id != kNoId) {
                counter = id + 1;
            }
        }
    }
}

}  // namespace Quorvane::job
