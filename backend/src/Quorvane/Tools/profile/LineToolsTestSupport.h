#pragma once

// What the tests of the line and feature tools share: a tool that
// publishes points, lines, 3-D circles and an x anchor with values the
// test sets, a job around the tools, and reading outputs, features and
// drawings.

#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ToolTestSupport.h"
#include "Quorvane/Tools/profile/EdgeToolTestSupport.h"
#include "common/primitive/Primitive.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"
#include "common/primitive/Primitives3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::tools::testing {

// Publishes two points, two lines and two 3-D circles, and one output
// with the x share tag that other tools may anchor to.
class LineFeatureSource : public CommonProfileTool {
public:
    enum : std::uint32_t { P1, P2, L1, L2, C1, C2 };

    LineFeatureSource()
        : CommonProfileTool("FF2B4261-4CD2-453F-A197-DD67AD1935AF", utility::UUID::GenerateUUID(), 1) {
        SetName("feature source");
    }
    void InitTool() override {
        CommonProfileTool::InitTool();
        const Feature::FeatureType types[] = {PointFeature::kFeatureType,    PointFeature::kFeatureType,
                                              LineFeature::kFeatureType,     LineFeature::kFeatureType,
                                              Circle3DFeature::kFeatureType, Circle3DFeature::kFeatureType};
        for (std::uint32_t index = 0; index < std::size(types); ++index) {
            auto feature = FeatureFactory::CreateFeatureFromType(types[index]);
            feature->InitFeature();
            feature->SetActive(true);
            GetOutputFeatures()[index] = feature;
        }
        GetOutputParameters()[0] = ParameterUtility::MakeOutputParameter("Anchor");
        Anchor().SetTag(kXTag);
        Anchor().SetValid(0);
    }
    std::int32_t Vek(const ProfileGroup&, const ProfileGroup&) override { return 0; }

    parameter::Parameter& Anchor() const {
        return *ParameterUtility::GetOutputValueParameter(GetOutputParameters().at(0));
    }
    const std::string& Guid(std::uint32_t index) const {
        return GetOutputFeatures().at(index)->GetRunTimeGuid();
    }
    void SetValue(std::uint32_t feature, std::uint32_t value, double number, std::uint8_t valid = 0) {
        auto parameter = GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(value);
        RawValueOf(*parameter) = number;
        parameter->SetValid(valid);
    }
    void SetPoint(std::uint32_t feature, double x, double z) {
        SetValue(feature, 0, x);
        SetValue(feature, 1, z);
    }
    // A line with slope k, or without slope (hasSlope false) standing at X b.
    void SetLine(std::uint32_t feature, double k, double b, bool hasSlope = true) {
        std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
            GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(0))
            ->Value() = hasSlope;
        SetValue(feature, 1, k);
        SetValue(feature, 2, b);
    }
    // Centre x, y, z and radius.
    void SetCircle(std::uint32_t feature, double x, double y, double z, double r) {
        SetValue(feature, 0, x);
        SetValue(feature, 1, y);
        SetValue(feature, 2, z);
        SetValue(feature, 3, r);
    }
};

// The tool modules, a job with the feature source first, and a data
// dimension of X -10 .. 30, Z 0 .. 50.
class LineToolsJob : public EdgeToolJob {
public:
    LineToolsJob() {
        auto& dimension = setting::CoreSettingManager::Instance().GetDataDimension();
        dimension[0] = -10, dimension[1] = 30, dimension[2] = 0, dimension[3] = 50;
        source = std::make_shared<LineFeatureSource>();
        source->InitTool();
        source->CacheParamers();
        source->UpdateParams();
        job.AppendTool(source);
    }

    // Chooses a feature in a tool's feature list, as the desktop program does between two confluences.
    void ChooseFeature(Tool& tool, std::uint32_t input, const std::string& featureGuid) {
        RunConfluence(job);
        const auto list = std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(
            tool.GetInputParameterByIndex(input));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->ActiveListItemByKey(featureGuid)) << featureGuid;
        RunConfluence(job);
    }
    // Anchors the tool's x to the source's output, which fails while that output is not valid.
    void AnchorToSource(Tool& tool) {
        RunConfluence(job);
        const auto group =
            std::dynamic_pointer_cast<parameter::GroupParameter>(tool.GetReferenceParameters().at(0));
        const auto list =
            std::dynamic_pointer_cast<parameter::StringListOneActiveValueParameter>(group->GetParameter(0));
        ASSERT_TRUE(list->ActiveListItemByKey(source->Anchor().GetRunTimeGuid()));
        RunConfluence(job);
    }

    // The anchor the tools follow loses its value.
    void FailAnchor() {
        RawValueOf(source->Anchor()) = std::numeric_limits<double>::quiet_NaN();
        source->Anchor().SetValid(1);
    }

    std::shared_ptr<LineFeatureSource> source;
};

// Value and state of a tool's output.
inline std::pair<double, int> OutputOf(const Tool& tool, std::uint32_t index) {
    auto& value = OutputValue(tool, index);
    return {RawValueOf(value), value.GetValid()};
}

// Value and state of one value of a tool's own feature.
inline std::pair<double, int> FeatureValueOf(const Tool& tool, std::uint32_t feature, std::uint32_t index) {
    auto parameter = tool.GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(index);
    return {RawValueOf(*parameter), parameter->GetValid()};
}

inline bool HasSlopeOf(const Tool& tool, std::uint32_t feature) {
    return std::dynamic_pointer_cast<parameter::BooleanValueParameter>(
               tool.GetOutputFeatures().at(feature)->GetSpecialParmeterByIndex(0))
        ->Value();
}

// Every output of the tool has no value: NaN with state 1.
inline void ExpectNoOutputs(const Tool& tool) {
    for (const auto& output : tool.GetOutputParameters()) {
        const auto [value, valid] = OutputOf(tool, output.first);
        EXPECT_TRUE(std::isnan(value)) << "output " << output.first;
        EXPECT_EQ(valid, 1) << "output " << output.first;
    }
}

// Every value of every active own feature has no value; lines lose their slope.
inline void ExpectNoFeatures(const Tool& tool) {
    for (const auto& [index, feature] : tool.GetOutputFeatures()) {
        const bool line = feature->GetFeatureType() == LineFeature::kFeatureType;
        for (std::uint32_t value = line ? 1 : 0; value < (line ? 3U : 2U); ++value) {
            const auto [number, valid] = FeatureValueOf(tool, index, value);
            EXPECT_TRUE(std::isnan(number)) << "feature " << index << " value " << value;
            EXPECT_EQ(valid, 1) << "feature " << index << " value " << value;
        }
        if (line) {
            EXPECT_FALSE(HasSlopeOf(tool, index)) << "feature " << index;
        }
    }
}

inline void ActivateAllFeatures(Tool& tool) {
    for (const auto& feature : tool.GetOutputFeatures()) {
        feature.second->SetActive(true);
    }
}

inline std::shared_ptr<primitive::PrimitiveBatch> DrawTool(Tool& tool, bool pinned) {
    auto batch = std::make_shared<primitive::PrimitiveBatch>(tool.GetRunTimeGuid());
    tool.BeginPrimitiveBatch();
    EXPECT_TRUE(pinned ? tool.UpdatePinPrimitiveBatch(batch) : tool.UpdatePrimitiveBatch(batch));
    return batch;
}

// No primitive carries a coordinate that is not a number.
inline void ExpectFiniteDrawing(const primitive::PrimitiveBatch& batch) {
    const auto finite = [](const auto& point) { return std::isfinite(point[0]) && std::isfinite(point[1]); };
    for (const auto& item : batch.GetPrimitives()) {
        if (const auto line = std::dynamic_pointer_cast<primitive::LinePrimitive>(item)) {
            EXPECT_TRUE(finite(line->start_point) && finite(line->end_point));
        } else if (const auto dashed = std::dynamic_pointer_cast<primitive::LineDashedPrimitive>(item)) {
            EXPECT_TRUE(finite(dashed->start_point) && finite(dashed->end_point));
        } else if (const auto marker = std::dynamic_pointer_cast<primitive::CircleMakerPrimitive>(item)) {
            EXPECT_TRUE(finite(marker->position));
        } else if (const auto arc = std::dynamic_pointer_cast<primitive::ArcPrimitive>(item)) {
            EXPECT_TRUE(finite(arc->center) && finite(arc->start_end_degree));
        } else if (const auto label = std::dynamic_pointer_cast<primitive::FloatValueTextWithChecked>(item)) {
            EXPECT_TRUE(finite(label->text_center_position));
        }
    }
}

// The batch's primitives of one kind, in order.
template <class Kind>
std::vector<std::shared_ptr<Kind>> PrimitivesOf(const primitive::PrimitiveBatch& batch) {
    std::vector<std::shared_ptr<Kind>> found;
    for (const auto& item : batch.GetPrimitives()) {
        if (auto kind = std::dynamic_pointer_cast<Kind>(item)) {
            found.push_back(kind);
        }
    }
    return found;
}

}  // namespace Quorvane::tools::testing
