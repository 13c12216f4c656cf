#pragma once

// A default job of the project with real measurement tools, fed with the
// simulated head's profiles, and reading the tools' outputs and features.

#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"
#include "Quorvane/Tools/job_tests/SimulatedHeadProfiles.h"
#include "Quorvane/Tools/profile/TemplateMasterStore.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "common/runtime/UUID.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

namespace Quorvane::tools::testing {

// The head over its scene, the project's modules and default job, the tool
// defaults, and the head's measuring range as the device's data range.
// Members are made in this order: the head first, which reads its
// parameter file from its own folder when the reconstruction starts; the
// project's modules then give the test a private working folder, below
// which the job and the master store save.
class SimulatedHeadJob {
public:
    explicit SimulatedHeadJob(const Quorvane::testing::simulation::SimScene& scene) : head(scene) {
        ToolDefaultValueManager::StartUp();
        TemplateMasterStore::Forget();
        const auto& area = head.Geometry().GetMeasuringArea();
        auto& dimension = setting::CoreSettingManager::Instance().GetDataDimension();
        dimension[0] = area.x_min, dimension[1] = area.x_max, dimension[2] = area.z_min, dimension[3] = area.z_max;
        job = job::JobManager::Instance().GetDefaultJob();
    }
    ~SimulatedHeadJob() {
        TemplateMasterStore::Forget();
        ToolDefaultValueManager::ShutDown();
    }
    SimulatedHeadJob(const SimulatedHeadJob&) = delete;
    SimulatedHeadJob& operator=(const SimulatedHeadJob&) = delete;

    // A tool of the given kind in the job, wired as the job wires an added tool.
    template <class ToolClass>
    std::shared_ptr<ToolClass> Add(const char* typeGuid) {
        auto tool = std::make_shared<ToolClass>(typeGuid, utility::UUID::GenerateUUID());
        tool->InitTool();
        tool->CacheParamers();
        EXPECT_TRUE(job->AppendTool(tool));
        tool->UpdateParams();
        Rewire();
        return tool;
    }
    // After a parameter edit of one tool, as the job applies it.
    void Edited(Tool& tool) {
        tool.CacheParamers();
        tool.UpdateParams();
        Rewire();
    }
    void Rewire() {
        job->UpdateToolsConfluence();
        job->UpdateToolVekOrder();
    }
    // One frame of the job on the profile.
    void Frame(const std::shared_ptr<scan::ProfileData>& profile) {
        ASSERT_NE(profile, nullptr) << "the reconstruction gave no profile";
        job->Vek(Tool::ProfileGroup{true, {profile}}, Tool::ProfileGroup{});
    }

    Quorvane::testing::SimulatedHeadProfiles head;
    job::testing::JobModulesScope modules;
    std::shared_ptr<job::Job> job;
};

inline parameter::Parameter& OutputOf(const Tool& tool, std::uint32_t index) {
    return *ParameterUtility::GetOutputValueParameter(tool.GetOutputParameters().at(index));
}
inline double ValueOf(const Tool& tool, std::uint32_t index) {
    return std::get<1>(std::get<0>(dynamic_cast<parameter::DoubleValueParameter&>(OutputOf(tool, index)).Value()));
}
inline int StateOf(const Tool& tool, std::uint32_t index) { return OutputOf(tool, index).GetValid(); }

// One output that must be measured (state 0) with the value, within the tolerance.
struct ExpectedOutput {
    const char* what;
    const Tool& tool;
    std::uint32_t output;
    double value;
    double tolerance;
};

inline void ExpectMeasured(std::initializer_list<ExpectedOutput> table) {
    for (const ExpectedOutput& e : table) {
        EXPECT_EQ(StateOf(e.tool, e.output), 0) << e.what;
        EXPECT_NEAR(ValueOf(e.tool, e.output), e.value, e.tolerance) << e.what;
    }
}

// Every feature of the tool shared with other tools.
inline void ActivateFeatures(Tool& tool) {
    for (const auto& feature : tool.GetOutputFeatures()) {
        feature.second->SetActive(true);
    }
}
inline const std::string& FeatureGuid(const Tool& tool, std::uint32_t index) {
    return tool.GetOutputFeatures().at(index)->GetRunTimeGuid();
}

// The parameter as the kind the test expects; a wrong or missing one
// fails the test (gtest reports the exception) instead of crashing it.
template <class Kind>
Kind& As(const std::shared_ptr<parameter::Parameter>& parameter) {
    const auto kind = std::dynamic_pointer_cast<Kind>(parameter);
    if (!kind) {
        throw std::logic_error("the tool has no such parameter");
    }
    return *kind;
}
inline std::shared_ptr<parameter::Parameter> ChildOf(const std::shared_ptr<parameter::Parameter>& group,
                                                     std::uint32_t index) {
    return As<parameter::GroupParameter>(group).GetParameter(index);
}
inline void Choose(const std::shared_ptr<parameter::Parameter>& list, int key) {
    EXPECT_TRUE(As<parameter::Int32ListOneActiveValueParameter>(list).ActiveListItemByKey(key)) << key;
}
inline void ChooseFeature(const std::shared_ptr<parameter::Parameter>& list, const std::string& guid) {
    EXPECT_TRUE(As<parameter::StringListOneActiveValueParameter>(list).ActiveListItemByKey(guid)) << guid;
}
inline void SetFloat(const std::shared_ptr<parameter::Parameter>& parameter, float value) {
    std::get<1>(As<parameter::FloatValueParameter>(parameter).Value().first) = value;
}
inline void SetDouble(const std::shared_ptr<parameter::Parameter>& parameter, double value) {
    std::get<1>(std::get<0>(As<parameter::DoubleValueParameter>(parameter).Value())) = value;
}
inline void SetInt(const std::shared_ptr<parameter::Parameter>& parameter, int value) {
    std::get<0>(As<parameter::Int32ValueParameter>(parameter).Value()) = value;
}
inline void SetChecked(const std::shared_ptr<parameter::Parameter>& group, bool checked) {
    As<parameter::GroupParameter>(group).SetChecked(checked);
}
// A checkable region group (X, Z, Width, Height from its corner) switched on there.
inline void PlaceRegion(const std::shared_ptr<parameter::Parameter>& region, double x, double z, double width,
                        double height) {
    SetChecked(region, true);
    const double values[4] = {x, z, width, height};
    for (std::uint32_t child = 0; child < 4; ++child) {
        SetDouble(ChildOf(region, child), values[child]);
    }
}

}  // namespace Quorvane::tools::testing
