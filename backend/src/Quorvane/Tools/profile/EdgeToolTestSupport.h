#pragma once

// What the round corner and panel tool tests share: the modules and a job
// around a tool, and reading its outputs.

#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"

#include <json/value.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Quorvane::tools::testing {

// The tool modules, the default-value table and a job over X 0..30, Z -10..10.
class EdgeToolJob {
public:
    EdgeToolJob() {
        ToolDefaultValueManager::StartUp();
        auto& dimension = setting::CoreSettingManager::Instance().GetDataDimension();
        dimension[0] = 0, dimension[1] = 30, dimension[2] = -10, dimension[3] = 10;
    }
    ~EdgeToolJob() { ToolDefaultValueManager::ShutDown(); }
    EdgeToolJob(const EdgeToolJob&) = delete;
    EdgeToolJob& operator=(const EdgeToolJob&) = delete;

    template <class ToolClass>
    std::shared_ptr<ToolClass> Add(const char* typeGuid) {
        auto tool = std::make_shared<ToolClass>(typeGuid, utility::UUID::GenerateUUID());
        tool->InitTool();
        tool->CacheParamers();
        tool->UpdateParams();
        job.AppendTool(tool);
        RunConfluence(job);
        return tool;
    }
    // After a parameter edit, as the job applies it.
    void Edited(Tool& tool) {
        tool.CacheParamers();
        tool.UpdateParams();
        RunConfluence(job);
    }
    void Frame(const std::shared_ptr<scan::ProfileData>& profile) {
        Tool::ProfileGroup top{true, {}};
        if (profile) {
            std::get<1>(top).push_back(profile);
        }
        RunFrame(job, top);
    }

    ToolModulesScope modules;
    TestJobScope job;
};

// A producer whose only output the tool's x follows; the job runs the
// producer after the tool.
inline std::shared_ptr<TestTool> AnchorXToNewProducer(EdgeToolJob& job, Tool& tool) {
    auto producer = MakeTestTool();
    producer->OutputValue()->SetTag(kXTag);
    job.job.AppendTool(producer);
    producer->UpdateParams();
    RunConfluence(job.job);
    const auto anchoring =
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool.GetReferenceParameters().at(0));
    const auto list =
        std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(anchoring->GetParameter(0));
    // The benchmarks share this header without a test framework: a throw
    // fails the calling test all the same.
    if (!list || !list->ActiveListItemByKey(producer->OutputValue()->GetRunTimeGuid())) {
        throw std::logic_error("the producer's output cannot anchor the tool's x");
    }
    job.Edited(tool);
    return producer;
}

// The producer's output loses its value, as when it measured nothing.
inline void LoseValue(TestTool& producer) {
    producer.SetFixedValue(std::numeric_limits<double>::quiet_NaN());
    producer.Vek({}, {});
    producer.OutputValue()->SetValid(1);
}

// Writes a float input in place (the job applies the edit afterwards).
inline void SetFloatInput(const Tool& tool, std::uint32_t input, float value) {
    std::get<1>(
        std::dynamic_pointer_cast<parameter::FloatValueParameter>(tool.GetInputParameterByIndex(input))
            ->Value()
            .first) = value;
}

// Whether a fresh tool of the kind reads the tool's stored form, and
// whether it reads that form with the region group (input 1) stripped of
// its four values.
template <class ToolClass>
std::pair<bool, bool> ReadsStoredFormWithAndWithoutRegion(const ToolClass& tool, const char* typeGuid) {
    Json::Value stored;
    tool.ConvertToJsonValue(stored);
    const bool whole = std::make_shared<ToolClass>(typeGuid, "whole")->ConvertFromJsonValue(stored);
    for (auto& element : stored["input_parameters"]) {
        if (element["index"].asUInt() == 1) {
            element["value"].removeMember("group");
        }
    }
    return {whole, std::make_shared<ToolClass>(typeGuid, "stripped")->ConvertFromJsonValue(stored)};
}

inline parameter::Parameter& OutputValue(const Tool& tool, std::uint32_t index) {
    return *ParameterUtility::GetOutputValueParameter(tool.GetOutputParameters().at(index));
}

// The directions of a batch's fixed-length ticks, in drawing order.
inline std::vector<primitive::Point2d> TickDirections(const primitive::PrimitiveBatch& batch) {
    std::vector<primitive::Point2d> directions;
    for (const auto& item : batch.GetPrimitives()) {
        if (const auto tick = std::dynamic_pointer_cast<primitive::FixedPixLengthLinePrimitive>(item)) {
            directions.push_back(tick->direction);
        }
    }
    return directions;
}

}  // namespace Quorvane::tools::testing
