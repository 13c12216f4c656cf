/*
 * Runs a height filter over the incoming cloud and offers the result to later tools. The
 * parameters are cached into settings_, which Vek passes to the filter along with the run's input,
 * and the filtered cloud is then published through offer_. Whether that cloud is shared follows a
 * flag cached in the same step, so caching has to come before both the run and the sharing.
 */
#include "Quorvane/Tools/surface/SurfaceRaise.h"

#include "Quorvane/Tools/surface/SurfaceParameters.h"
#include "Quorvane/Tools/surface/SurfaceToolParameters.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"

namespace Quorvane::tools {

using namespace surface_parameters;
using parameter::GroupParameter;

namespace {

std::shared_ptr<parameter::FloatValueParameter> MakeFillValue(float value) {
    auto fill = MakeFloat("Null Fill Value", value, "mm");
    fill->Value().second = {true, -1000.0F, 1000.0F, false};
    return fill;
}

}  // namespace

SurfaceRaise::SurfaceRaise(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonPointCloudTool(typeGuid, runTimeGuid, kToolType),
      raised_cloud_(std::make_shared<scan::ScanPointCloudMesh>()) {
    SetName("Surface Raise Filter");
    SetShowNameIdentify("Surface Raise Filter");
}

SurfaceRaise::~SurfaceRaise() = default;

void SurfaceRaise::InitTool() {
    CommonPointCloudTool::InitTool();
    auto& inputs = GetInputParameters();
    // The key is the number of inputs present before the insertion, so the order of the calls
    // below fixes the keys that CacheParamers looks up. A parameter added in the middle shifts the
    // keys of all those after it.
    const auto add = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    add(MakeFloat("Height Min", settings_.heightMin, "mm"));
    add(MakeFloat("Height Max", settings_.heightMax, "mm"));
    add(MakeFloat("Gap", settings_.gapLength, "mm"));
    add(MakeGroup("Include Null Edges", true, false, true));
    auto space = ToolReferenceChoice::MakeNamed<parameter::Int32ValueParameter>("Space Width");
    std::get<0>(space->Value()) = settings_.spaceWidth;
    space->SetUnitFlag("p");
    add(space);
    auto share = ToolReferenceChoice::MakeNamed<parameter::BooleanValueParameter>("Raise Cloud");
    share->Value() = false;
    share->SetTag(kRaiseCloudTag);
    add(share);
    add(MakeList("Search Direction", {{0, "Up", "Up"}, {1, "Down", "Down"}}, settings_.direction));
}

void SurfaceRaise::CacheParamers() {
    CommonPointCloudTool::CacheParamers();
    const auto& inputs = GetInputParameters();
    ReadFloat(ToolReferenceChoice::At(inputs, HeightMinInput), settings_.heightMin);
    ReadFloat(ToolReferenceChoice::At(inputs, HeightMaxInput), settings_.heightMax);
    ReadFloat(ToolReferenceChoice::At(inputs, GapInput), settings_.gapLength);
    const auto nulls = ToolReferenceChoice::At(inputs, NullEdgesInput);
    settings_.includeNullEdges = Checked(nulls);
    // UpdateParams keeps this child only while the group is checked, and builds a new one from the
    // number stored here.
    ReadFloat(ChildOf(nulls, 0), settings_.nullFillValue);
    // A missing input or one of another type leaves the previous width in place.
    if (const auto space =
            As<parameter::Int32ValueParameter>(ToolReferenceChoice::At(inputs, SpaceWidthInput))) {
        settings_.spaceWidth = std::get<0>(space->Value());
    }
    ReadBool(ToolReferenceChoice::At(inputs, RaiseCloudInput), raise_cloud_);
    SurfaceParameters::ReadKey(ToolReferenceChoice::At(inputs, DirectionInput), settings_.direction);
}

// Makes the fill value exist exactly while its group is checked. Unchecking removes it, and
// checking again creates it from settings_.
void SurfaceRaise::UpdateParams() {
    CommonPointCloudTool::UpdateParams();
    const auto nulls = As<GroupParameter>(ToolReferenceChoice::At(GetInputParameters(), NullEdgesInput));
    if (!nulls) {
        return;
    }
    if (!nulls->IsChecked()) {
        nulls->ClearAllParameters();
        return;
    }
    nulls->SetCollapsed(false);
    // Without this test each update would put a new parameter in place of the one being edited.
    if (!nulls->IsParameterIndexExisted(0)) {
        nulls->AddParameter(MakeFillValue(settings_.nullFillValue), 0);
    }
}

// With no input it returns before the base run, so SetResult is not called, nothing is published
// here and raised_cloud_ still holds the previous cloud.
std::int32_t SurfaceRaise::Vek(const MeshGroup& top, const MeshGroup& bottom) {
    const auto input = offer_.RunInput(*this, top, bottom);
    if (!input) {
        return kPointCloudStatusNoInput;
    }
    // Filtered and offered after failed anchoring too: the filter has no region.
    const std::int32_t status = CommonPointCloudTool::Vek(top, bottom);
    SetResult(status);
    // A new cloud every run: a later tool may still hold the last one.
    raised_cloud_ = SurfaceRaiseFilter::Filter(*input, settings_);
    offer_.Publish(raised_cloud_);
    return status;
}

void SurfaceRaise::UpdateToolsConfluence() {
    offer_.Share(*this, ToolReferenceChoice::At(GetInputParameters(), RaiseCloudInput), raise_cloud_);
}

void SurfaceRaise::PreToolDestory() {
    // Withdraws the offer before the base teardown, while the parameter can still be looked up.
    StreamCloudOffer::Unshare(ToolReferenceChoice::At(GetInputParameters(), RaiseCloudInput));
    CommonPointCloudTool::PreToolDestory();
}

void SurfaceRaise::ClearRealTimeResource() {
    CommonPointCloudTool::ClearRealTimeResource();
    // Gives up only this tool's reference; a tool that still holds the cloud keeps it alive. The
    // pointer then stays null until the next run with an input.
    raised_cloud_.reset();
}

}  // namespace Quorvane::tools
