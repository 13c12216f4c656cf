#include "Quorvane/Tools/surface/SurfaceBlob.h"

#include "Quorvane/Tools/PointCloud/CloudBlob.h"
#include "Quorvane/Tools/PointCloud/PointCloudParameterUtility.h"
#include "Quorvane/Tools/framework/BlockDataFactory.h"
#include "Quorvane/Tools/framework/Feature.h"
#include "Quorvane/Tools/framework/FeatureFactory.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/Tools/framework/ToolRuntimeDataShareManager.h"
#include "Quorvane/Tools/surface/SurfaceToolLoad.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "Quorvane/records/LightPoint.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"
#include "common/runtime/StringUtility.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvane::tools {

using parameter::BooleanValueParameter;
using parameter::DoubleValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using parameter::Int32ValueParameter;
using parameter::Parameter;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;
constexpr std::uint64_t kXCenterTag = 0x1000;
constexpr std::uint64_t kYCenterTag = 0x2000;
constexpr std::uint64_t kStreamTag = 0x10000;
constexpr int kLargestKernel = 99;
constexpr float kEmptyHeight = static_cast<float>(scan::InvalidValue);
constexpr std::array<const char*, 7> kBlobOutputNames{
    "X Center {0}", "Y Center {0}", "Width {0}", "Length {0}", "Area {0}", "Radius {0}", "Height {0}"};
constexpr std::array<const char*, 4> kFilterNames{"Area", "Aspect", "Circularity", "Convexity"};
constexpr std::array<const char*, 7> kBoxNames{"X", "Y", "Z", "Width", "Length", "Height", "Z angle"};
constexpr std::array<const char*, 6> kOrderingNames{"Position - X increasing", "Position - X decreasing",
                                                    "Position - Y increasing", "Position - Y decreasing",
                                                    "Area - Large to small",   "Area - Small to large"};

template <class T>
std::shared_ptr<T> As(const std::shared_ptr<Parameter>& parameter) {
    return std::dynamic_pointer_cast<T>(parameter);
}

template <class T>
std::shared_ptr<T> Named(const std::string& name) {
    return ToolReferenceChoice::MakeNamed<T>(name);
}

double& DoubleOf(DoubleValueParameter& parameter) {
    return std::get<1>(std::get<0>(parameter.Value()));
}
int& IntOf(Int32ValueParameter& parameter) {
    return std::get<0>(parameter.Value());
}

std::shared_ptr<DoubleValueParameter> MakeDouble(const std::string& name, double value,
                                                 const std::string& unit) {
    auto parameter = Named<DoubleValueParameter>(name);
    DoubleOf(*parameter) = value;
    parameter->SetUnitFlag(unit);
    parameter->SetActive(true);
    return parameter;
}

std::shared_ptr<Int32ValueParameter> MakeInt(const std::string& name, int value, const std::string& unit) {
    auto parameter = Named<Int32ValueParameter>(name);
    IntOf(*parameter) = value;
    parameter->SetUnitFlag(unit);
    parameter->SetActive(true);
    return parameter;
}

void SetRange(Int32ValueParameter& parameter, int low, int high) {
    std::get<1>(parameter.Value()) = {true, low, high, false};
}

void SetRange(DoubleValueParameter& parameter, double low, double high) {
    std::get<1>(parameter.Value()) = {true, low, high, false};
}

std::shared_ptr<GroupParameter> MakeCheckGroup(const std::string& name, bool checked) {
    auto group = Named<GroupParameter>(name);
    group->SetCheckable(true);
    group->SetChecked(checked);
    group->SetCollapsed(false);
    return group;
}

setting::PointCloudMeasureAreaSetting ScanRange() {
    auto& settings = setting::CoreSettingManager::Instance();
    const auto lock = settings.Lock();
    return settings.PointCloudMeasureArea;
}

SurfaceBlob::Box ExclusionBoxOf(const setting::PointCloudMeasureAreaSetting& area) {
    return {0.75 * area[0] + 0.25 * area[1], 0.75 * area[2] + 0.25 * area[3], area[4],
            (area[1] - area[0]) / 2.0,       (area[3] - area[2]) / 2.0,       area[5] - area[4]};
}

bool Checked(const std::shared_ptr<Parameter>& parameter) {
    const auto group = As<GroupParameter>(parameter);
    return group && group->IsCheckable() && group->IsChecked();
}

std::shared_ptr<Parameter> Child(const std::shared_ptr<Parameter>& parameter, std::uint32_t index) {
    const auto group = As<GroupParameter>(parameter);
    return group ? group->GetParameter(index) : nullptr;
}

bool ReadDouble(const std::shared_ptr<Parameter>& parameter, double& out) {
    if (const auto value = As<DoubleValueParameter>(parameter)) {
        out = DoubleOf(*value);
        return true;
    }
    return false;
}

bool ReadInt(const std::shared_ptr<Parameter>& parameter, std::int32_t& out) {
    if (const auto value = As<Int32ValueParameter>(parameter)) {
        out = value->GetInt32Value();
        return true;
    }
    return false;
}

// (found, key) of a list's active item; an empty list reads -1.
std::pair<bool, std::int32_t> ActiveKey(const std::shared_ptr<Parameter>& parameter) {
    const auto list = As<Int32ListOneActiveValueParameter>(parameter);
    if (!list) {
        return {false, -1};
    }
    return {true, list->GetActiveItemKey().second};
}

// The seven values of a region record from a box group.
bool ReadBox(const std::shared_ptr<Parameter>& group, std::array<double, 7>& box) {
    std::array<double, 7> read{};
    for (std::uint32_t i = 0; i < read.size(); ++i) {
        if (!ReadDouble(Child(group, i), read[i])) {
            return false;
        }
    }
    box = read;
    return true;
}

std::shared_ptr<GroupParameter> MakeBoxGroup(const std::string& name, const std::array<double, 7>& box) {
    auto group = Named<GroupParameter>(name);
    group->SetCollapsed(false);
    for (std::uint32_t i = 0; i < box.size(); ++i) {
        group->AddParameter(MakeDouble(kBoxNames[i], box[i], i == 6 ? "°" : "mm"), i);
    }
    return group;
}

template <class Record>
std::array<double, 7> BoxOf(const Record& r) {
    return {r.x, r.y, r.z, r.width, r.length, r.height, r.angle};
}

std::array<double, 7> BoxOf(const scan::RegionInform::Rectangle& r) {
    return {r.x_, r.y_, r.z_, r.size_x_, r.size_y_, r.size_z_, r.angle_};
}

template <class Record>
void SetBox(Record& r, const std::array<double, 7>& b) {
    r.x = b[0], r.y = b[1], r.z = b[2], r.width = b[3], r.length = b[4], r.height = b[5], r.angle = b[6];
}

void SetBox(scan::RegionInform::Rectangle& r, const std::array<double, 7>& b) {
    r = {b[0], b[1], b[2], b[3], b[4], b[5], b[6]};
}

std::string RegionName(bool measure, const char* shape) {
    return std::string(measure ? "Measure " : "Reference ") + shape + " Region";
}

// Whether a stored region group is one the tool can read; an unticked
// region's children are not read.
bool RegionGroupIsSound(const std::shared_ptr<Parameter>& group, std::string& why) {
    if (!As<GroupParameter>(group)) {
        why = "a region input is no group";
        return false;
    }
    const auto typeList = Child(group, 0);
    if (!typeList || !Checked(group)) {
        return true;  // no type chosen yet, or not in use
    }
    const auto [isList, type] = ActiveKey(typeList);
    if (!isList || type < 0 || type > 3) {
        why = "a region type outside 0-3";
        return false;
    }
    std::array<double, 7> box{};
    double value = 0.0;
    switch (type) {
        case 0:
            if (!ReadBox(Child(group, 1), box) || !ReadDouble(Child(group, 2), value) ||
                !ReadDouble(Child(group, 3), value) || !ReadDouble(Child(group, 4), value)) {
                why = "a circle region without its values";
                return false;
            }
            return true;
        case 1:
            for (std::uint32_t i = 2; i <= 5; ++i) {
                if (!ReadDouble(Child(group, i), value)) {
                    why = "an ellipse region without its values";
                    return false;
                }
            }
            if (!ReadBox(Child(group, 1), box)) {
                why = "an ellipse region without its box";
                return false;
            }
            return true;
        case 2: {
            std::int32_t count = 0;
            if (!ReadInt(Child(group, 1), count) || count < 3 || count > SurfaceBlob::kMaxVertices) {
                why = "a polygon vertex count outside 3-128";
                return false;
            }
            const auto points = Child(group, 2);
            if (!ActiveKey(Child(points, 0)).first || !ReadDouble(Child(points, 1), value) ||
                !ReadDouble(Child(points, 2), value)) {
                why = "a polygon region without its vertex list";
                return false;
            }
            return true;
        }
        default:
            if (!ReadBox(Child(group, 1), box)) {
                why = "a rectangle region without its box";
                return false;
            }
            return true;
    }
}

// Whether a stored tree holds every input the tool reads, of its kind.
bool TreeIsSound(const Tool::ParameterMap& inputs, std::string& why) {
    const auto at = [&inputs](std::uint32_t index) { return ToolReferenceChoice::At(inputs, index); };
    for (std::uint32_t index : {1u, 4u, 12u, 13u, 14u, 15u, 18u}) {
        if (!As<GroupParameter>(at(index))) {
            why = "input " + std::to_string(index) + " is missing or no group";
            return false;
        }
    }
    if (!RegionGroupIsSound(at(2), why) || !RegionGroupIsSound(at(3), why)) {
        return false;
    }
    const bool intensity = Checked(at(1));
    for (std::uint32_t index : {5u, 6u}) {
        const bool fits = intensity ? static_cast<bool>(As<Int32ValueParameter>(at(index)))
                                    : static_cast<bool>(As<DoubleValueParameter>(at(index)));
        // The other mode's kind is rebuilt by the next refresh.
        if (!fits && !As<Int32ValueParameter>(at(index)) && !As<DoubleValueParameter>(at(index))) {
            why = "input " + std::to_string(index) + " is missing";
            return false;
        }
    }
    for (std::uint32_t index : {7u, 16u}) {
        if (!ActiveKey(at(index)).first) {
            why = "input " + std::to_string(index) + " is no list";
            return false;
        }
    }
    std::int32_t value = 0;
    for (std::uint32_t index : {8u, 9u, 10u, 11u}) {
        if (!ReadInt(at(index), value)) {
            why = "kernel input " + std::to_string(index) + " is missing";
            return false;
        }
    }
    if (!ReadInt(at(17), value) || value < 1 || value > SurfaceBlob::kMaxBlobOutputs) {
        why = "a blob count outside 1-200";
        return false;
    }
    for (std::uint32_t index = 12; index <= 15; ++index) {
        const auto group = at(index);
        double bound = 0.0;
        if (Checked(group) && (Child(group, 0) || Child(group, 1)) &&
            (!ReadDouble(Child(group, 0), bound) || !ReadDouble(Child(group, 1), bound))) {
            why = "a filter without its bounds";
            return false;
        }
    }
    std::array<double, 7> box{};
    for (std::uint32_t i = 0; i < 6; ++i) {
        if (!ReadDouble(Child(at(18), i), box[i])) {
            why = "the exclusion box without its values";
            return false;
        }
    }
    return true;
}

}  // namespace

SurfaceBlob::SurfaceBlob(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType), cloud_blob_(std::make_unique<CloudBlob>()) {
    SetName("Surface Blob tool");
    SetShowNameIdentify("Surface Blob tool");
    const setting::PointCloudMeasureAreaSetting area = ScanRange();
    const double qx = 0.75 * area[0] + 0.25 * area[1], qy = 0.75 * area[2] + 0.25 * area[3];
    const double qz = 0.75 * area[4] + 0.25 * area[5];
    const double mx = (area[0] + area[1]) / 2.0, my = (area[2] + area[3]) / 2.0;
    const double hw = (area[1] - area[0]) / 2.0, hl = (area[3] - area[2]) / 2.0,
                 hh = (area[5] - area[4]) / 2.0;
    for (RegionSide* side : {&measure_, &reference_}) {
        side->rectangle = {qx, qy, qz, hw, hl, hh, 0.0};
        SetBox(side->circle, {qx, qy, qz, hw, hl, hh, 0.0});
        side->circle.innerRadius = 0.0;
        side->circle.sectorStartAngle = 0.0;
        side->circle.sectorAngleRange = 360.0;
        side->circle.outerRadius = std::min(hw, hl) / 2.0;
        SetBox(side->ellipse, {qx, qy, qz, hw, hl, hh, 0.0});
        side->ellipse.innerAxisX = side->ellipse.innerAxisY = 3.0;
        side->ellipse.sectorStartAngle = 0.0;
        side->ellipse.sectorAngleRange = 360.0;
        side->ellipse.outerAxisX = hw;
        side->ellipse.outerAxisY = hl;
        const std::array<RegionPoint, 4> square{{{qx, qy}, {mx, qy}, {mx, my}, {qx, my}}};
        for (std::size_t i = 0; i < side->vertices.size(); ++i) {
            side->vertices[i] = square[i % square.size()];
        }
    }
    exclusion_box_ = ExclusionBoxOf(area);
    blob_points_.resize(kMaxBlobOutputs);
}

SurfaceBlob::~SurfaceBlob() = default;

bool SurfaceBlob::ConvertFromJsonValue(const Json::Value& value) {
    return ConvertSoundFromJsonValue(*this, value, "surface blob tool", TreeIsSound);
}

void SurfaceBlob::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    const auto add = [&inputs](const std::shared_ptr<Parameter>& parameter) {
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    add(MakeCheckGroup("Use Intensity", false));
    add(MakeCheckGroup("Use Measure Region", false));
    add(MakeCheckGroup("Use Reference Region", false));
    add(MakeCheckGroup("Include Null Points", false));
    add(MakeDouble("Null Fill Value", 0.0, "mm"));
    add(MakeDouble("Height Threshold", 0.5, "mm"));
    auto direction = Named<Int32ListOneActiveValueParameter>("Threshold Direction");
    direction->AddListValue(1, "Above", "Above");
    direction->AddListValue(0, "Below", "Below");
    direction->ActiveListItemByKey(1);
    add(direction);
    for (const char* name : {"Open Kernel X", "Open Kernel Y", "Close Kernel X", "Close Kernel Y"}) {
        // 0 switches the step off; a kernel wider than this is no use on a blob.
        auto kernel = MakeInt(name, 3, "pts");
        SetRange(*kernel, 0, kLargestKernel);
        add(kernel);
    }
    add(MakeCheckGroup("Use Area Filter", true));
    add(MakeCheckGroup("Use Aspect Filter", false));
    add(MakeCheckGroup("Use Circularity Filter", false));
    add(MakeCheckGroup("Use Convexity Filter", false));
    auto ordering = Named<Int32ListOneActiveValueParameter>("Ordering");
    for (std::int32_t key = 0; key < static_cast<std::int32_t>(kOrderingNames.size()); ++key) {
        ordering->AddListValue(key, kOrderingNames[key], kOrderingNames[key]);
    }
    ordering->ActiveListItemByKey(4);
    add(ordering);
    auto count = MakeInt("Number of Blob Outputs", 1, "");
    SetRange(*count, 1, kMaxBlobOutputs);
    add(count);
    // The exclusion box starts on the scan range as it stands now.
    exclusion_box_ = ExclusionBoxOf(ScanRange());
    const Box& e = exclusion_box_;
    add(PointCloudParameterUtility::CreateAreaParameter(true, false, true, e[0], e[1], e[2], e[3], e[4], e[5])
            ->group);

    auto& outputs = GetOutputParameters();
    outputs[0] = ParameterUtility::MakeOutputParameter("Count");
    const auto countValue = ParameterUtility::GetOutputValueParameter(outputs[0]);
    countValue->SetActive(true);
    countValue->SetValid(0);
    const auto decision =
        As<GroupParameter>(Child(outputs[0], ParameterUtility::GetDecisionParameterIndex()));
    for (std::uint32_t bound : {0u, 1u}) {
        if (const auto limit = Child(decision, bound)) {
            limit->SetUnitFlag(" ");
        }
    }
    blob_count_ = 1;
    CacheOutputs();
    CacheFeaturesAndBlocks();
}

void SurfaceBlob::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    auto& inputs = GetInputParameters();
    if (settings_.use_intensity != built_intensity_mode_) {
        if (settings_.use_intensity) {
            auto fill = MakeInt("Null Fill Value", settings_.null_fill_intensity, "");
            SetRange(*fill, 0, 255);
            auto threshold = MakeInt("Intensity Threshold", settings_.intensity_threshold, "");
            SetRange(*threshold, 0, 255);
            inputs[NullFillInput] = fill;
            inputs[ThresholdInput] = threshold;
        } else {
            inputs[NullFillInput] = MakeDouble("Null Fill Value", settings_.null_fill_height, "mm");
            inputs[ThresholdInput] = MakeDouble("Height Threshold", settings_.height_threshold, "mm");
        }
        built_intensity_mode_ = settings_.use_intensity;
    }
    UpdateRegionGroup(UseMeasureRegionInput, measure_, true);
    UpdateRegionGroup(UseReferenceRegionInput, reference_, false);
    for (std::uint32_t f = 0; f < 4; ++f) {
        const auto group = As<GroupParameter>(ToolReferenceChoice::At(inputs, AreaFilterInput + f));
        if (!group) {
            continue;
        }
        if (!group->IsChecked()) {
            group->ClearAllParameters();
            continue;
        }
        group->SetCollapsed(false);
        const bool area = f == 0;
        const std::array<std::pair<const char*, double>, 2> bounds{
            {{"Max ", settings_.max_bounds[f]}, {"Min ", settings_.min_bounds[f]}}};
        for (std::uint32_t b = 0; b < 2; ++b) {
            if (group->IsParameterIndexExisted(b)) {
                continue;
            }
            auto bound = MakeDouble(std::string(bounds[b].first) + kFilterNames[f], bounds[b].second,
                                    area ? "mm²" : "");
            SetRange(*bound, 0.0, area ? 1e9 : 1.0);
            group->AddParameter(bound, b);
        }
    }
    if (const auto region = As<GroupParameter>(ToolReferenceChoice::At(inputs, ExclusionInput))) {
        surface_parameters::ShowWhileChecked(*region);
    }
}

void SurfaceBlob::UpdateRegionGroup(std::uint32_t input, RegionSide& side, bool measure) {
    const auto group = As<GroupParameter>(ToolReferenceChoice::At(GetInputParameters(), input));
    if (!group) {
        return;
    }
    if (!group->IsChecked()) {
        group->ClearAllParameters();
        return;
    }
    group->SetCollapsed(false);
    if (!group->IsParameterIndexExisted(0)) {
        auto list = Named<Int32ListOneActiveValueParameter>(measure ? "Measure Region Type"
                                                                    : "Reference Region Type");
        list->AddListValue(3, "Rectangle", measure ? " Rectangle" : "Rectangle");
        list->ActiveListItemByKey(side.type);
        group->AddParameter(list, 0);
        BuildRegionChildren(*group, side, measure);
        side.built_type = side.type;
        return;
    }
    if (side.type != side.built_type) {
        std::vector<std::uint32_t> above;
        for (const auto& [index, child] : group->GetParameters()) {
            if (index > 0) {
                above.push_back(index);
            }
        }
        for (auto it = above.rbegin(); it != above.rend(); ++it) {
            group->RemoveParameter(*it);
        }
        BuildRegionChildren(*group, side, measure);
        side.built_type = side.type;
        return;
    }
    if (side.type != 2) {
        return;
    }
    const auto points = As<GroupParameter>(group->GetParameter(2));
    const auto list = points ? As<Int32ListOneActiveValueParameter>(points->GetParameter(0)) : nullptr;
    if (!list) {
        return;
    }
    if (side.vertex_count != side.built_vertex_count) {
        list->RemoveAllItems();
        for (std::int32_t key = 1; key <= side.vertex_count; ++key) {
            const std::string text = utility::Convert::ConvertIntToString(static_cast<std::uint32_t>(key));
            list->AddListValue(key, text, text);
        }
        side.selected_vertex = std::clamp(side.selected_vertex, 1, side.vertex_count);
        list->ActiveListItemByKey(side.selected_vertex);
        side.built_vertex_count = side.vertex_count;
    }
    if (side.selected_vertex != side.shown_vertex) {
        side.shown_vertex = side.selected_vertex;
        const RegionPoint& vertex = side.vertices[static_cast<std::size_t>(side.shown_vertex - 1)];
        if (const auto x = As<DoubleValueParameter>(points->GetParameter(1))) {
            DoubleOf(*x) = vertex.first;
        }
        if (const auto y = As<DoubleValueParameter>(points->GetParameter(2))) {
            DoubleOf(*y) = vertex.second;
        }
    }
}

void SurfaceBlob::BuildRegionChildren(GroupParameter& group, RegionSide& side, bool measure) {
    const std::uint32_t dragger = measure ? kMeasureDragger : kReferenceDragger;
    switch (side.type) {
        case 0:
            group.AddParameter(MakeBoxGroup(RegionName(measure, "Circle"), BoxOf(side.circle)), 1);
            // Shown as a diameter, kept as a radius.
            // Stored jobs keep the inner radius under this name.
            group.AddParameter(MakeDouble("Inner Diameter", side.circle.innerRadius, "mm"), 2);
            group.AddParameter(MakeDouble("Sector Start Angle", side.circle.sectorStartAngle, "°"), 3);
            group.AddParameter(MakeDouble("Sector Angle Range", side.circle.sectorAngleRange, "°"), 4);
            break;
        case 1:
            group.AddParameter(MakeBoxGroup(RegionName(measure, "Ellipse"), BoxOf(side.ellipse)), 1);
            group.AddParameter(MakeDouble("Inner Major Axis", side.ellipse.innerAxisX, "mm"), 2);
            group.AddParameter(MakeDouble("Inner Minor Axis", side.ellipse.innerAxisY, "mm"), 3);
            group.AddParameter(MakeDouble("Sector Start Angle", side.ellipse.sectorStartAngle, "°"), 4);
            group.AddParameter(MakeDouble("Sector Angle Range", side.ellipse.sectorAngleRange, "°"), 5);
            break;
        case 2: {
            auto count = MakeInt("Vertex Count", side.vertex_count, "");
            SetRange(*count, 3, kMaxVertices);
            group.AddParameter(count, 1);
            auto points = Named<GroupParameter>(RegionName(measure, "Polygon"));
            auto list = Named<Int32ListOneActiveValueParameter>("Point");
            for (std::int32_t key = 1; key <= side.vertex_count; ++key) {
                const std::string text =
                    utility::Convert::ConvertIntToString(static_cast<std::uint32_t>(key));
                list->AddListValue(key, text, text);
            }
            side.selected_vertex = side.shown_vertex = 1;
            list->ActiveListItemByKey(1);
            points->AddParameter(list, 0);
            points->AddParameter(MakeDouble("X", side.vertices[0].first, "mm"), 1);
            points->AddParameter(MakeDouble("Y", side.vertices[0].second, "mm"), 2);
            group.AddParameter(points, 2);
            side.built_vertex_count = side.vertex_count;
            break;
        }
        default: {
            auto box = MakeBoxGroup(RegionName(measure, "Rectangle"), BoxOf(side.rectangle));
            group.AddParameter(box, 1);
            AddOrUpdateCubeDraggerPrimitive(dragger, "", box->GetParameter(0), box->GetParameter(1),
                                            box->GetParameter(2), box->GetParameter(3), box->GetParameter(4),
                                            box->GetParameter(5), box->GetParameter(6));
            if (IsCubeDraggerExisted(dragger)) {
                EnableCubeDragger(dragger, true);
                if (!measure) {
                    SetCubeDraggerColor(dragger, 0.0, 0.0, 1.0);
                }
            }
            break;
        }
    }
}

void SurfaceBlob::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    const auto at = [&inputs](std::uint32_t index) { return ToolReferenceChoice::At(inputs, index); };
    // One offered parameter for the tool's life: a new one at every edit
    // would leave the old one registered and the later tools' choice on it.
    if (!shared_parameter_) {
        auto shared = Named<BooleanValueParameter>("Process Point Cloud ");
        shared->Value() = true;
        shared->SetTag(kStreamTag);
        shared->SetActive(true);  // only active items are offered
        shared_parameter_ = shared;
    }

    Settings& s = settings_;
    s.use_intensity = Checked(at(UseIntensityInput));
    s.use_measure = Checked(at(UseMeasureRegionInput));
    s.use_reference = Checked(at(UseReferenceRegionInput));
    s.include_null = Checked(at(IncludeNullInput));
    if (s.use_measure) {
        CacheRegion(UseMeasureRegionInput, measure_, true);
    }
    if (s.use_reference) {
        CacheRegion(UseReferenceRegionInput, reference_, false);
    }
    if (s.use_intensity == built_intensity_mode_) {
        if (s.use_intensity) {
            ReadInt(at(NullFillInput), s.null_fill_intensity);
            ReadInt(at(ThresholdInput), s.intensity_threshold);
        } else {
            ReadDouble(at(NullFillInput), s.null_fill_height);
            ReadDouble(at(ThresholdInput), s.height_threshold);
        }
    }
    if (const auto [found, key] = ActiveKey(at(DirectionInput)); found) {
        s.threshold_above = key != 0;
    }
    for (std::uint32_t k = 0; k < 4; ++k) {
        ReadInt(at(OpenKernelXInput + k), s.kernels[k]);
        // A stored kernel past the parameter's range would only make the
        // morphology allocate without bound.
        s.kernels[k] = std::clamp(s.kernels[k], 0, kLargestKernel);
    }
    for (std::uint32_t f = 0; f < 4; ++f) {
        const auto group = at(AreaFilterInput + f);
        s.filters[f] = Checked(group);
        if (s.filters[f] && Child(group, 0)) {
            ReadDouble(Child(group, 0), s.max_bounds[f]);
            ReadDouble(Child(group, 1), s.min_bounds[f]);
        }
    }
    if (const auto [found, key] = ActiveKey(at(OrderingInput)); found) {
        s.ordering = key;
    }
    std::int32_t count = blob_count_;
    if (ReadInt(at(BlobCountInput), count)) {
        // Held to the tables the tool keeps.
        blob_count_ = std::clamp(count, 1, kMaxBlobOutputs);
    }
    const auto region = As<GroupParameter>(at(ExclusionInput));
    exclusion_enabled_ = region && region->IsCheckable() && region->IsChecked();
    if (exclusion_enabled_) {
        AddOrUpdateCubeDraggerPrimitive(kExclusionDragger, region->GetShowName(), region->GetParameter(0),
                                        region->GetParameter(1), region->GetParameter(2),
                                        region->GetParameter(3), region->GetParameter(4),
                                        region->GetParameter(5), nullptr);
        if (IsCubeDraggerExisted(kExclusionDragger)) {
            exclusion_box_ = GetCubeDraggerValidRectWithoutAngle(kExclusionDragger);
        }
    }
    if (IsCubeDraggerExisted(kExclusionDragger)) {
        EnableCubeDragger(kExclusionDragger, exclusion_enabled_);
    }
    CopyIntoBlob();
    CacheOutputs();
    CacheFeaturesAndBlocks();
}

void SurfaceBlob::CacheRegion(std::uint32_t input, RegionSide& side, bool measure) {
    const auto group = ToolReferenceChoice::At(GetInputParameters(), input);
    const auto typeList = Child(group, 0);
    if (!typeList) {
        return;
    }
    const auto [found, type] = ActiveKey(typeList);
    if (!found || type < 0 || type > 3) {
        return;
    }
    side.type = type;
    if (side.type != side.built_type) {
        return;
    }
    std::array<double, 7> box{};
    switch (side.type) {
        case 0:
            if (ReadBox(Child(group, 1), box)) {
                SetBox(side.circle, box);
            }
            ReadDouble(Child(group, 2), side.circle.innerRadius);
            ReadDouble(Child(group, 3), side.circle.sectorStartAngle);
            ReadDouble(Child(group, 4), side.circle.sectorAngleRange);
            break;
        case 1:
            if (ReadBox(Child(group, 1), box)) {
                SetBox(side.ellipse, box);
            }
            ReadDouble(Child(group, 2), side.ellipse.innerAxisX);
            ReadDouble(Child(group, 3), side.ellipse.innerAxisY);
            ReadDouble(Child(group, 4), side.ellipse.sectorStartAngle);
            ReadDouble(Child(group, 5), side.ellipse.sectorAngleRange);
            break;
        case 2: {
            if (std::int32_t count = 0; ReadInt(Child(group, 1), count)) {
                side.vertex_count = std::clamp(count, 3, kMaxVertices);
            }
            const auto points = Child(group, 2);
            if (const auto [isList, key] = ActiveKey(Child(points, 0));
                isList && key >= 1 && key <= kMaxVertices) {
                side.selected_vertex = key;
            }
            if (side.selected_vertex == side.shown_vertex) {
                RegionPoint& vertex = side.vertices[static_cast<std::size_t>(side.selected_vertex - 1)];
                ReadDouble(Child(points, 1), vertex.first);
                ReadDouble(Child(points, 2), vertex.second);
            }
            break;
        }
        default: {
            const std::uint32_t dragger = measure ? kMeasureDragger : kReferenceDragger;
            const auto boxGroup = As<GroupParameter>(Child(group, 1));
            if (!boxGroup) {
                break;
            }
            AddOrUpdateCubeDraggerPrimitive(dragger, "", boxGroup->GetParameter(0), boxGroup->GetParameter(1),
                                            boxGroup->GetParameter(2), boxGroup->GetParameter(3),
                                            boxGroup->GetParameter(4), boxGroup->GetParameter(5),
                                            boxGroup->GetParameter(6));
            if (IsCubeDraggerExisted(dragger)) {
                const auto& area = GetCubeDraggerValidRect(dragger);
                SetBox(side.rectangle, {area[0], area[1], area[2], area[3], area[4], area[5], area[6]});
            }
            break;
        }
    }
}

void SurfaceBlob::CopyIntoBlob() {
    CloudBlob& b = *cloud_blob_;
    const Settings& s = settings_;
    b.useIntensity = s.use_intensity;
    b.useMeasureRegion = s.use_measure;
    b.useReferenceRegion = s.use_reference;
    b.includeNullPoints = s.include_null;
    b.nullFillValue = s.null_fill_height;
    b.heightThreshold = s.height_threshold;
    b.nullFillIntensity = s.null_fill_intensity;
    b.intensityThreshold = s.intensity_threshold;
    b.thresholdAbove = s.threshold_above;
    b.openKernelX = s.kernels[0];
    b.openKernelY = s.kernels[1];
    b.closeKernelX = s.kernels[2];
    b.closeKernelY = s.kernels[3];
    b.useAreaFilter = s.filters[0];
    b.useAspectFilter = s.filters[1];
    b.useCircularityFilter = s.filters[2];
    b.useConvexityFilter = s.filters[3];
    b.maxArea = s.max_bounds[0], b.minArea = s.min_bounds[0];
    b.maxAspect = s.max_bounds[1], b.minAspect = s.min_bounds[1];
    b.maxCircularity = s.max_bounds[2], b.minCircularity = s.min_bounds[2];
    b.maxConvexity = s.max_bounds[3], b.minConvexity = s.min_bounds[3];
    b.ordering = s.ordering;
    b.measureRegionType = static_cast<CloudBlob::MeasureRegionType>(measure_.type);
    b.referenceRegionType = static_cast<CloudBlob::ReferenceRegionType>(reference_.type);
    b.measureRectangle = measure_.rectangle;
    b.referenceRectangle = reference_.rectangle;
    b.measureCircle = measure_.circle;
    b.referenceCircle = reference_.circle;
    b.measureEllipse = measure_.ellipse;
    b.referenceEllipse = reference_.ellipse;
    // The algorithm's circles are round and its ellipses complete.
    for (CircleRegion* circle : {&b.measureCircle, &b.referenceCircle}) {
        const double side = std::min(circle->width, circle->length);
        circle->width = circle->length = side;
        circle->outerRadius = side / 2.0;
    }
    for (EllipseRegion* ellipse : {&b.measureEllipse, &b.referenceEllipse}) {
        ellipse->outerAxisX = ellipse->width;
        ellipse->outerAxisY = ellipse->length;
    }
    b.measurePolygon.assign(measure_.vertices.begin(), measure_.vertices.begin() + measure_.vertex_count);
    b.referencePolygon.assign(reference_.vertices.begin(),
                              reference_.vertices.begin() + reference_.vertex_count);
}

void SurfaceBlob::CacheOutputs() {
    auto& outputs = GetOutputParameters();
    const std::uint32_t present =
        outputs.empty() ? 0 : static_cast<std::uint32_t>((outputs.size() - 1) / kOutputsPerBlob);
    for (std::uint32_t n = present + 1; n <= static_cast<std::uint32_t>(blob_count_); ++n) {
        const std::string number = utility::Convert::ConvertIntToString(n);
        for (std::uint32_t k = 0; k < kOutputsPerBlob; ++k) {
            auto output = ParameterUtility::MakeOutputParameter(kBlobOutputNames[k]);
            const auto value = ParameterUtility::GetOutputValueParameter(output);
            value->SetNameIdentifyParameter(0, number);
            value->SetActive(false);
            value->SetValid(0);
            value->SetTag(k == 0 ? kXCenterTag : (k == 1 ? kYCenterTag : 0));
            if (k == 4) {
                const auto decision = Child(output, ParameterUtility::GetDecisionParameterIndex());
                for (std::uint32_t bound : {0u, 1u}) {
                    if (const auto limit = Child(decision, bound)) {
                        limit->SetUnitFlag("mm²");
                    }
                }
            }
            outputs[kOutputsPerBlob * n - 6 + k] = output;
        }
    }
    while (outputs.size() > 1 + kOutputsPerBlob * static_cast<std::size_t>(blob_count_)) {
        outputs.erase(std::prev(outputs.end()));
    }
    outputs_.assign(1 + kOutputsPerBlob * static_cast<std::size_t>(blob_count_), nullptr);
    output_guids_.assign(outputs_.size(), std::string());
    output_active_.assign(outputs_.size(), false);
    for (const auto& [key, output] : outputs) {
        if (key >= outputs_.size()) {
            continue;
        }
        if (auto value = As<DoubleValueParameter>(ParameterUtility::GetOutputValueParameter(output))) {
            output_guids_[key] = value->GetRunTimeGuid();
            output_active_[key] = value->IsActive();
            outputs_[key] = std::move(value);
        }
    }
}

void SurfaceBlob::CacheFeaturesAndBlocks() {
    const auto n = static_cast<std::uint32_t>(blob_count_);
    auto& features = GetOutputFeatures();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (features.count(i) == 0 || !features[i]) {
            auto feature = FeatureFactory::CreateFeatureFromType(Point3DFeature::kFeatureType);
            feature->SetName("Center Point {0}");
            feature->SetNameParameter(0, utility::Convert::ConvertIntToString(i + 1));
            feature->InitFeature();
            features[i] = feature;
        }
    }
    while (!features.empty() && std::prev(features.end())->first >= n) {
        features.erase(std::prev(features.end()));
    }
    features_.assign(n, FeatureCache{});
    for (const auto& [index, feature] : features) {
        if (index >= n || !feature) {
            continue;
        }
        FeatureCache& cache = features_[index];
        cache.guid = feature->GetRunTimeGuid();
        cache.active = feature->IsActive();
        if (const auto* point = dynamic_cast<const Point3DFeature*>(feature.get())) {
            cache.xyz = {point->GetPointXValue(), point->GetPointYValue(), point->GetPointZValue()};
        }
    }
    auto& blocks = GetOutputBlockDatas();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (blocks.count(i) == 0 || !blocks[i]) {
            auto block = BlockDataFactory::CreateBlockDataFromType(PointSetBlockData3D::kBlockDataType);
            block->SetName("Blob {0}");
            block->SetNameParameter(0, utility::Convert::ConvertIntToString(i + 1));
            blocks[i] = block;
        }
    }
    while (!blocks.empty() && std::prev(blocks.end())->first >= n) {
        blocks.erase(std::prev(blocks.end()));
    }
    block_active_.assign(n, false);
    for (const auto& [index, block] : blocks) {
        if (index >= n || !block) {
            continue;
        }
        block_active_[index] = block->IsActive();
        if (auto* points = dynamic_cast<PointSetBlockData3D*>(block.get())) {
            points->SetPoints(block->IsActive() ? &blob_points_[index] : nullptr);
        }
    }
}

void SurfaceBlob::UpdateToolsConfluence() {
    offer_.Share(*this, shared_parameter_, true);
}

void SurfaceBlob::PreToolDestory() {
    StreamCloudOffer::Unshare(shared_parameter_);
    CommonPointCloudTool::PreToolDestory();
}

void SurfaceBlob::PostConfluenceProcess() {
    CommonPointCloudTool::PostConfluenceProcess();
    if (exclusion_enabled_ && IsCubeDraggerExisted(kExclusionDragger)) {
        exclusion_box_ = GetCubeDraggerValidRectWithoutAngle(kExclusionDragger);
    }
}

void SurfaceBlob::SetOutput(std::size_t index, double value, bool valid) {
    if (index >= outputs_.size() || !outputs_[index]) {
        return;
    }
    DoubleOf(*outputs_[index]) = valid ? value : kNaN;
    outputs_[index]->SetValid(valid ? 0 : 1);
}

void SurfaceBlob::InvalidateAll() {
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        SetOutput(i, kNaN, false);
    }
    for (auto& feature : features_) {
        for (const auto& handle : feature.xyz) {
            if (auto* record = handle.Get()) {
                std::get<1>(*record) = kNaN;
                *std::get<0>(*record) = 1;
            }
        }
    }
    for (auto& points : blob_points_) {
        points.clear();
    }
}

std::int32_t SurfaceBlob::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto clouds = GetVekPointCloudData(top, bottom);
    if (clouds.empty() || !clouds.front()) {
        // Never an earlier frame's values.
        InvalidateAll();
        offer_.Withdraw();
        return kPointCloudStatusNoInput;
    }
    const scan::ScanPointCloudMesh& cloud = *clouds.front();
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    if (status == kPointCloudStatusAnchoringFailed) {
        InvalidateAll();
        offer_.Withdraw();
        return status;
    }
    CloudBlob& blob = *cloud_blob_;
    if (IsAnchoringValid()) {
        if (settings_.use_measure && IsCubeDraggerExisted(kMeasureDragger)) {
            const auto& a = GetCubeDraggerValidRect(kMeasureDragger);
            SetBox(measure_.rectangle, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]});
            blob.measureRectangle = measure_.rectangle;
        }
        if (exclusion_enabled_ && IsCubeDraggerExisted(kExclusionDragger)) {
            exclusion_box_ = GetCubeDraggerValidRectWithoutAngle(kExclusionDragger);
        }
        if (settings_.use_reference && IsCubeDraggerExisted(kReferenceDragger)) {
            const auto& a = GetCubeDraggerValidRect(kReferenceDragger);
            SetBox(reference_.rectangle, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]});
            blob.referenceRectangle = reference_.rectangle;
        }
    }
    if (settings_.use_intensity) {
        intensity_present_ = !cloud.intensity_.empty();
        if (!intensity_present_) {
            InvalidateAll();
            offer_.Withdraw();
            return status;
        }
    }
    std::int32_t built = 0;
    if (settings_.use_measure && settings_.use_reference) {
        built = blob.meshToMat(cloud, blob.measureRegionType, blob.referenceRegionType);
    } else if (settings_.use_measure) {
        built = blob.meshToMat(cloud, blob.measureRegionType);
    } else if (settings_.use_reference) {
        built = blob.meshToMat(cloud, blob.referenceRegionType);
    } else {
        built = blob.meshToMat(cloud);
    }
    blob.features.clear();
    blob.blobContours.clear();
    blob.blobMasks.clear();
    blob.blobMaskOrigins.clear();
    if (built == 0) {
        blob.contours.clear();
        blob.blobMesh.reset();
        WriteResults(false);
        return status;
    }
    blob.seekContours();
    const CloudBlob::ExclusionBox box{exclusion_enabled_,
                                      {exclusion_box_[0], exclusion_box_[1], exclusion_box_[2],
                                       exclusion_box_[3], exclusion_box_[4], exclusion_box_[5]}};
    for (std::size_t i = 0; i < blob.contours.size(); ++i) {
        blob.featuresAndFilter(blob.contours[i], static_cast<std::int32_t>(i), box);
    }
    const auto cells = blob.fillContour(blob.blobContours);
    if (!blob.features.empty()) {
        // A fresh cloud each run: a consumer keeps the one it was handed.
        auto out = StreamCloudOffer::HeaderOf(cloud);
        out->heights_.assign(cloud.CellCount(), kEmptyHeight);
        out->intensity_.assign(cloud.CellCount(), 0);
        for (std::size_t b = 0; b < blob.features.size() && b < cells.size(); ++b) {
            double sum = 0.0;
            std::size_t count = 0;
            for (const cv::Point& cell : cells[b]) {
                const std::int64_t column = cell.x + static_cast<std::int64_t>(blob.roiColumn);
                const std::int64_t row = cell.y + static_cast<std::int64_t>(blob.roiRow);
                if (column < 0 || row < 0 || column >= cloud.width_ || row >= cloud.height_) {
                    continue;
                }
                const std::size_t k =
                    static_cast<std::size_t>(row) * cloud.width_ + static_cast<std::size_t>(column);
                const float height = cloud.heights_[k];
                out->heights_[k] = height;
                if (height != kEmptyHeight) {
                    sum += height;
                    ++count;
                }
            }
            auto& feature = blob.features[b];
            feature.height = count == 0 ? kNaN : sum / static_cast<double>(count);
            feature.radius = std::sqrt(feature.area / kPi);
        }
        // The 16-bit heights and the packed form for the desktop program,
        // through the cloud event.
        offer_.Publish(std::move(out));
    } else {
        offer_.Withdraw();
    }
    blob.sortContours();
    WriteResults(true);
    return status;
}

void SurfaceBlob::WriteResults(bool found) {
    const CloudBlob& blob = *cloud_blob_;
    const std::size_t f = found ? blob.features.size() : 0;
    const std::size_t n = static_cast<std::size_t>(blob_count_);
    if (!found) {
        offer_.Withdraw();
    }
    SetOutput(0, static_cast<double>(f), true);
    auto& shared = ToolRuntimeDataShareManager::Instance();
    shared.ResetRuntimeData();
    for (std::size_t b = 0; b < f; ++b) {
        const auto& feature = blob.features[b];
        shared.AppendPoint({static_cast<float>(feature.centerX), static_cast<float>(feature.centerY),
                            static_cast<float>(feature.radius)});
    }
    for (std::size_t b = 0; b < n; ++b) {
        const bool present = b < f;
        const CloudBlob::contourFeature empty{};
        const auto& feature = present ? blob.features[b] : empty;
        const std::array<double, kOutputsPerBlob> values{feature.centerX, feature.centerY, feature.width,
                                                         feature.length,  feature.area,    feature.radius,
                                                         feature.height};
        for (std::size_t k = 0; k < kOutputsPerBlob; ++k) {
            SetOutput(1 + kOutputsPerBlob * b + k, values[k], present && std::isfinite(values[k]));
        }
        if (b < features_.size()) {
            const std::array<double, 3> xyz{feature.centerX, feature.centerY, 0.0};
            for (std::size_t axis = 0; axis < 3; ++axis) {
                if (auto* record = features_[b].xyz[axis].Get()) {
                    std::get<1>(*record) = present ? xyz[axis] : kNaN;
                    *std::get<0>(*record) = present ? 0 : 1;
                }
            }
        }
        auto& points = blob_points_[b];
        points.clear();
        if (present && b < block_active_.size() && block_active_[b]) {
            points = ContourPoints(feature.index);
        }
    }
}

std::vector<std::array<float, 3>> SurfaceBlob::ContourPoints(std::int32_t contour) const {
    const CloudBlob& blob = *cloud_blob_;
    std::vector<std::array<float, 3>> points;
    if (contour < 0 || static_cast<std::size_t>(contour) >= blob.contours.size()) {
        return points;
    }
    for (const cv::Point& p : blob.contours[static_cast<std::size_t>(contour)]) {
        points.push_back({static_cast<float>(blob.xStart + (blob.roiColumn + p.x) * blob.xPitch),
                          static_cast<float>(blob.yStart + (blob.roiRow + p.y) * blob.yPitch), 0.0F});
    }
    return points;
}

void SurfaceBlob::DrawRegion(const std::shared_ptr<primitive::PrimitiveBatch>& batch, const RegionSide& side,
                             bool measure, const std::array<float, 4>& colour) const {
    const CloudBlob& blob = *cloud_blob_;
    const auto cube = [&](const std::array<double, 7>& b) {
        if (auto primitive =
                batch->AddPrimitive<primitive::Cube3DPrimitive>(primitive::Primitive::Cube3D, 0)) {
            primitive->base_point = {static_cast<float>(b[0] + b[3] / 2), static_cast<float>(b[1] + b[4] / 2),
                                     static_cast<float>(b[2] + b[5] / 2)};
            primitive->cube_size = {static_cast<float>(b[3]), static_cast<float>(b[4]),
                                    static_cast<float>(b[5])};
            primitive->z_angle = static_cast<float>(b[6]);
            primitive->color = colour;
            primitive->is_filled = false;
            primitive->SetTargetRunTimeGuid(GetRunTimeGuid());
        }
    };
    switch (side.type) {
        case 0: {
            const CircleRegion& c = measure ? blob.measureCircle : blob.referenceCircle;
            cube(BoxOf(c));
            for (const double radius : {c.width / 2, c.innerRadius}) {
                if (auto circle = batch->AddPrimitive<primitive::Circle3DPrimitive>(
                        primitive::Primitive::Circle3D, 0)) {
                    circle->center = {static_cast<float>(c.x + c.width / 2),
                                      static_cast<float>(c.y + c.width / 2)};
                    circle->radius = static_cast<float>(radius);
                    circle->plane_value = static_cast<float>(c.z + c.height / 2);
                    circle->color = colour;
                }
            }
            break;
        }
        case 1:
            cube(BoxOf(measure ? blob.measureEllipse : blob.referenceEllipse));
            break;
        case 2:
            if (auto polygon =
                    batch->AddPrimitive<primitive::Polygon3DPrimitive>(primitive::Primitive::Polygon3D, 0)) {
                polygon->line_color = colour;
                for (const auto& [x, y] : measure ? blob.measurePolygon : blob.referencePolygon) {
                    polygon->points.push_back({static_cast<float>(x), static_cast<float>(y), 0.0F});
                }
                polygon->SetTargetRunTimeGuid(GetRunTimeGuid());
            }
            break;
        default:
            break;  // the interactive cube of the dragger
    }
}

bool SurfaceBlob::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!CommonPointCloudTool::UpdatePrimitiveBatch(batch)) {
        return false;
    }
    CloudBlob& blob = *cloud_blob_;
    if (settings_.use_intensity && !intensity_present_) {
        CommonPointCloudTool::ClearRealTimeResource();
        blob.blobMesh.reset();
        return true;
    }
    if (blob.blobMesh) {
        CommonPointCloudTool::ClearRealTimeResource();
        AddReGenPointCloud(ReGenBindToTool, "", blob.blobMesh, "RenGenPointCloud", 0.0F, 0.0F, 0.0F, nullptr);
    }
    if (settings_.use_measure) {
        DrawRegion(batch, measure_, true, {1.0F, 0.0F, 1.0F, 1.0F});
    }
    if (settings_.use_reference) {
        DrawRegion(batch, reference_, false, {0.0F, 0.0F, 1.0F, 1.0F});
    }
    if (blob.contours.empty()) {
        return true;
    }
    const std::size_t f = blob.features.size();
    const std::size_t shown = std::min(f, static_cast<std::size_t>(blob_count_));
    for (std::size_t b = 0; b < shown && b < features_.size(); ++b) {
        if (!features_[b].active) {
            continue;
        }
        if (auto points =
                batch->AddPrimitive<primitive::Points3DPrimitive>(primitive::Primitive::Points3D, 2)) {
            points->color = {1.0F, 0.0F, 0.0F, 0.0F};
            points->show_type = 1;
            points->point_size = 5.0F;
            points->points.push_back({static_cast<float>(blob.features[b].centerX),
                                      static_cast<float>(blob.features[b].centerY), 0.0F});
            points->SetTargetRunTimeGuid(features_[b].guid);
        }
    }
    if (auto all = batch->AddPrimitive<primitive::Points3DPrimitive>(primitive::Primitive::Points3D, 0)) {
        all->color = {0.53F, 0.81F, 0.94F, 0.0F};
        all->show_type = 1;
        all->point_size = 4.0F;
        for (const auto& feature : blob.features) {
            for (const auto& p : ContourPoints(feature.index)) {
                all->points.push_back({p[0], p[1], p[2]});
            }
        }
        all->SetTargetRunTimeGuid(GetRunTimeGuid());
    }
    for (std::size_t b = 0; b < shown; ++b) {
        const auto contour = ContourPoints(blob.features[b].index);
        for (std::size_t k = 0; k < kOutputsPerBlob; ++k) {
            const std::size_t index = 1 + kOutputsPerBlob * b + k;
            if (index >= output_active_.size() || !output_active_[index]) {
                continue;
            }
            if (auto points =
                    batch->AddPrimitive<primitive::Points3DPrimitive>(primitive::Primitive::Points3D, 2)) {
                points->color = {1.0F, 0.0F, 0.0F, 0.0F};
                points->show_type = 1;
                points->point_size = 4.0F;
                for (const auto& p : contour) {
                    points->points.push_back({p[0], p[1], p[2]});
                }
                points->SetTargetRunTimeGuid(output_guids_[index]);
            }
        }
    }
    return true;
}

void SurfaceBlob::ClearRealTimeResource() {
    CommonPointCloudTool::ClearRealTimeResource();
    cloud_blob_->contours.clear();
    cloud_blob_->blobMesh.reset();
}

}  // namespace Quorvane::tools
