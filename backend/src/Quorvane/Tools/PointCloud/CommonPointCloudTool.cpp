/*
 * Holds the common part of the point-cloud tools: choosing clouds and references, following
 * anchors, moving regions, publishing regenerated clouds, drawing axes and storing state. InitTool
 * places the parameters under fixed indices, and the later steps look them up by the same indices.
 * When shared parameters change, ChooseReferences binds anchors_ and stream_; on a run, Vek takes
 * over the anchor values and then updates the regions. Region state that was loaded or copied
 * waits in pending_dragger_state_ until PostConfluenceProcess finds regions to apply it to.
 */
#include "Quorvane/Tools/PointCloud/CommonPointCloudTool.h"

#include "Quorvane/Tools/framework/ToolParameterShareManager.h"
#include "Quorvane/Tools/framework/ToolReferenceChoice.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/ParameterFactory.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "common/primitive/InteractivePrimitiveBatch.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives3D.h"
#include "common/runtime/UUID.h"

#include "Quorvane/Tools/framework/RegionStateJson.h"

#include <json/value.h>
#include <spdlog/spdlog.h>

#include <cmath>

namespace Quorvane::tools {

using parameter::DoubleValueParameter;
using parameter::GroupParameter;
using parameter::Int32ListOneActiveValueParameter;
using parameter::Parameter;
using parameter::ParameterFactory;
using parameter::StringListOneActiveValueParameter;

namespace {

constexpr const char* kDraggerKey = "cube_dragger";
// The three arrays follow the axis order of anchors_. These keys are written into the JSON, and
// ConvertFromJsonValue refuses input without them, so renaming one makes stored tools unreadable.
constexpr std::array<const char*, 4> kAnchorKeys{"x_anchoring", "y_anchoring", "z_anchoring",
                                                 "z_angle_anchoring"};
constexpr std::array<const char*, 4> kAnchorNames{"x", "y", "z", "z angle"};
constexpr std::array<const char*, 4> kAnchorTexts{"x anchoring", "y anchoring", "z anchoring",
                                                  "z angle anchoring"};
constexpr const char* kStreamDefault = "PointCloud/Surface";
constexpr const char* kStreamText = "point cloud stream";
// Heights above this are the empty marker of float heights.
constexpr double kLargestFloatHeight = 999999999.0;
// Lies outside the range of -30000 to 30000 that real codes may take, so an empty cell cannot be
// mistaken for a height.
constexpr std::int16_t kEmpty16 = 32000;
constexpr double kLargest16Code = 30000.0;

template <class T>
std::shared_ptr<T> TypedAs(const std::shared_ptr<Parameter>& parameter) {
    return ToolReferenceChoice::TypedAs<T>(parameter);
}

// A bound anchor without a usable value: gone, of a nonzero state.
bool HasFailed(const ProfileAnchor& anchor) {
    return anchor.IsBound() && !anchor.IsUsable();
}

// The 16-bit heights of a float-height cloud, as the desktop program
// takes regenerated clouds.
void ConvertTo16Bit(scan::ScanPointCloudMesh& cloud) {
    // Every cell starts as empty, so whatever the loop passes over keeps the marker.
    cloud.heights16_.assign(cloud.heights_.size(), kEmpty16);
    for (std::size_t index = 0; index < cloud.heights_.size(); ++index) {
        const double height = cloud.heights_[index];
        if (height > kLargestFloatHeight) {
            continue;
        }
        // The fraction is cut toward zero: with offset 0 and pitch 0.01 a height of 1.005 becomes
        // 100 and -1.005 becomes -100. The caller must rule out a pitch of 0.
        const double code = (height - cloud.z_offset_) / cloud.z_pitch_;
        // A code out of range would not survive the cast to 16 bits, so that cell stays empty. A
        // NaN height fails both comparisons and stays empty as well.
        if (code >= -kLargest16Code && code <= kLargest16Code) {
            cloud.heights16_[index] = static_cast<std::int16_t>(std::trunc(code));
        }
    }
    // From here on the cloud carries only 16-bit heights, which is why AddReGenPointCloud converts
    // a copy.
    cloud.heights_.clear();
}

}  // namespace

CommonPointCloudTool::CommonPointCloudTool(const std::string& typeGuid, const std::string& runTimeGuid,
                                           ToolType type)
    : Tool(typeGuid, runTimeGuid, type) {
    SetToolClassify(ClassifyPointCloud);
    SetState(1);
}

void CommonPointCloudTool::InitTool() {
    InitDeviceContextValues();
    auto source = ToolReferenceChoice::MakeNamed<Int32ListOneActiveValueParameter>("DataSourcePloud");
    // CacheParamers reads the source back from index 0. Reference index 0, the anchoring group,
    // and index 1, the stream, are read back by ChooseReferences and ChooseStream.
    GetInputParameters()[0] = source;
    ToolReferenceChoice::AddDataSourceItems(*source, allowed_data_sources_);

    auto anchoring = ToolReferenceChoice::MakeNamed<GroupParameter>("Anchoring Parameter");
    anchoring->SetCollapsed(false);
    anchoring->SetCheckable(false);
    anchoring->SetChecked(false);
    // The axis number serves as the key within the group and also as the index into anchors_ and
    // the share tags, so the order must stay the same in all of them.
    for (std::uint32_t axis = 0; axis < kAnchorNames.size(); ++axis) {
        anchoring->AddParameter(
            ToolReferenceChoice::MakeChoiceList(kAnchorNames[axis], "forbidden", kAnchorTexts[axis]), axis);
    }
    GetReferenceParameters()[0] = anchoring;
    GetReferenceParameters()[1] =
        ToolReferenceChoice::MakeChoiceList("Stream", kStreamDefault, kStreamDefault);
}

void CommonPointCloudTool::CacheParamers() {
    // Reset first, so a list that is missing or has no active item leaves -1 and not the earlier
    // choice.
    data_source_ = -1;
    if (const auto source =
            TypedAs<Int32ListOneActiveValueParameter>(ToolReferenceChoice::At(GetInputParameters(), 0))) {
        const auto [has, key] = source->GetActiveItemKey();
        if (has) {
            data_source_ = key;
        }
    }
    output_processes_.CacheParamers(GetOutputParameters());
}

void CommonPointCloudTool::UpdateParams() {
    output_processes_.UpdateParams();
    ObserveParameterShares();
}

void CommonPointCloudTool::ObserveParameterShares() {
    // Tags() is virtual, so a derived tool listens for its own share tags without changing this
    // method. The callback captures this tool's address.
    RegisterParameterShareObserver(
        *this, Tags().mask,
        [this](const ReferenceRuleUtility::ParameterCandidates& c) { return ChooseReferences(c); });
}

void CommonPointCloudTool::PreToolDestory() {
    // The registered callback points at this tool, so it has to be removed before the tool is
    // destroyed.
    ToolParameterShareManager::Instance().UnRegisterObserver(GetRunTimeGuid());
}

std::vector<ReferenceRuleUtility::Selection> CommonPointCloudTool::ChooseReferences(
    const ReferenceRuleUtility::ParameterCandidates& candidates) {
    std::vector<ReferenceRuleUtility::Selection> selected;
    const auto group = TypedAs<GroupParameter>(ToolReferenceChoice::At(GetReferenceParameters(), 0));
    for (std::uint32_t axis = 0; axis < anchors_.size(); ++axis) {
        // A missing group, or an entry of another type, gives a null list. ChooseAnchor is still
        // called, so each axis is dealt with on every pass.
        const auto list =
            group ? TypedAs<StringListOneActiveValueParameter>(group->GetParameter(axis)) : nullptr;
        ToolReferenceChoice::ChooseAnchor(list.get(), {Tags().anchors[axis]}, kAnchorTexts[axis], candidates,
                                          anchors_[axis], selected, true);
    }
    ChooseStream(candidates, selected);
    return selected;
}

void CommonPointCloudTool::ChooseStream(const ReferenceRuleUtility::ParameterCandidates& candidates,
                                        std::vector<ReferenceRuleUtility::Selection>& selected) {
    const auto list =
        TypedAs<StringListOneActiveValueParameter>(ToolReferenceChoice::At(GetReferenceParameters(), 1));
    ToolReferenceChoice::ChooseOfferedSource(list.get(), Tags().stream, Tags().stream_recorded,
                                             kStreamDefault, kStreamText, candidates, selected, stream_,
                                             false);
}

PointCloudStreamResult CommonPointCloudTool::FetchStream() const {
    PointCloudStreamResult result;
    // Locking keeps the parameter and its owner alive during the provider call, because text
    // points into the parameter. An expired owner counts only when the stream is marked as owned;
    // in each refused case the empty result goes back.
    const auto parameter = stream_.parameter.lock();
    const auto owner = stream_.owner.lock();
    if (!stream_.provider || !parameter || (stream_.owned && !owner)) {
        return result;
    }
    std::string* text = nullptr;
    // A parameter that is not a string leaves text null, and the provider is called all the same.
    if (const auto value = TypedAs<parameter::StringValueParameter>(parameter)) {
        text = &value->Value();
    }
    PointCloudStreamResult* out = &result;
    stream_.provider(&text, &out);
    return result;
}

std::shared_ptr<std::string> CommonPointCloudTool::GetPointCloudStreamData() {
    return FetchStream().packed;
}

std::vector<std::shared_ptr<scan::ScanPointCloudMesh>> CommonPointCloudTool::GetVekPointCloudData(
    const MeshGroup& top, const MeshGroup& bottom) {
    if (IsReferenceDataSource()) {
        // A chosen stream that offers nothing this frame (its tool had no
        // cloud, failed or is gone) is nothing to measure: the top or bottom
        // cloud is not what the stream's tool made of it.
        if (auto offered = FetchStream().cloud) {
            return {std::move(offered)};
        }
        return {};
    }
    std::vector<std::shared_ptr<scan::ScanPointCloudMesh>> clouds;
    // A group whose flag is not set adds nothing, even if it holds clouds. When both sides are
    // chosen, the top clouds come first: two top clouds and one bottom cloud give a list of three
    // with the bottom one last.
    const auto append = [&clouds](const MeshGroup& group) {
        if (std::get<0>(group)) {
            clouds.insert(clouds.end(), std::get<1>(group).begin(), std::get<1>(group).end());
        }
    };
    if (data_source_ == DataSourceTop || data_source_ == DataSourceTopAndBottom) {
        append(top);
    }
    if (data_source_ == DataSourceBottom || data_source_ == DataSourceTopAndBottom) {
        append(bottom);
    }
    return clouds;
}

bool CommonPointCloudTool::IsAnchoringValid() const {
    for (const auto& anchor : anchors_) {
        if (anchor.IsBound()) {
            return true;
        }
    }
    return false;
}

// Takes over the current anchor values, lets the regions follow and returns the status of the run.
// A bound anchor whose source is unusable or NaN keeps its last value, while an unbound one goes
// back to 0, so an old offset does not linger after unbinding.
std::int32_t CommonPointCloudTool::AnchoringVek() {
    std::int32_t status = kPointCloudStatusOk;
    for (auto& anchor : anchors_) {
        if (!anchor.IsBound()) {
            anchor.value = 0.0;
        } else if (anchor.IsUsable() && !std::isnan(anchor.SourceValue())) {
            anchor.value = anchor.SourceValue();
        }
    }
    // The z angle is left out: when there are regions, a lost angle alone does not fail the step.
    const bool placeFailed =
        HasFailed(anchors_[AxisX]) || HasFailed(anchors_[AxisY]) || HasFailed(anchors_[AxisZ]);
    // A failed place is reported from inside the loop, so it takes effect only when there is at
    // least one region. Tools without regions are judged by the check further down.
    for (auto& entry : draggers_) {
        entry.second->VekCall();
        if (placeFailed) {
            return kPointCloudStatusAnchoringFailed;
        }
    }
    if (draggers_.empty()) {
        // Without regions all four anchors are checked, the z angle included. One with no record
        // or a NaN value is enough to fail, and unbound anchors are passed over.
        for (const auto& anchor : anchors_) {
            // A source that is gone counts as failed, as a NaN does.
            if (anchor.IsBound() && (anchor.Record() == nullptr || std::isnan(anchor.SourceValue()))) {
                status = kPointCloudStatusAnchoringFailed;
            }
        }
    }
    return status;
}

std::int32_t CommonPointCloudTool::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    SetResult(kPointCloudStatusOk);
    SetResult(AnchoringVek());
    return GetResult();
}

void CommonPointCloudTool::PostVek() {
    output_processes_.Vek();
    Tool::PostVek();
}

void CommonPointCloudTool::AddReGenPointCloud(EReGenPointCloudBindTarget target, const std::string& name,
                                              const std::shared_ptr<scan::ScanPointCloudMesh>& cloud,
                                              const std::string& label, float a, float b, float c,
                                              const std::shared_ptr<std::string>& packed) {
    auto info = std::make_shared<SReGenPointCloudInfo>();
    info->label = label;
    info->a = a;
    info->b = b;
    info->c = c;
    info->bind_target = target;
    // A cloud bound to the tool goes under the tool's own GUID, and the name passed in is ignored.
    info->name = target == ReGenBindToTool ? GetRunTimeGuid() : name;
    info->cloud = cloud;
    info->packed = packed;
    // Packing is done here only if the caller brought no packed data. The pitch test protects the
    // division in ConvertTo16Bit. A cloud that fails the condition is still registered, with
    // packed as it was passed in.
    if (!packed && cloud && cloud->is_16bit_type_ && cloud->z_pitch_ != 0.0) {
        // The tools after this one still read the cloud's float heights.
        auto transmitted = std::make_shared<scan::ScanPointCloudMesh>(*cloud);
        // A cloud without float heights is sent with the 16-bit heights it already has; converting
        // it would replace them with an empty list.
        if (!transmitted->heights_.empty()) {
            ConvertTo16Bit(*transmitted);
        }
        // The callback gets a bare pointer to the copy, which this function releases at the end of
        // the block.
        event::EventManager::Instance().mesh_serializer_callbacks(transmitted.get(), info->packed);
    }
    // Each call gets a new key, so two clouds of the same name stand side by side and neither
    // replaces the other.
    regenerated_[utility::UUID::GenerateUUID()] = std::move(info);
}

bool CommonPointCloudTool::UpdatePrimitiveBatch(const std::shared_ptr<primitive::PrimitiveBatch>& batch) {
    if (!NeedPrimitiveDraw() || !batch) {
        return false;
    }
    // The kind argument carries only a type, which picks the primitive class; its value is not
    // used. Unbound axes add nothing to the batch.
    const auto addAxis = [this, &batch](auto kind, primitive::Primitive::PrimitiveType type, Axis axis) {
        const ProfileAnchor& anchor = anchors_[axis];
        if (!anchor.IsBound()) {
            return;
        }
        using Kind = typename decltype(kind)::type;
        if (auto primitive = batch->AddPrimitive<Kind>(type, 0)) {
            primitive->SetTargetRunTimeGuid(GetRunTimeGuid());
            // An anchor that has lost its source is still added, but hidden and placed at the last
            // value taken.
            primitive->visiable = anchor.IsUsable();
            primitive->axis_value = anchor.IsUsable() ? anchor.SourceValue() : anchor.value;
        }
    };
    addAxis(std::common_type<primitive::XAxis3DPrimitive>{}, primitive::Primitive::XAxis3D, AxisX);
    addAxis(std::common_type<primitive::YAxis3DPrimitive>{}, primitive::Primitive::YAxis3D, AxisY);
    addAxis(std::common_type<primitive::ZAxis3DPrimitive>{}, primitive::Primitive::ZAxis3D, AxisZ);
    addAxis(std::common_type<primitive::ZAngleAxis3DPrimitive>{}, primitive::Primitive::ZAngleAxis3D,
            AxisZAngle);
    return true;
}

void CommonPointCloudTool::AddOrUpdateCubeDraggerPrimitive(
    std::uint32_t index, const std::string& name, const std::shared_ptr<Parameter>& x,
    const std::shared_ptr<Parameter>& y, const std::shared_ptr<Parameter>& z,
    const std::shared_ptr<Parameter>& w, const std::shared_ptr<Parameter>& d,
    const std::shared_ptr<Parameter>& h, const std::shared_ptr<Parameter>& zAngle) {
    // Indexing makes an empty entry for an unknown index, and created remembers this so that the
    // entry can be taken out again on failure.
    auto& dragger = draggers_[index];
    const bool created = !dragger;
    if (created) {
        dragger = std::make_shared<CubeDraggerLogic>(anchors_);
    }
    dragger->SetName(name);
    // A region whose parameters are not double values (a damaged stored
    // job) is never made: no run reads a region without parameters.
    if (!dragger->UpdateParams(x, y, z, w, d, h, zAngle) && created) {
        draggers_.erase(index);
    }
}

void CommonPointCloudTool::EnableCubeDragger(std::uint32_t index, bool enable) {
    const auto found = draggers_.find(index);
    if (found != draggers_.end()) {
        found->second->EnableCubeDragger(enable);
    }
}

void CommonPointCloudTool::RemoveCubeDraggerPrimitive(std::uint32_t index) {
    draggers_.erase(index);
    // The colour goes with the region, so a later region under the same index does not inherit it.
    colours_.erase(index);
}

CubeDraggerLogic::Box CommonPointCloudTool::GetCubeDraggerValidRectWithoutAngle(std::uint32_t index) const {
    const CubeDraggerLogic::Area& area = GetCubeDraggerValidRect(index);
    return {area[0], area[1], area[2], area[3], area[4], area[5]};
}

std::shared_ptr<const CubeDraggerLogic> CommonPointCloudTool::GetCubeDragger(std::uint32_t index) const {
    const auto found = draggers_.find(index);
    return found == draggers_.end() ? nullptr : found->second;
}

void CommonPointCloudTool::MakeInteractivePrimitiveBatch(
    const std::shared_ptr<primitive::InteractivePrimitiveBatch>& batch) {
    if (!batch) {
        return;
    }
    for (const auto& [index, dragger] : draggers_) {
        // A disabled region stays in draggers_ and is still updated on runs; it just gets no
        // handle to drag.
        if (!dragger->IsEnabled()) {
            continue;
        }
        const auto handle = batch->AddPrimitiveInternal(primitive::InteractivePrimitive::Cube);
        dragger->MakeInteractivePrimitiveBatch(handle);
        const auto colour = colours_.find(index);
        const auto cube = std::dynamic_pointer_cast<primitive::InteractiveCubePrimitive>(handle);
        // Without a stored colour the cube keeps the one it was created with. A stored colour
        // supplies three parts, and the cube is made opaque.
        if (cube && colour != colours_.end()) {
            cube->color = {static_cast<float>(colour->second[0]), static_cast<float>(colour->second[1]),
                           static_cast<float>(colour->second[2]), 1.0F};
        }
    }
}

Json::Value CommonPointCloudTool::DraggerState() const {
    return RegionStateJson(draggers_);
}

bool CommonPointCloudTool::ConvertToJsonValue(Json::Value& value) const {
    if (!Tool::ConvertToJsonValue(value)) {
        return false;
    }
    for (std::size_t axis = 0; axis < anchors_.size(); ++axis) {
        // The last values are written for unbound anchors as well, because reading insists on all
        // four keys.
        value[kAnchorKeys[axis]]["last_value"] = anchors_[axis].value;
    }
    if (!draggers_.empty()) {
        value[kDraggerKey] = DraggerState();
    }
    return true;
}

bool CommonPointCloudTool::ConvertFromJsonValue(const Json::Value& value) {
    // Only what would throw on reading is refused; a missing "last_value"
    // reads 0 and a region state of any kind is walked as it is.
    bool wellFormed = value.isObject();
    // The order of the tests matters: looking up a key in a value that is not an object would
    // throw, so each check guards the next one.
    for (const char* key : kAnchorKeys) {
        wellFormed =
            wellFormed && value[key].isObject() && value[key]["last_value"].isConvertibleTo(Json::realValue);
    }
    if (!wellFormed) {
        spdlog::error(
            "point-cloud tool {}: JSON without its anchoring or with a key of the wrong type refused",
            GetRunTimeGuid());
        return false;
    }
    // The base reads only after the checks above, so JSON refused there has changed nothing in the
    // tool.
    if (!Tool::ConvertFromJsonValue(value)) {
        return false;
    }
    for (std::size_t axis = 0; axis < anchors_.size(); ++axis) {
        anchors_[axis].value = value[kAnchorKeys[axis]]["last_value"].asDouble();
    }
    if (value.isMember(kDraggerKey)) {
        // The regions may not exist yet at this point, so their state is kept aside for
        // RestoreDraggers.
        pending_dragger_state_ = std::make_shared<Json::Value>(value[kDraggerKey]);
    }
    return true;
}

void CommonPointCloudTool::CopyTo(const std::shared_ptr<Tool>& target) const {
    Tool::CopyTo(target);
    const auto cloudTarget = std::dynamic_pointer_cast<CommonPointCloudTool>(target);
    // A target of another kind gets only what the base copies. Copying onto itself stops here, as
    // it would otherwise set the tool's own state as pending.
    if (!cloudTarget || cloudTarget.get() == this) {
        return;
    }
    for (std::size_t axis = 0; axis < anchors_.size(); ++axis) {
        cloudTarget->anchors_[axis].value = anchors_[axis].value;
    }
    if (!draggers_.empty()) {
        // The target gets a snapshot and not the region objects, so the two tools do not share
        // regions. It is applied at the target's next PostConfluenceProcess in which regions
        // exist.
        cloudTarget->pending_dragger_state_ = std::make_shared<Json::Value>(DraggerState());
    }
}

bool CommonPointCloudTool::RestoreDraggers() {
    // If there are no regions yet, or the state cannot be applied, it stays pending and is tried
    // again at the next confluence.
    if (!pending_dragger_state_ || draggers_.empty() ||
        !ApplyRegionStateJson(*pending_dragger_state_, draggers_)) {
        return false;
    }
    // Dropped once applied, so that later confluences do not set the regions back to the stored
    // state.
    pending_dragger_state_.reset();
    for (auto& entry : draggers_) {
        entry.second->VekCall();
    }
    return true;
}

void CommonPointCloudTool::PostConfluenceProcess() {
    // The order counts: stored state goes in first, then the regions are updated while anchors_
    // still holds the earlier values, and only then are these overwritten. If an anchor holds 5
    // and its source now reads 8, DirtyUpdate runs before the 5 is replaced.
    RestoreDraggers();
    for (auto& entry : draggers_) {
        entry.second->DirtyUpdate();
    }
    // The regions are now based on these values: a later confluence before
    // the next run must not take them for a move.
    for (auto& anchor : anchors_) {
        // An anchor with an unusable or NaN source keeps its last value, as it does in
        // AnchoringVek. Unbound anchors are not reset here.
        if (anchor.IsUsable() && !std::isnan(anchor.SourceValue())) {
            anchor.value = anchor.SourceValue();
        }
    }
}

}  // namespace Quorvane::tools
