#pragma once

// The project's default job with 3-D tools, run on clouds of the simulated
// head (SimulatedHeadClouds): the clouds are made first, while the head's
// reconstruction lives, and the job's modules come afterwards.

#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolDefaultValueManager.h"
#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/job_tests/SimulatedHeadClouds.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/project/ProjectTestSupport.h"
#include "common/runtime/UUID.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quorvane::tools::testing {

// The clouds of the job tests: 40 mm of belt, a row every 0.5 mm; a single
// cell of a flat face reads its height within kFlatCellBound.
inline constexpr double kJobCloudLength = 40.0;
inline constexpr double kJobCloudRowPitch = 0.5;
inline constexpr double kFlatCellBound = 0.1;

// One cloud of the scene: `length` millimetres from belt position 0, so the
// cloud's y runs from -length/2 (belt 0) to length/2.
struct SceneCloud {
    std::shared_ptr<scan::ScanPointCloudMesh> mesh;
    geometry::SensorGeometry::MeasuringArea area{};
};

inline SceneCloud CloudOfScene(const Quorvane::testing::simulation::SimScene& scene, double length) {
    Quorvane::testing::SimulatedHeadClouds maker(scene);
    Quorvane::testing::CloudScan scan;
    scan.length = length;
    scan.row_pitch = kJobCloudRowPitch;
    const auto clouds = maker.OfScene(scan);
    if (clouds.size() != 1u || !clouds[0].mesh) {
        throw std::runtime_error("the scan gave not one cloud");
    }
    return {clouds[0].mesh, maker.Head().Geometry().GetMeasuringArea()};
}

// The default job of the project over the head's measuring area (its
// modules bring the event manager the regenerated clouds are announced
// through).
class CloudJob {
public:
    explicit CloudJob(const geometry::SensorGeometry::MeasuringArea& area, double length) {
        modules_ = std::make_unique<job::testing::JobModulesScope>();
        ToolDefaultValueManager::StartUp();
        {
            auto& settings = setting::CoreSettingManager::Instance();
            const auto lock = settings.Lock();
            settings.PointCloudMeasureArea = {area.x_min,  area.x_max,  -length / 2.0,
                                              length / 2.0, area.z_min, area.z_max};
        }
        job = job::JobManager::Instance().GetDefaultJob();
        if (!job) {
            throw std::runtime_error("the project has no default job");
        }
    }
    ~CloudJob() {
        job.reset();
        ToolDefaultValueManager::ShutDown();
        modules_.reset();
    }
    CloudJob(const CloudJob&) = delete;
    CloudJob& operator=(const CloudJob&) = delete;

    // A tool of the kind, appended as the job appends an added tool.
    template <class ToolClass>
    std::shared_ptr<ToolClass> Add(const char* typeGuid = "5B2C8E71-9D34-4F0A-8C61-2E7D9A0B3C4F") {
        auto tool = std::make_shared<ToolClass>(typeGuid, utility::UUID::GenerateUUID());
        Append(tool);
        return tool;
    }
    void Append(const std::shared_ptr<Tool>& tool) {
        tool->InitTool();
        tool->CacheParamers();
        EXPECT_TRUE(job->AppendTool(tool));
        tool->UpdateParams();
        Rewire();
    }
    // After an edit of one tool's parameters, as the job applies it.
    void Edited(Tool& tool) {
        tool.CacheParamers();
        tool.UpdateParams();
        tool.CacheParamers();
        Rewire();
    }
    void Rewire() {
        job->UpdateToolsConfluence();
        job->UpdateToolVekOrder();
    }
    // Chooses what `key` names in the list (a feature or a stream) and
    // rewires the job.
    void Choose(const std::shared_ptr<parameter::Parameter>& list, const std::string& key) {
        const auto items = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(list);
        ASSERT_TRUE(items) << "no list to choose " << key << " in";
        Rewire();
        ASSERT_TRUE(items->ActiveListItemByKey(key)) << key;
        Rewire();
    }
    // The key under which the tool offers its cloud to the other 3-D tools.
    static std::string OfferedCloud(const Tool& producer, std::uint64_t tag) {
        for (const auto& [guid, entry] : ToolParameterShareManager::Instance().GetSharedParameters()) {
            if (std::get<0>(entry) == producer.GetRunTimeGuid() && std::get<2>(entry)->GetTag() == tag) {
                return guid;
            }
        }
        return {};
    }
    void Frame(const std::shared_ptr<scan::ScanPointCloudMesh>& mesh) {
        job->Vek(Tool::MeshGroup{true, {mesh}}, Tool::MeshGroup{});
    }

    std::shared_ptr<job::Job> job;

private:
    std::unique_ptr<job::testing::JobModulesScope> modules_;
};

inline parameter::Parameter& CloudToolOutput(const Tool& tool, std::uint32_t key) {
    return *ParameterUtility::GetOutputValueParameter(tool.GetOutputParameters().at(key));
}

// A tool of the job publishing a 3-D point feature at each (x, y) the test
// gives, at the height the frame's cloud has there (none where it has none).
class CloudPointsTool : public TestTool {
public:
    explicit CloudPointsTool(std::vector<std::array<double, 2>> at) : at_(std::move(at)) {}

    void InitTool() override {
        TestTool::InitTool();
        for (std::uint32_t index = 0; index < at_.size(); ++index) {
            auto feature = FeatureFactory::CreateFeatureFromType(Point3DFeature::kFeatureType);
            feature->InitFeature();
            feature->SetActive(true);
            GetOutputFeatures()[index] = feature;
        }
    }
    using TestTool::Vek;
    std::int32_t Vek(const MeshGroup& top, const MeshGroup& bottom) override {
        const auto& clouds = std::get<1>(top);
        const auto* mesh = clouds.empty() ? nullptr : clouds.front().get();
        for (std::uint32_t index = 0; index < at_.size(); ++index) {
            double z = kNaN;
            const bool found = mesh != nullptr && mesh->GetPoint(at_[index][0], at_[index][1], z);
            const std::array<double, 3> values{at_[index][0], at_[index][1], z};
            for (std::uint32_t slot = 0; slot < 3; ++slot) {
                auto& value = *GetOutputFeatures().at(index)->GetSpecialParmeterByIndex(slot);
                RawValueOf(value) = values[slot];
                value.SetValid(slot < 2 || found ? 0 : 1);
            }
        }
        return CommonProfileTool::Vek(top, bottom);
    }
    const std::string& PointGuid(std::uint32_t index) const {
        return GetOutputFeatures().at(index)->GetRunTimeGuid();
    }

private:
    std::vector<std::array<double, 2>> at_;
};

}  // namespace Quorvane::tools::testing
