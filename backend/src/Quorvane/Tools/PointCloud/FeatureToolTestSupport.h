#pragma once

#include "Quorvane/Tools/PointCloud/PointCloudTestSupport.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "common/primitive/PrimitiveBatch.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// The places of the numbers in written primitives that are not finite. A
// label's own value is left out: it is NaN while its output has no result.
// (Written out as text NaN reads "null", so the values themselves are read.)
inline void NonFiniteNumbers(const Json::Value& value, const std::string& at, std::string& found) {
    if (value.isDouble() && !std::isfinite(value.asDouble())) {
        found += at + "\n";
    } else if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            NonFiniteNumbers(value[i], at + "[" + std::to_string(i) + "]", found);
        }
    } else if (value.isObject()) {
        for (const auto& name : value.getMemberNames()) {
            if (name != "float_value") {
                NonFiniteNumbers(value[name], at + "." + name, found);
            }
        }
    }
}

inline std::string NonFiniteNumbersIn(const Json::Value& written) {
    std::string found;
    NonFiniteNumbers(written, "", found);
    return found;
}

// Every output shown and pinned, both batches drawn: where a number that is
// not finite would be drawn; empty when there is none.
inline std::string NonFiniteDrawn(Tool& tool) {
    for (const auto& [key, output] : tool.GetOutputParameters()) {
        if (const auto value = ParameterUtility::GetOutputValueParameter(output)) {
            value->SetActive(true);
            value->SetPin(true);
        }
    }
    tool.BeginPrimitiveBatch();
    std::string found;
    auto shown = std::make_shared<primitive::PrimitiveBatch>("shown");
    auto pinned = std::make_shared<primitive::PrimitiveBatch>("pinned");
    tool.UpdatePrimitiveBatch(shown);
    tool.UpdatePinPrimitiveBatch(pinned);
    for (const auto& batch : {shown, pinned}) {
        Json::Value written;
        if (!batch->ConvertToJsonValue(written) && !batch->GetPrimitives().empty()) {
            found += batch->GetToolRunTimeGuid() + " not written\n";
        }
        NonFiniteNumbers(written, batch->GetToolRunTimeGuid(), found);
    }
    return found;
}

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
    // Runs the tool on each cloud in turn (null: no cloud), then with its
    // anchoring failed on the first: before the first run and after each,
    // nothing it draws may be other than finite.
    void ExpectFiniteDrawings(CommonPointCloudTool& tool,
                              const std::vector<std::shared_ptr<scan::ScanPointCloudMesh>>& clouds) {
        EXPECT_EQ(NonFiniteDrawn(tool), "") << "before a run";
        for (std::size_t i = 0; i < clouds.size(); ++i) {
            Run(tool, clouds[i]);
            EXPECT_EQ(NonFiniteDrawn(tool), "") << "run " << i;
        }
        FailAnchoring(tool);
        EXPECT_EQ(Run(tool, clouds.front()), kPointCloudStatusAnchoringFailed);
        EXPECT_EQ(NonFiniteDrawn(tool), "") << "failed anchoring";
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
