/*
 * Each frame is searched for a groove in two ways: first as a falling and a rising step edge,
 * then, if that pair fails, as a run of missing points. CacheParamers turns the inputs into the
 * thresholds and settings_, and Vek runs the searches with them. Both searches borrow settings_
 * and change a field for one call, so each must put it back before the next search. A search that
 * succeeds calls Report, which fills the outputs and kept_; otherwise Fail writes NaN with
 * validity 1, where 0 means valid. DrawResults later works from kept_ and the output handles,
 * without searching again.
 */
#include "Quorvane/Tools/profile/EdgeGrooveTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/ProfileRegionGroups.h"
#include "Quorvane/Tools/profile/algorithms/ProfileIndexWindow.h"
#include "Quorvane/records/ProfileData.h"

#include <cmath>

namespace Quorvane::tools {
namespace {

constexpr std::int32_t kFallingEdge = 2;
constexpr std::int32_t kRisingEdge = 1;
// The order must follow the Output enum, because InitTool picks each name by its output index.
constexpr const char* kEdgeGrooveOutputNames[EdgeGrooveTool::OutputCount] = {
    "Middle X", "Middle Z", "Left X", "Left Z", "Right X", "Right Z", "Distance", "Width"};

// FindWalls takes a NaN center_x as "no edge", so a result has to start out as NaN rather than
// zero, which would be a legal position.
ToolEdge::edge_result NothingFound() {
    const double none = std::numeric_limits<double>::quiet_NaN();
    ToolEdge::edge_result result;
    result.center_x = result.center_z = result.step_height = none;
    result.left_x = result.left_z = result.right_x = result.right_z = none;
    return result;
}

bool Finite(double x, double z) {
    return std::isfinite(x) && std::isfinite(z);
}

}  // namespace

EdgeGrooveTool::EdgeGrooveTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : CommonProfileTool(typeGuid, runTimeGuid, kToolType) {
    SetName("Profile edge groove tool");
    SetShowNameIdentify("Profile edge groove tool");
    AllowDataSource(DataSourceTopAndBottom, false);
    StepSearchInputs::NewToolSettings(settings_);
}

bool EdgeGrooveTool::ConvertFromJsonValue(const Json::Value& value) {
    // The region check comes first, so a refused value never reaches the base class.
    return StoredRegionGroupIsWhole(value, RegionInput) && CommonProfileTool::ConvertFromJsonValue(value);
}

void EdgeGrooveTool::InitTool() {
    CommonProfileTool::InitTool();
    const DisplayRange range = DisplayRange::FromSettings();
    auto& inputs = GetInputParameters();
    // The key is the map's size before the insertion, so each parameter gets the next free number.
    // The appends below must therefore keep the order of the Input enum: Region lands on 1, Width
    // Threshold on 2, Height Threshold on 3, and the step search inputs follow from 4.
    const auto append = [&inputs](const std::shared_ptr<parameter::Parameter>& parameter) {
        inputs[static_cast<std::uint32_t>(inputs.size())] = parameter;
    };
    append(MeasuringRegion::MakeGroup(range, false));
    append(edge::MakeFloat("Width Threshold", 5.0F, "mm"));
    append(edge::MakeFloat("Height Threshold", 10.0F, "mm"));
    StepSearchInputs::Append(append, range);
    auto& outputs = GetOutputParameters();
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        const std::uint64_t tag = index == MiddleX ? 1 : (index == MiddleZ ? 64 : 0);
        outputs[index] = edge::MakeOutput(kEdgeGrooveOutputNames[index], index == MiddleX, tag, false);
    }
}

void EdgeGrooveTool::UpdateParams() {
    CommonProfileTool::UpdateParams();
    edge::FollowCheck(GetInputParameterByIndex(RegionInput));
    step_inputs_.Follow(*this);
}

void EdgeGrooveTool::CacheParamers() {
    CommonProfileTool::CacheParamers();
    region_.Cache(*this, GetInputParameterByIndex(RegionInput));
    width_threshold_ = edge::FloatOf(GetInputParameterByIndex(WidthThresholdInput), width_threshold_);
    height_threshold_ = edge::FloatOf(GetInputParameterByIndex(HeightThresholdInput), height_threshold_);
    step_inputs_.Read(*this, settings_);
    // These two are set after Read so that they hold whatever Read stored. FindWalls relies on the
    // falling direction for its first search.
    settings_.selection = 0;
    settings_.direction = kFallingEdge;
    CacheOutputViews(*this, outputs_, views_);
    outputs_ready_ = !GetOutputParameters().empty();
}

void EdgeGrooveTool::PostConfluenceProcess() {
    CommonProfileTool::PostConfluenceProcess();
    // Vek repeats this call on frames where the region is enabled and the anchoring is valid.
    StepSearchInputs::HandRegion(*this, region_, settings_);
}

// Only the middle and the width are cleared in kept_. The left, right and foot points keep their
// old values, which is harmless only because DrawResults draws no geometry while the middle is not
// finite.
void EdgeGrooveTool::Fail() {
    for (const auto& output : outputs_) {
        edge::Write(output, kNone, 1);
    }
    kept_.middle_x = kept_.middle_z = kept_.width = kNone;
}

// Turns the two top points into all eight outputs. Width is the X difference alone, while Distance
// also counts the Z difference. Points (4.95, 0) and (24.95, 0) give middle X 14.95, distance 20
// and width 20; with gap set, the width would be 0 and the distance still 20.
void EdgeGrooveTool::Report(double leftX, double leftZ, double rightX, double rightZ,
                            const ToolEdge::edge_result& falling, bool gap) {
    kept_.left_x = leftX, kept_.left_z = leftZ;
    kept_.right_x = rightX, kept_.right_z = rightZ;
    kept_.middle_x = (leftX + rightX) / 2.0;
    kept_.middle_z = (leftZ + rightZ) / 2.0;
    // A run of missing points has no walls to measure a width between.
    kept_.width = gap ? 0.0 : std::fabs(rightX - leftX);
    kept_.foot_left_x = falling.left_x, kept_.foot_left_z = falling.left_z;
    kept_.foot_right_x = falling.right_x, kept_.foot_right_z = falling.right_z;
    const double values[OutputCount] = {kept_.middle_x,
                                        kept_.middle_z,
                                        leftX,
                                        leftZ,
                                        rightX,
                                        rightZ,
                                        std::hypot(rightZ - leftZ, rightX - leftX),
                                        kept_.width};
    for (std::uint32_t index = 0; index < OutputCount; ++index) {
        edge::Write(outputs_[index], values[index], 0);
    }
}

// Fills falling even when it returns false, because Vek hands it on to FindMissingFloor for the
// detail line.
bool EdgeGrooveTool::FindWalls(const scan::ProfileData& profile, ToolEdge::edge_result& falling) {
    ToolEdge::compute_edge(profile, settings_, falling);
    ToolEdge::edge_result rising = NothingFound();
    settings_.direction = kRisingEdge;
    ToolEdge::compute_edge(profile, settings_, rising);
    // Restored before the result is judged, so the next frame starts with the falling edge again
    // whether or not a groove was found.
    settings_.direction = kFallingEdge;
    // The X difference is signed, so a rising edge that lies before the falling one is rejected:
    // 4.95 - 24.95 = -20 is not above a threshold of 5. The step heights are compared by size
    // only, and a value equal to its threshold does not pass.
    const bool found = !std::isnan(falling.center_x) && !std::isnan(rising.center_x) &&
                       rising.right_x - falling.left_x > width_threshold_ &&
                       std::fabs(falling.step_height) > height_threshold_ &&
                       std::fabs(rising.step_height) > height_threshold_;
    if (found) {
        Report(falling.left_x, falling.left_z, rising.right_x, rising.right_z, falling);
    }
    return found;
}

bool EdgeGrooveTool::FindMissingFloor(const scan::ProfileData& profile,
                                      const ToolEdge::edge_result& falling) {
    // Runs longer than two steps at least, for this search only.
    const double keptGap = settings_.max_gap;
    // With a resolution of 0.1, a max_gap of 0.1 is raised to 0.2, while one of 0.16 stays as it
    // is.
    if (1.5 * profile.resolution > settings_.max_gap) {
        settings_.max_gap = 2.0 * profile.resolution;
    }
    ToolEdge::GapList breaks;
    std::vector<double> x;
    std::vector<double> z;
    ToolEdge::process_data(profile, settings_, breaks, x, z);
    // Put back before the loop, which can return early; otherwise the raised gap would carry over
    // into the next frame's wall search.
    settings_.max_gap = keptGap;
    const auto& xs = profile.profile_data_x32;
    const auto& zs = profile.profile_data_z32;
    const std::size_t count = PointCount(profile);
    for (const auto& entry : breaks) {
        // An entry is a start and an end index into the profile's arrays. The sign and order tests
        // come before the casts, since a negative index would become a huge unsigned one. Checking
        // the end against count covers the start too, as it is smaller.
        if (entry.size() != 2 || entry[0] < 0 || entry[1] <= entry[0] ||
            static_cast<std::size_t>(entry[1]) >= count) {
            continue;
        }
        const auto s = static_cast<std::size_t>(entry[0]);
        const auto e = static_cast<std::size_t>(entry[1]);
        // The first run that is wide enough wins, even if a later one is wider.
        if (xs[e] - xs[s] > width_threshold_ && Finite(xs[s], zs[s]) && Finite(xs[e], zs[e])) {
            Report(xs[s], zs[s], xs[e], zs[e], falling, true);
            return true;
        }
    }
    return false;
}

std::int32_t EdgeGrooveTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    // This status is also what the caller gets when no groove is found; only the outputs show that
    // case.
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    if (region_.enabled && IsAnchoringValid()) {
        StepSearchInputs::HandRegion(*this, region_, settings_);
    }
    if (status == kStatusAnchoringFailed) {
        edge::MarkAllInvalid(outputs_);
        return status;
    }
    // The size is tested first, because front() on an empty vector is undefined.
    if (profiles.size() != 1 || !profiles.front() || !outputs_ready_) {
        Fail();
        return status;
    }
    const scan::ProfileData& profile = *profiles.front();
    if (!IsUniformGrid(profile)) {
        Fail();
        return kStatusNotUniform;
    }
    ToolEdge::edge_result falling = NothingFound();
    // The missing floor is searched only when the walls fail. Whichever search succeeds has
    // already reported, so only the failure is left to handle.
    if (!FindWalls(profile, falling) && !FindMissingFloor(profile, falling)) {
        Fail();
    }
    return status;
}

void EdgeGrooveTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const DisplayRange range = DisplayRange::FromSettings();
    const primitive::Point2d middle{kept_.middle_x, kept_.middle_z};
    const primitive::Point2d left{kept_.left_x, kept_.left_z};
    const primitive::Point2d right{kept_.right_x, kept_.right_z};
    const bool middleKnown = Finite(kept_.middle_x, kept_.middle_z);
    // The feet come from the falling edge. They can be NaN when the groove was found as a gap, and
    // the detail line is then left out.
    const bool detail = step_inputs_.show_detail && Finite(kept_.foot_left_x, kept_.foot_left_z) &&
                        Finite(kept_.foot_right_x, kept_.foot_right_z);
    // The left and right coordinates have no drawing of their own; their points appear as markers
    // with the middle and the distance.
    for (const std::uint32_t index : {MiddleX, MiddleZ, Distance, Width}) {
        const OutputView& view = views_[index];
        if (!(pinned ? view.pin : view.active)) {
            continue;
        }
        BoundDrawing drawing(batch, view.guid, view.pin);
        const std::uint8_t valid = edge::ValidOf(outputs_[index]);
        // The text comes before the validity test below, so the X and Z readings are still handed
        // to the drawing when there is no groove, with the flag that the middle is unknown.
        if (index == MiddleX || index == MiddleZ) {
            drawing.ValueText(index == MiddleX ? "X:" : "Z:", edge::ValueOf(outputs_[index]),
                              Qualitifiled(valid, edge::QualifiedOf(outputs_[index])), middle, !middleKnown,
                              range);
        }
        if (valid != 0 || !middleKnown) {
            continue;
        }
        switch (index) {
            case MiddleX:
            case MiddleZ:
                // X is shown as a vertical line over the whole Z range, and Z as a horizontal line
                // over the whole X range.
                if (index == MiddleX) {
                    drawing.Line({middle[0], range.z_min}, {middle[0], range.z_max}, kResultYellow);
                } else {
                    drawing.Line({range.x_min, middle[1]}, {range.x_max, middle[1]}, kResultYellow);
                }
                drawing.Marker(middle, kResultYellow);
                drawing.Marker(left, kResultYellow);
                drawing.Marker(right, kResultYellow);
                if (detail) {
                    drawing.Line({kept_.foot_left_x, kept_.foot_left_z},
                                 {kept_.foot_right_x, kept_.foot_right_z}, kGeometryCyan);
                }
                break;
            case Distance:
                drawing.Marker(left, kResultYellow);
                drawing.Marker(right, kResultYellow);
                drawing.Line(left, right, kResultYellow, true, true);
                break;
            default:
                drawing.Marker(middle, kResultYellow);
                // The width is laid out vertically below the middle: a width of 20 at middle
                // (14.95, 0) runs from Z -20 up to 0. For a gap the width is 0 and both ends
                // coincide.
                drawing.Line({middle[0], middle[1] - kept_.width}, middle, kResultYellow, true, true);
                break;
        }
    }
}

}  // namespace Quorvane::tools
