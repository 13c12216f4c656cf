#pragma once

#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/primitive/PrimitiveBatch.h"
#include "Quorvane/parameter/ValueParameter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Quorvane::tools::testing {

// A tool of the job publishing one active feature whose values the test
// writes, as a tool earlier in the job would.
class FeatureSourceTool : public TestTool {
public:
    explicit FeatureSourceTool(Feature::FeatureType type) : type_(type) {}

    void InitTool() override {
        TestTool::InitTool();
        auto feature = FeatureFactory::CreateFeatureFromType(type_);
        feature->InitFeature();
        feature->SetActive(true);
        GetOutputFeatures()[0] = feature;
    }
    const std::string& FeatureGuid() const { return GetOutputFeatures().at(0)->GetRunTimeGuid(); }
    // Value n of the feature, and its state.
    void SetValue(std::uint32_t index, double value, std::uint8_t state = 0) {
        auto& parameter = *GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(index);
        RawValueOf(parameter) = value;
        parameter.SetValid(state);
    }
    void SetPlane(double xAngle, double yAngle, double distance) {
        SetValue(0, xAngle);
        SetValue(1, yAngle);
        SetValue(2, distance);
    }
    void SetPoint(double x, double y, double z) {
        SetValue(0, x);
        SetValue(1, y);
        SetValue(2, z);
    }
    // y = k x + b, or x = b without slope.
    void SetLine(bool hasSlope, double k, double b, std::uint8_t kState = 0, std::uint8_t bState = 0) {
        dynamic_cast<parameter::BooleanValueParameter&>(
            *GetOutputFeatures().at(0)->GetSpecialParmeterByIndex(0))
            .Value() = hasSlope;
        SetValue(1, k, kState);
        SetValue(2, b, bState);
    }

private:
    Feature::FeatureType type_;
};

// A job with the tool modules, a measure area and helpers to add tools,
// bind their feature inputs and run them on one mesh.
class FeatureToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        setting::CoreSettingManager::Instance().PointCloudMeasureArea = {-20.0, 20.0,  -20.0,
                                                                         20.0,  -10.0, 30.0};
    }

    template <class T>
    std::shared_ptr<T> AddTool() {
        auto tool =
            std::make_shared<T>("5B2C8E71-9D34-4F0A-8C61-2E7D9A0B3C4F", utility::UUID::GenerateUUID());
        tool->InitTool();
        Refresh(*tool);
        job_.AppendTool(tool);
        return tool;
    }
    static void Refresh(Tool& tool) {
        tool.CacheParamers();
        tool.UpdateParams();
        tool.CacheParamers();
    }
    std::shared_ptr<FeatureSourceTool> AddSource(Feature::FeatureType type) {
        auto source = std::make_shared<FeatureSourceTool>(type);
        source->InitTool();
        source->CacheParamers();
        // Sources run before the tools that read them.
        job_.AppendTool(source);
        return source;
    }
    // Chooses the source's feature in the tool's list at the input.
    void Bind(Tool& tool, std::uint32_t input, const FeatureSourceTool& source) {
        RunConfluence(job_);
        auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            tool.GetInputParameters().at(input));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->ActiveListItemByKey(source.FeatureGuid()));
        RunConfluence(job_);
    }
    static parameter::Parameter& Output(const Tool& tool, std::uint32_t key) {
        return *ParameterUtility::GetOutputValueParameter(tool.GetOutputParameters().at(key));
    }
    static double Value(const Tool& tool, std::uint32_t key) { return RawValueOf(Output(tool, key)); }
    static std::uint8_t State(const Tool& tool, std::uint32_t key) { return Output(tool, key).GetValid(); }
    static std::int32_t Run(Tool& tool, const std::shared_ptr<scan::ScanPointCloudMesh>& mesh) {
        tool.PreVek();
        const std::int32_t status = mesh ? tool.Vek(MeshesOf(mesh), Tool::MeshGroup())
                                         : tool.Vek(Tool::MeshGroup(), Tool::MeshGroup());
        tool.PostVek();
        return status;
    }
    static std::shared_ptr<scan::ScanPointCloudMesh> SmallMesh() {
        return MakeFlatMesh(4, 4, 1.0, 1.0, 0.0, 0.0, 0.0F);
    }
    // Binds the tool's x anchor to a shared value that failed (NaN, state
    // 1), so its anchoring fails.
    void FailAnchoring(CommonPointCloudTool& tool) {
        auto anchor = MakeSharedValueTool(kCloudXTag, kNaN);
        anchor->OutputValue()->SetValid(1);
        BindXAnchor(tool, anchor);
    }
    // Binds the tool's x anchor to a shared value of `value`: setting the
    // returned tool's value to value + d moves the tool's boxes by d in x.
    std::shared_ptr<TestTool> AnchorX(CommonPointCloudTool& tool, double value) {
        auto anchor = MakeSharedValueTool(kCloudXTag, value);
        BindXAnchor(tool, anchor);
        return anchor;
    }

    CloudToolModulesScope modules_;
    TestJobScope job_;

private:
    void BindXAnchor(CommonPointCloudTool& tool, const std::shared_ptr<TestTool>& anchor) {
        job_.AppendTool(anchor);
        RunConfluence(job_);
        const auto group =
            std::dynamic_pointer_cast<parameter::GroupParameter>(tool.GetReferenceParameters().at(0));
        auto list =
            std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(group->GetParameter(0));
        ASSERT_TRUE(list->ActiveListItemByKey(anchor->OutputValue()->GetRunTimeGuid()));
        RunConfluence(job_);
    }
};

}  // namespace Quorvane::tools::testing
