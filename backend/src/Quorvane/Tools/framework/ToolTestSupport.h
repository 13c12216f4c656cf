#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolFeatureShareManager.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/framework/ToolRuntimeDataShareManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ParameterTestSupport.h"
#include "common/runtime/UUID.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Quorvane::tools::testing {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The share tag of an X value.
inline constexpr std::uint64_t kXTag = 0x1;

// The modules of this area that a tool needs around it, as the project
// starts them, with the core settings of a device with a top data source.
class ToolModulesScope {
public:
    ToolModulesScope() {
        setting::CoreSettingManager::StartUp();
        ToolParameterShareManager::StartUp();
        ToolFeatureShareManager::StartUp();
        ToolRuntimeDataShareManager::StartUp();
    }
    ~ToolModulesScope() {
        ToolRuntimeDataShareManager::ShutDown();
        ToolFeatureShareManager::ShutDown();
        ToolParameterShareManager::ShutDown();
        setting::CoreSettingManager::ShutDown();
    }
    ToolModulesScope(const ToolModulesScope&) = delete;
    ToolModulesScope& operator=(const ToolModulesScope&) = delete;

private:
    Quorvane::testing::LocalizationScope localization_;
};

// A default job and a tool-data history in place of the project's, given to
// the tools through ToolJobAccess while the scope lives.
class TestJobScope {
public:
    static constexpr const char* kJobGuid = "job-1";

    TestJobScope() {
        ToolJobAccess::Jobs jobs;
        jobs.default_job_tools = [this] { return tools_; };
        jobs.default_job_tool = [this](const std::string& runTimeGuid) -> std::shared_ptr<Tool> {
            for (const auto& tool : tools_) {
                if (tool->GetRunTimeGuid() == runTimeGuid) {
                    return tool;
                }
            }
            return nullptr;
        };
        jobs.job_tool_guids = [this](const std::string& jobGuid, std::unordered_set<std::string>& guids) {
            if (jobGuid != kJobGuid) {
                return false;
            }
            for (const auto& tool : tools_) {
                guids.insert(tool->GetRunTimeGuid());
            }
            return true;
        };
        ToolJobAccess::RegisterJobs(std::move(jobs));
        ToolJobAccess::RegisterToolKindModified([this](std::uint8_t classify, std::uint8_t type) {
            return modified_kinds_.count({classify, type}) != 0;
        });
    }
    ~TestJobScope() {
        ToolJobAccess::UnRegisterToolKindModified();
        ToolJobAccess::UnRegisterJobs();
    }
    TestJobScope(const TestJobScope&) = delete;
    TestJobScope& operator=(const TestJobScope&) = delete;

    void AppendTool(const std::shared_ptr<Tool>& tool) { tools_.push_back(tool); }
    void RemoveTool(const std::shared_ptr<Tool>& tool) {
        tools_.erase(std::remove(tools_.begin(), tools_.end(), tool), tools_.end());
    }
    const std::vector<std::shared_ptr<Tool>>& Tools() const { return tools_; }
    void SetToolKindModified(std::uint8_t classify, std::uint8_t type) {
        modified_kinds_.insert({classify, type});
    }

private:
    std::vector<std::shared_ptr<Tool>> tools_;
    std::set<std::pair<std::uint8_t, std::uint8_t>> modified_kinds_;
};

inline double& RawValueOf(parameter::Parameter& value) {
    return std::get<1>(std::get<0>(dynamic_cast<parameter::DoubleValueParameter&>(value).Value()));
}

inline double CorrectedValueOf(parameter::Parameter& value) {
    return std::get<1>(std::get<2>(dynamic_cast<parameter::DoubleValueParameter&>(value).Value()));
}

// A profile tool with one output under index 0 and one input under index 1.
// It measures a fixed value, or, when its x anchor is bound to a shared
// value of another tool, that value.
class TestTool : public CommonProfileTool {
public:
    static constexpr ToolType kToolType = 1;
    static constexpr const char* kGuid = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";

    explicit TestTool(const std::string& runTimeGuid = utility::UUID::GenerateUUID())
        : CommonProfileTool(kGuid, runTimeGuid, kToolType) {
        SetName("test tool");
    }

    void InitTool() override {
        CommonProfileTool::InitTool();
        GetOutputParameters()[0] = ParameterUtility::MakeOutputParameter("Value");
        auto input = parameter::ParameterFactory::CreateParameterFromTypeT<parameter::DoubleValueParameter>();
        input->SetName("Input");
        GetInputParameters()[1] = input;
    }

    std::int32_t Vek(const ProfileGroup& top, const ProfileGroup& bottom) override {
        const std::int32_t status = CommonProfileTool::Vek(top, bottom);
        auto& value = *OutputValue();
        if (const auto* source = GetXAnchor().Record()) {
            RawValueOf(value) = std::get<1>(*source);
            value.SetValid(*std::get<0>(*source));
        } else {
            RawValueOf(value) = fixed_value_;
            value.SetValid(0);
        }
        return status;
    }

    std::shared_ptr<parameter::Parameter> OutputValue() const {
        return ParameterUtility::GetOutputValueParameter(GetOutputParameters().at(0));
    }
    void SetFixedValue(double value) { fixed_value_ = value; }
    // The x and z anchor lists (child 0 and 1 of reference 0).
    std::shared_ptr<parameter::StringListOneActiveValueParameter> AnchorList(std::uint32_t child) const {
        const auto group = std::dynamic_pointer_cast<parameter::GroupParameter>(GetReferenceParameters().at(0));
        return std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(group->GetParameter(child));
    }
    // What the desktop program does: picks a listed value as x anchor.
    bool ChooseXAnchor(const std::string& valueGuid) { return AnchorList(0)->ActiveListItemByKey(valueGuid); }
    // The values offered in both anchor lists, "forbidden" aside.
    std::size_t OfferedAnchorCount() const { return AnchorList(0)->GetListCount() + AnchorList(1)->GetListCount() - 2; }

private:
    double fixed_value_ = 0.0;
};

// The job's confluence over the scope's tools, as the default job runs it:
// registries cleared and refilled from the enabled tools and their own
// confluence step, every observer told (parameters, then features), then
// each tool's post-confluence step.
inline void RunConfluence(const TestJobScope& job) {
    auto& parameters = ToolParameterShareManager::Instance();
    auto& features = ToolFeatureShareManager::Instance();
    parameters.ClearCollectedParameters();
    parameters.ClearObserversWithJobGuid(TestJobScope::kJobGuid);
    features.ClearCollectedFeatures();
    features.ClearObserversWithJobGuid(TestJobScope::kJobGuid);
    for (const auto& tool : job.Tools()) {
        if (tool->GetState() == 0) {
            continue;
        }
        for (const auto& output : tool->GetOutputParameters()) {
            const auto value = ParameterUtility::GetOutputValueParameter(output.second);
            if (value && value->GetTag() != 0) {
                parameters.RegisterParameter(tool->GetRunTimeGuid(), tool->GetShowName(), value, nullptr);
            }
        }
        for (const auto& feature : tool->GetOutputFeatures()) {
            features.RegisterFeature(tool->GetRunTimeGuid(), tool->GetShowName(), feature.second, nullptr);
        }
    }
    // What a tool shares besides tagged outputs and features (an offered profile).
    for (const auto& tool : job.Tools()) {
        if (tool->GetState() != 0) {
            tool->UpdateToolsConfluence();
        }
    }
    parameters.ApplyInfluence("");
    features.ApplyInfluence("");
    for (const auto& tool : job.Tools()) {
        if (tool->GetState() != 0) {
            tool->PostConfluenceProcess();
        }
    }
}

// One frame of the scope's tools in job order.
inline void RunFrame(const TestJobScope& job, const Tool::ProfileGroup& top = Tool::ProfileGroup(),
                     const Tool::ProfileGroup& bottom = Tool::ProfileGroup()) {
    for (const auto& tool : job.Tools()) {
        tool->PreVek();
        tool->Vek(top, bottom);
        tool->PostVek();
    }
}

inline std::shared_ptr<TestTool> MakeTestTool() {
    auto tool = std::make_shared<TestTool>();
    tool->InitTool();
    tool->CacheParamers();
    return tool;
}

}  // namespace Quorvane::tools::testing
