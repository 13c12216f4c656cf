/*
 * Keeps the first three shared blob points that lie farther than a side length from each of four
 * bound lines, and writes their x, y and cloud height as results. InitTool lays out the inputs,
 * outputs and features, and CacheParamers then resolves them into members, so that Vek works on
 * handles and the cached side length. Vek clears the results, lets the base run, reads the lines
 * and filters the points. An output and the matching feature value share the index point * 3 +
 * axis.
 */
#include "Quorvane/Tools/PointCloud/BlobEdgeFilter.h"

#include "Quorvane/Tools/PointCloud/CloudToolDrawing.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/framework/ToolRuntimeDataShareManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

#include <limits>
#include <optional>

namespace Quorvane::tools {

namespace {

constexpr std::array<const char*, BlobEdgeFilter::kPointCount> kOrdinals{"First", "Second", "Three"};
constexpr std::array<const char*, 3> kAxes{" X", " Y", " Z"};
constexpr std::array<const char*, BlobEdgeFilter::kPointCount> kFeatureNames{"Point First", "Point Second",
                                                                             "Point Three"};

}  // namespace

BlobEdgeFilter::BlobEdgeFilter(const std::string& typeGuid, const std::string& runTimeGuid)
    : FeaturePointCloudTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Blob Edge Filter");
    SetShowNameIdentify("Blob Edge Filter");
}

void BlobEdgeFilter::InitTool() {
    FeaturePointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    for (std::uint32_t line = 0; line < kLineCount; ++line) {
        inputs[line + 1] = ToolReferenceChoice::MakeNamed<parameter::StringListOneActiveValueParameter>(
            "Line3D " + std::to_string(line + 1));
    }
    auto side = ToolReferenceChoice::MakeNamed<parameter::FloatValueParameter>("Side Length");
    side->SetUnitFlag("mm");
    inputs[kSideLengthInput] = side;
    for (std::uint32_t point = 0; point < kPointCount; ++point) {
        for (std::uint32_t axis = 0; axis < kAxes.size(); ++axis) {
            const std::uint32_t key = point * 3 + axis;
            // Keys run point by point: point 1, axis 2 gives key 5, "Second Z". Only key 0 starts
            // active. CacheParamers computes the same keys, so the two formulas must stay equal.
            ResultValues::AddOutput(*this, key, std::string(kOrdinals[point]) + kAxes[axis], key == 0);
        }
        auto feature = FeatureFactory::CreateFeatureFromType(Point3DFeature::kFeatureType);
        feature->SetName(kFeatureNames[point]);
        feature->InitFeature();
        GetOutputFeatures()[point] = feature;
    }
}

void BlobEdgeFilter::CacheParamers() {
    FeaturePointCloudTool::CacheParamers();
    for (std::uint32_t slot = 0; slot < kLineCount; ++slot) {
        // The check keeps a repeated call from adding a second reference for the slot. Slots count
        // from 0 while the line inputs count from 1, hence slot + 1.
        if (!IsFeatureReferenceExisted(slot)) {
            AddFeatureReference(slot, FeatureChoice::List(*this, slot + 1), {{LineFeature::kFeatureType, 1}},
                                [this, slot](Feature* f) { lines_[slot].Bind(f); });
        }
    }
    // The length is a cached copy: a changed parameter counts only after this method has run
    // again, and a missing input leaves the former length in place.
    if (const auto side = ToolReferenceChoice::TypedAs<parameter::FloatValueParameter>(
            ToolReferenceChoice::At(GetInputParameters(), kSideLengthInput))) {
        side_length_ = std::get<1>(side->Value().first);
    }
    for (std::uint32_t point = 0; point < kPointCount; ++point) {
        for (std::uint32_t axis = 0; axis < 3; ++axis) {
            outputs_[point][axis] = ResultValues::OutputValue(*this, point * 3 + axis);
        }
        // Whether a feature is active is settled here, not in Vek; an inactive one yields empty
        // handles, which later writes pass over.
        features_[point] = ResultValues::ActiveFeatureValues(*this, point, 3);
    }
}

std::int32_t BlobEdgeFilter::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    // Clearing comes before anything that can return early, so a failed anchoring, an unreadable
    // line or too few points leave NaN with state 1 instead of the last run's numbers.
    for (std::uint32_t point = 0; point < kPointCount; ++point) {
        for (const auto& output : outputs_[point]) {
            ResultValues::Invalidate(output.get());
        }
        for (const auto& value : features_[point]) {
            ResultValues::Invalidate(value);
        }
    }
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    if (status == kPointCloudStatusAnchoringFailed) {
        return status;
    }
    std::array<XYLine, kLineCount> edges{};
    for (std::uint32_t slot = 0; slot < kLineCount; ++slot) {
        const auto line = lines_[slot].Read();
        // One unreadable line stops the filtering altogether, since a point can't be judged
        // against three edges only. The base's status is still returned.
        if (!line) {
            return status;
        }
        edges[slot] = *line;
    }
    // The heights come from the first input cloud, where there is one.
    const auto clouds = GetVekPointCloudData(top, bottom);
    // A borrowed pointer: the list it came from has to stay alive until the loop is done. It may
    // also be null when the first entry is empty.
    const scan::ScanPointCloudMesh* cloud = clouds.empty() ? nullptr : clouds.front().get();
    std::uint32_t kept = 0;
    for (const auto& blob : ToolRuntimeDataShareManager::Instance().GetPoints()) {
        if (kept == kPointCount) {
            break;
        }
        const double x = blob[0];
        const double y = blob[1];
        bool passes = true;
        for (const XYLine& edge : edges) {
            // The comparison is strict: with side length 2, a point exactly 2 from an edge is
            // dropped, and with 0 a point on the edge is too.
            passes = passes && side_length_ < edge.DistanceTo(x, y);
        }
        if (!passes) {
            continue;
        }
        double z = std::numeric_limits<double>::quiet_NaN();
        // A failed lookup resets z, so nothing the call may have left there is published. Write
        // turns the NaN into state 1 for the height alone; x and y stay valid.
        if (cloud == nullptr || !cloud->GetPoint(x, y, z)) {
            z = std::numeric_limits<double>::quiet_NaN();
        }
        const std::array<double, 3> values{x, y, z};
        for (std::uint32_t axis = 0; axis < 3; ++axis) {
            ResultValues::Write(outputs_[kept][axis].get(), values[axis]);
            // ActiveFeatureValues returns three handles even for an inactive feature, so this
            // guards the case where CacheParamers has not filled the list.
            if (axis < features_[kept].size()) {
                ResultValues::Write(features_[kept][axis], values[axis]);
            }
        }
        ++kept;
    }
    return status;
}

}  // namespace Quorvane::tools
