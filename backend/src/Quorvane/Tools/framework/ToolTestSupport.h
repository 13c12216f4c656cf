#pragma once

#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolFeatureShareManager.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/core/UUID.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ParameterTestSupport.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Quorvane::tools::testing {

// The modules of this area that a tool needs around it, as the project
// starts them.
class ToolModulesScope {
public:
    ToolModulesScope() {
        ToolParameterShareManager::StartUp();
        ToolFeatureShareManager::StartUp();
    }
    ~ToolModulesScope() {
        ToolFeatureShareManager::ShutDown();
        ToolParameterShareManager::ShutDown();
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
// It measures a fixed value, or, when it has chosen a shared value of
// another tool, that tool's corrected value.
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
        auto& value = *OutputValue();
        const auto source = chosen_.lock();
        if (source) {
            RawValueOf(value) = CorrectedValueOf(*source);
            value.SetValid(source->GetValid());
        } else {
            RawValueOf(value) = fixed_value_;
            value.SetValid(0);
        }
        return 0;
    }

    std::shared_ptr<parameter::Parameter> OutputValue() const {
        return ParameterUtility::GetOutputValueParameter(GetOutputParameters().at(0));
    }
    void SetFixedValue(double value) { fixed_value_ = value; }
    void SetWantedTag(std::uint64_t tag) { wanted_tag_ = tag; }
    const ReferenceRuleUtility::ParameterCandidates& LastCandidates() const { return candidates_; }
    bool HasChosen() const { return !chosen_.expired(); }

protected:
    std::vector<ReferenceRuleUtility::Selection> SelectParameterReferences(
        const ReferenceRuleUtility::ParameterCandidates& candidates) override {
        candidates_ = candidates;
        chosen_.reset();
        const auto found = candidates.find(wanted_tag_);
        if (wanted_tag_ == 0 || found == candidates.end() || found->second.empty()) {
            return {};
        }
        const auto& [owner, name, parameter, callback] = found->second.front();
        chosen_ = parameter;
        return {{wanted_tag_, owner, parameter->GetRunTimeGuid()}};
    }

private:
    double fixed_value_ = 0.0;
    std::uint64_t wanted_tag_ = 0;
    std::weak_ptr<parameter::Parameter> chosen_;
    ReferenceRuleUtility::ParameterCandidates candidates_;
};

inline std::shared_ptr<TestTool> MakeTestTool() {
    auto tool = std::make_shared<TestTool>();
    tool->InitTool();
    tool->CacheParamers();
    return tool;
}

}  // namespace Quorvane::tools::testing
