/*
 * Keeps one statistics object per tool and active double output of the default job, feeds them
 * once per frame and writes them out as JSON. Two maps work together: one holds the objects by
 * GUID, the other the report positions pointing to those GUIDs. An update must follow each change
 * of the job, since it alone creates entries and positions; frames and reports use what the last
 * update left.
 */
#include "Quorvane/project/StatusStaticsManager.h"

#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/Tool.h"
#include "Quorvane/Tools/framework/ToolPerformanceStatics.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/project/Job.h"
#include "Quorvane/project/JobManager.h"
#include "Quorvane/project/ParameterStatics.h"
#include "common/utility/JsonText.h"

#include <spdlog/spdlog.h>

#include <map>
#include <vector>

namespace Quorvane::staticstics {

// Numbers the report anew from 0, each tool directly followed by its active double outputs: a
// first tool with two such outputs takes positions 0 to 2, and the next tool gets 3.
void StatusStaticsManager::UpdateStatusStatics() {
    report_order_.clear();
    // Dropping comes before adding, so an entry that asks to go while its GUID is still in the job
    // is replaced by a fresh one in the same pass. erase returns the next iterator, which keeps
    // the loop valid.
    for (auto it = statics_.begin(); it != statics_.end();) {
        it = it->second->NeedToDelete() ? statics_.erase(it) : std::next(it);
    }
    const auto job = job::JobManager::Instance().GetDefaultJob();
    std::uint32_t position = 0;
    if (job) {
        for (const auto& [toolGuid, entry] : job->GetTools()) {
            const auto& tool = entry.second;
            if (statics_.count(toolGuid) == 0) {
                statics_.emplace(toolGuid, std::make_shared<ToolPerformanceStatics>(tool));
            }
            report_order_[position++] = toolGuid;
            for (const auto& output : tool->GetOutputParameters()) {
                const auto value = std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
                    tools::ParameterUtility::GetOutputValueParameter(output.second));
                // The cast gives null for an output of another value type. Such outputs and
                // inactive ones get neither a position nor a statistic.
                if (!value || !value->IsActive()) {
                    continue;
                }
                // The key is the GUID of the output parameter, not of the value parameter inside
                // it; lookups must use the same one.
                const auto& key = output.second->GetRunTimeGuid();
                report_order_[position++] = key;
                if (statics_.count(key) == 0) {
                    statics_.emplace(key, std::make_shared<ParameterStatics>(value, toolGuid));
                }
            }
        }
    }
    // Reaches kept and new entries alike, and runs even when there is no default job.
    for (const auto& entry : statics_) {
        entry.second->VekUpdateStatusStatics();
    }
}

// The map has no fixed order, so no statistic may rely on another having taken this frame already.
void StatusStaticsManager::VekStatusStatics() {
    for (const auto& entry : statics_) {
        entry.second->VekFrameStatusStatics();
    }
}

// Both maps go together: positions left behind would each cost a warning in the next report.
void StatusStaticsManager::ClearStatusStatics() {
    statics_.clear();
    report_order_.clear();
}

namespace {

// cur_value_valid goes out as a number rather than a flag, so that different codes stay apart for
// the reader. The casts settle which JsonCpp number type is used.
void WriteOutput(const ParameterStatics& statics, Json::Value& value) {
    value["cur_value_valid"] = static_cast<Json::Int>(statics.cur_value_valid);
    value["cur_value_qualitified"] = statics.cur_value_qualitified;
    value["cur_value"] = statics.cur_value;
    value["min_value"] = statics.min_value;
    value["max_value"] = statics.max_value;
    value["mean_value"] = statics.mean_value;
    value["range"] = statics.range;
    value["standard_deviation"] = statics.standard_deviation;
    value["qualitified_count"] = static_cast<Json::UInt64>(statics.qualitified_count);
    value["unqualitified_count"] = static_cast<Json::UInt64>(statics.unqualitified_count);
    value["invalid_count"] = static_cast<Json::UInt64>(statics.invalid_count);
    value["overflow_count"] = static_cast<Json::UInt64>(statics.overflow_count);
    value["parameter_name"] = statics.parameter_name;
    value["parameter_guid"] = statics.parameter_guid;
    value["parameter_pin"] = statics.parameter_pin;
}

// Borrows pointers into the statistics map, so it must not outlive the report being built. times
// stays null when the tool has no run-time entry.
struct ToolRecord {
    const ToolPerformanceStatics* times = nullptr;
    std::vector<const ParameterStatics*> outputs;
};

}  // namespace

std::string StatusStaticsManager::MakeStatusReport() const {
    std::unordered_map<std::string, ToolRecord> records;
    // An update hands out positions without gaps, so counting up to the size reaches them all. A
    // missing position and a missing statistic both end up as end() and are skipped alike.
    for (std::uint32_t position = 0; position < report_order_.size(); ++position) {
        const auto key = report_order_.find(position);
        const auto statics = key == report_order_.end() ? statics_.end() : statics_.find(key->second);
        if (statics == statics_.end()) {
            spdlog::warn("status statistics: report position {} has no statistics; skipped", position);
            continue;
        }
        // The status type decides which static_cast is valid; a kind without a case here does not
        // appear in the report.
        switch (statics->second->GetStatusType()) {
            case ParameterStatics::kStatusType: {
                const auto& output = static_cast<const ParameterStatics&>(*statics->second);
                // Grouped by the owning tool's GUID, so the record exists even if the tool's own
                // entry is missing.
                records[output.tool_runtime_guid].outputs.push_back(&output);
                break;
            }
            case ToolPerformanceStatics::kStatusType:
                records[statics->first].times = &static_cast<const ToolPerformanceStatics&>(*statics->second);
                break;
            default:
                break;
        }
    }
    // Tools in job order; a tool the job no longer holds is left out.
    std::map<std::uint32_t, Json::Value> ordered;
    const auto job = job::JobManager::Instance().GetDefaultJob();
    for (const auto& [toolGuid, record] : records) {
        const auto tool = job ? job->GetToolByRunTimeGuid(toolGuid) : nullptr;
        if (!tool) {
            continue;
        }
        Json::Value value;
        value["tool_name"] = tool->GetShowName();
        value["tool_runtime_guid"] = toolGuid;
        // Without a run-time entry the four times are written as 0 and the outputs are still
        // reported.
        value["cur_time_performance"] = static_cast<Json::UInt64>(record.times ? record.times->GetCurrent() : 0);
        value["min_time_performance"] = static_cast<Json::UInt64>(record.times ? record.times->GetMinimum() : 0);
        value["max_time_performance"] = static_cast<Json::UInt64>(record.times ? record.times->GetMaximum() : 0);
        value["mean_time_performance"] = static_cast<Json::UInt64>(record.times ? record.times->GetMean() : 0);
        for (const auto* output : record.outputs) {
            Json::Value written;
            WriteOutput(*output, written);
            value["output_parameters"].append(std::move(written));
        }
        // The records come out of a hash map in no fixed order; the tool's index as key of a
        // sorted map brings them into job order.
        ordered[job->GetToolIndex(toolGuid).second] = std::move(value);
    }
    // With no tool to list, the value stays null and the text has no "tools" key.
    Json::Value report;
    for (auto& entry : ordered) {
        report["tools"].append(std::move(entry.second));
    }
    return utility::JsonToStdString(report);
}

}  // namespace Quorvane::staticstics
