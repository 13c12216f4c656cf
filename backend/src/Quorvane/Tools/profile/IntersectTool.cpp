/*
 * Runs one frame of the intersect tool: anchor, fit and intersect, then look up the profile point
 * closest to the meeting. Every path returns the base class's status, so a failed fit shows in the
 * outputs and not in the return value. The marker kept from the frame is what the drawing code
 * shows later.
 */
#include "Quorvane/Tools/profile/IntersectTool.h"

#include "Quorvane/Tools/framework/ProfileToolStatusCodes.h"
#include "Quorvane/Tools/profile/EdgeToolParameters.h"
#include "Quorvane/Tools/profile/LineDrawing.h"

#include <cmath>

namespace Quorvane::tools {

IntersectTool::IntersectTool(const std::string& typeGuid, const std::string& runTimeGuid)
    : LineIntersectionTool(typeGuid, runTimeGuid, kToolType, XAxisReference, true) {
    SetName("Profile intersect tool");
    SetShowNameIdentify("Profile intersect tool");
}

std::int32_t IntersectTool::Vek(const ProfileGroup& top, const ProfileGroup& bottom) {
    const auto profiles = GetVekProfileData(top, bottom);
    const std::int32_t status = CommonProfileTool::Vek(top, bottom);
    // The regions have to follow the anchor before Intersect fits the lines inside them.
    if (IsAnchoringValid()) {
        ApplyFitRegions();
    }
    if (status == kStatusAnchoringFailed) {
        WriteAnchoringFailure();
        return status;
    }
    intersectPamResult record;
    if (profiles.empty() || !Intersect(profiles, record)) {
        WriteFailure();
        point_marker_ = {kNoValue, kNoValue};
        return status;
    }
    WriteIntersection(record);
    double x = kNoValue;
    double z = kNoValue;
    int index = 0;
    // Parallel lines meet nowhere, so no profile point is near the meeting.
    const bool found = profiles.front() && GridIndex(*profiles.front(), record.x, index) &&
                       NearestPresentPoint(*profiles.front(), index, x, z);
    // Without a point the marker keeps its last place, and DrawResults hides it because it asks
    // for a valid, active PointX or PointZ.
    WritePoint(found, x, z);
    if (found) {
        point_marker_ = {x, z};
    }
    PublishFeatures();
    return status;
}

void IntersectTool::DrawResults(primitive::PrimitiveBatch& batch, bool pinned) const {
    const auto shownPoint = [this](std::uint32_t output) {
        return views_[output].active && edge::ValidOf(outputs_[output]) == 0;
    };
    if (!pinned && (shownPoint(PointX) || shownPoint(PointZ))) {
        static const std::string kNoTarget;
        SafeDrawing(batch, kNoTarget, false, 0).Marker(point_marker_, kResultYellow);
    }
    DrawSections(batch, pinned, true, true);
}

}  // namespace Quorvane::tools
