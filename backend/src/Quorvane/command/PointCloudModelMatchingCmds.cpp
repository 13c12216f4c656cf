/*
 * Answers the desktop program with the part-matching result of the current job, once as a drawing
 * and once as parameter JSON. Both commands do their work in VekInCoreModulePost, behind the same
 * gate: a current cloud with its packed form, matching switched on and a job that holds the model.
 * They keep the finished text in batch_text_ and raise the need-to-send flag, and
 * ConvertToJsonValue merely wraps that text, so the post step has to run first. Settings are
 * copied under their lock and used after it is released.
 */
#include "Quorvane/command/PointCloudModelMatchingCmds.h"

#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/command/JobCommandStore.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/scan/PartMatchingParameterModel.h"
#include "Quorvane/scan/ScanParameterManager.h"
#include "common/primitive/PrimitiveBatch.h"
#include "common/primitive/Primitives2D.h"
#include "common/primitive/Primitives3D.h"
#include "common/scan/ScanCommonGuid.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

namespace Quorvane {
namespace {

using primitive::Point3f;
using primitive::Primitive;
using primitive::PrimitiveBatch;

// The outline and the angle are bound to the result group, while the markers, lines and texts of
// the measured sides are bound to the output.
constexpr Primitive::PrimitiveBindToTarget kToOutput = 2;
constexpr Primitive::PrimitiveBindToTarget kToResultGroup = 4;

template <class M>
bool Started() {
    // Both states are asked, so a module counts as usable only between its start-up and its
    // destruction; callers check this before they reach for Instance().
    return utility::Module<M>::IsStartedUp() && !utility::Module<M>::IsDestroyed();
}

// The part-matching settings when a measured cloud with its packed form is
// current and matching is on; nothing otherwise.
bool ModelResultAvailable(setting::PartMatchingSetting& matching) {
    const auto state = command::CoreFrameAccess::CoreFrame();
    // Tested from the outside in, so each pointer is known before it is followed. The cloud flag
    // and the packed text are separate conditions, as a record can carry either one without the
    // other.
    if (!state || !state->point_cloud || !state->point_cloud->has_cloud || !state->point_cloud->packed) {
        return false;
    }
    if (!Started<setting::CoreSettingManager>()) {
        return false;
    }
    auto& settings = setting::CoreSettingManager::Instance();
    // The lock lasts until the function returns, which covers both the copy and the read of
    // enabled. The caller's copy is filled even when matching is off, so it is the return value
    // that counts.
    const auto lock = settings.Lock();
    matching = settings.PartMatching;
    return matching.enabled;
}

// The current job's part-matching model; empty when there is none.
std::shared_ptr<scan::PartMatchingParameterModel> MatchingModel() {
    const auto store = command::JobCommandStoreAccess::Get();
    if (!store || !Started<scan::ScanParameterManager>()) {
        return nullptr;
    }
    const std::string job = store->GetDefaultJobGuid();
    // Without a current job there is no key to look the model up by.
    if (job.empty()) {
        return nullptr;
    }
    // The cast yields null both for a missing model and for one of another type, so a single null
    // check is enough for callers.
    return std::dynamic_pointer_cast<scan::PartMatchingParameterModel>(
        scan::ScanParameterManager::Instance().GetParameterModelByGuid(
            job, scan::ScanCommonGuid::PartMatchingSettingGuid_, ""));
}

Point3f Mid(const Point3f& a, const Point3f& b) {
    // For example, (10, 0, 0) and (10, 4, 0) give (10, 2, 0).
    return {(a[0] + b[0]) / 2.0f, (a[1] + b[1]) / 2.0f, (a[2] + b[2]) / 2.0f};
}

// Markers at both ends, the line between them and the checked value at its middle.
void AddDimension(PrimitiveBatch& batch, const Point3f& a, const Point3f& b, const char* label, float value,
                  float lower, float upper, const std::string& guid) {
    // One dimension adds up to four primitives, in the order marker, marker, line, text. A
    // primitive the batch does not hand back is left out and the others are still added.
    for (const Point3f& end : {a, b}) {
        if (auto marker =
                batch.AddPrimitive<primitive::PointMarker3DPrimitive>(Primitive::PointMarker3D, kToOutput)) {
            marker->SetTargetRunTimeGuid(guid);
            marker->position = end;
            marker->color = {1.0f, 0.0f, 1.0f, 1.0f};
            marker->show_cross_line = false;
        }
    }
    if (auto line = batch.AddPrimitive<primitive::Line3DPrimitive>(Primitive::Line3D, kToOutput)) {
        line->SetTargetRunTimeGuid(guid);
        line->color = {1.0f, 1.0f, 0.0f, 1.0f};
        line->line_width = 2;
        line->start_point = a;
        line->end_point = b;
        line->start_arrow_visible = true;
        line->end_arrow_visible = true;
    }
    if (auto text = batch.AddPrimitive<primitive::FloatValueTextWithChecked3D>(
            Primitive::FloatValueWithChecked3D, kToOutput)) {
        text->SetTargetRunTimeGuid(guid);
        text->value_tag = label;
        text->float_value = value;
        text->text_center_position = Mid(a, b);
        // Both limits are exclusive: with 9 to 11, a value of 10 gives 1 and a value of 11 gives
        // 0.
        text->qualitifiled = lower < value && value < upper ? 1 : 0;
    }
}

// The batch as JSON text; an empty batch keeps its (empty) primitive list.
bool BatchText(const PrimitiveBatch& batch, std::string& text) {
    Json::Value value;
    // A failed conversion is accepted in one case: the batch has no primitives and its GUID was
    // already written. The list is then added by hand, so the reader finds an empty array and not
    // a missing key. Any other failure returns before text is touched.
    if (!batch.ConvertToJsonValue(value)) {
        if (!batch.GetPrimitives().empty() || !value.isMember("tool_run_time_guid")) {
            return false;
        }
        value["primitives"] = Json::Value(Json::arrayValue);
    }
    text = utility::JsonToStdString(value);
    return true;
}

// The current job's model when its result is available (a measured cloud
// with its packed form, matching on), with the matching settings.
std::shared_ptr<scan::PartMatchingParameterModel> AvailableModel(setting::PartMatchingSetting& matching) {
    // The availability check runs first because it also fills matching; when it fails, the model
    // is not looked up at all.
    return ModelResultAvailable(matching) ? MatchingModel() : nullptr;
}

// The envelope with the answer text under its key.
bool WriteAnswer(const command::Command& command, Json::Value& value, const char* key,
                 const std::string& text) {
    // The qualified name calls the base version directly. A plain virtual call would land in the
    // override that called this helper and recurse without end.
    if (!command.command::Command::ConvertToJsonValue(value)) {
        return false;
    }
    // The answer goes in as a string, so a reader has to parse it a second time to get at its
    // JSON.
    value[key] = text;
    return true;
}

}  // namespace

PointCloudModelMatchingCmd::PointCloudModelMatchingCmd(const std::string& guid)
    : VekCommand(guid, "PointCloudModelMatchingCmd", "PointCloudModelMatchingCmd!", 6, true, false, false,
                 false, true) {}

bool PointCloudModelMatchingCmd::ConvertToJsonValue(Json::Value& value) const {
    return WriteAnswer(*this, value, "primitive_batch", batch_text_);
}

bool PointCloudModelMatchingCmd::ConvertFromJsonValue(const Json::Value&) {
    return false;
}

void PointCloudModelMatchingCmd::VekInCoreModulePost() {
    // Cleared up front, so every early return below leaves the command silent.
    SetNeedToSend(false);
    setting::PartMatchingSetting matching;
    const auto model = AvailableModel(matching);
    if (!model) {
        return;  // also a job without its model: nothing to show
    }
    if (matching.algorithm == 0 || matching.algorithm == 1) {
        const bool box = matching.algorithm == 0;
        auto batch = std::make_shared<PrimitiveBatch>(box ? model->GetBoundingBoxGroupGuid()
                                                          : model->GetEllipseGroupGuid());
        // A box that cannot be drawn ends the step without an answer. The comma expression throws
        // away the ellipse's return value and yields false, so an ellipse is still answered, with
        // whatever the batch then holds, even nothing.
        if (box ? !UpdateBoundingBoxPrimitiveBatch(batch) : (UpdateEllipsePrimitiveBatch(batch), false)) {
            return;
        }
        std::string text;
        if (!BatchText(*batch, text)) {
            return;
        }
        // Replaced only once the new text is complete; a failed drawing leaves the earlier text as
        // it was.
        batch_text_ = std::move(text);
    }
    SetNeedToSend(true);
}

// Fills the batch in a fixed order: angle, outline, four primitives for the length, then four for
// the width. The checks come before the first primitive, so a false return means the batch was not
// touched.
bool PointCloudModelMatchingCmd::UpdateBoundingBoxPrimitiveBatch(
    const std::shared_ptr<PrimitiveBatch>& batch) {
    const auto model = MatchingModel();
    if (!model || !batch) {
        return false;
    }
    const scan::PointCloudModelResult& result = model->ModelResult_;
    // Either side out of range suppresses the whole drawing, and the size check guards the four
    // corner accesses below.
    if (!result.shortSideInRange || !result.longSideInRange || result.corners.size() < 4) {
        return false;
    }
    setting::PartMatchingSetting matching;
    {
        auto& settings = setting::CoreSettingManager::Instance();
        // The limits are read again here because the signature passes only the batch. The inner
        // scope frees the lock before the drawing starts.
        const auto lock = settings.Lock();
        matching = settings.PartMatching;
    }
    Point3f p[4];
    for (int i = 0; i < 4; ++i) {
        // The corners are two-dimensional, so the drawing lies flat at z = 0.
        p[i] = {static_cast<float>(result.corners[i].first), static_cast<float>(result.corners[i].second),
                0.0f};
    }
    const std::string& group = model->GetBoundingBoxGroupGuid();
    if (auto angle = batch->AddPrimitive<primitive::FixedAngleIndicatorPrimitive>(
            Primitive::FixedAngleIndicator, kToResultGroup)) {
        angle->SetTargetRunTimeGuid(group);
        angle->z_angle_value = result.angle;
    }
    if (auto outline =
            batch->AddPrimitive<primitive::Polygon3DPrimitive>(Primitive::Polygon3D, kToResultGroup)) {
        outline->SetTargetRunTimeGuid(group);
        outline->line_color = {1.0f, 0.0f, 0.0f, 1.0f};
        outline->points = {p[0], p[1], p[2], p[3]};
    }
    const auto& guids = model->GetResultParameterGuids();
    const auto& limits = matching.boundingBox;
    // The length runs between the midpoints of the edges p[0]-p[3] and p[1]-p[2], so the corners
    // must go round the box with p[0]-p[1] along the long side. Corners (0,0), (10,0), (10,4),
    // (0,4) give a length line from (0,2) to (10,2) and a width line from (5,0) to (5,4). The GUID
    // list holds the short side first, hence index 1 here and index 0 for the width.
    AddDimension(*batch, Mid(p[0], p[3]), Mid(p[1], p[2]), "Length:", static_cast<float>(result.longSide),
                 limits.longMin, limits.longMax, guids[1]);
    AddDimension(*batch, Mid(p[0], p[1]), Mid(p[3], p[2]), "Width:", static_cast<float>(result.shortSide),
                 limits.shortMin, limits.shortMax, guids[0]);
    return true;
}

bool PointCloudModelMatchingCmd::UpdateEllipsePrimitiveBatch(const std::shared_ptr<PrimitiveBatch>&) {
    return false;
}

PointCloudModelMatchingResultCmd::PointCloudModelMatchingResultCmd(const std::string& guid)
    : VekCommand(guid, "PointCloudModelMatchingResultCmd", "PointCloudModelMatchingResultCmd!", 6, true,
                 false, false, false, false) {}

bool PointCloudModelMatchingResultCmd::ConvertToJsonValue(Json::Value& value) const {
    return WriteAnswer(*this, value, "output_result_batch", batch_text_);
}

bool PointCloudModelMatchingResultCmd::ConvertFromJsonValue(const Json::Value&) {
    return false;
}

void PointCloudModelMatchingResultCmd::VekInCoreModulePost() {
    // A command whose core work is done keeps both its flag and its text, so the result is not
    // gathered again.
    if (!core_work_pending) {
        return;
    }
    SetNeedToSend(false);
    setting::PartMatchingSetting matching;
    const auto model = AvailableModel(matching);
    if (!model) {
        return;
    }
    Json::Value value;
    if (matching.algorithm == 0 || matching.algorithm == 1) {
        const auto [first, second] =
            matching.algorithm == 0 ? model->GetBoundingBoxResultParam() : model->GetEllipseResultParam();
        for (const auto& parameter : {first, second}) {
            Json::Value written;
            // A parameter that is null or does not convert is skipped, which can leave fewer than
            // two entries. The first append turns the null value into an array; with nothing
            // appended it stays a JSON null and is still sent.
            if (parameter && parameter->ConvertToJsonValue(written)) {
                value.append(written);
            }
        }
    }
    batch_text_ = utility::JsonToStdString(value);
    SetNeedToSend(true);
}

}  // namespace Quorvane
