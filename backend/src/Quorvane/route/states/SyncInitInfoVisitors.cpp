/*
 * Copies the start-up values of this sensor and of its assist sensors into the tables of
 * CoreSettingManager. The first visitor travels from Logic through ReConstruction to Core,
 * gathering values in its own members on the way and writing them to the settings only in Core.
 * The second runs in Core alone and takes the values of one assist sensor out of a text. Its
 * finish notification is held back until each listed assist has a measuring area in the table, so
 * the visitor that completes the set is the one that reports.
 */
#include "Quorvane/route/states/SyncInitInfoVisitors.h"

#include <spdlog/spdlog.h>
#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraUtility.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/route/control/AssistInfoText.h"
#include "Quorvane/route/control/JobControlUtility.h"
#include "Quorvane/route/control/RunningModule.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace Quorvane::route {
namespace {

// Limits before the cast, since a value above 2147483647 could turn negative: 3000000000 becomes
// 2147483647.
std::int32_t ToSizeEntry(std::uint32_t value) {
    return static_cast<std::int32_t>(
        std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

const std::string SyncInitInfoNotifyName::sync_init_info_vek_finished_notify_ =
    "793BD23F-D75F-4F4A-9231-89E22B53D69E";
const std::string SyncInitInfoNotifyName::sync_all_assist_init_info_vek_finished_notify_ =
    "8AD3EE72-828C-4892-96C3-9FC80D06431E";

SyncInitInfoVekVisitor::SyncInitInfoVekVisitor(bool newProject)
    : SdkVisitor(EModuleTyp_Logic, SyncInitInfoNotifyName::sync_init_info_vek_finished_notify_),
      new_project(newProject) {}

// A manager that is not running leaves the members it would fill as they were, and the route still
// goes on to Core, where they are stored.
void SyncInitInfoVekVisitor::Step(EModuleTyp module) {
    switch (module) {
        case EModuleTyp_Logic:
            if (auto* settings = RunningModule<APPSettingManager>()) {
                const auto lock = settings->Lock();
                point_space_max = settings->point_space_max_;
                point_space_min = settings->point_space_min_;
                point_space_value = settings->point_space_value_;
                device_id = settings->device_id_;
            }
            break;
        case EModuleTyp_ReConstruction:
            if (auto* manager = RunningModule<scan::ReConstructionLightLineManager>()) {
                base_measure_area = manager->GetFactoryMeasuringArea();
                std::tie(init_image_width, init_image_height) = manager->GetInitImageSize();
            }
            if (auto* camera = RunningModule<CamearManager>()) {
                encoder_stamp = camera->GetSensorEncoderStamp();
            }
            break;
        case EModuleTyp_Core:
            StoreInCoreSettings();
            Finish(kDone);
            break;
        default:
            break;
    }
}

namespace {

// A window the desktop program never applied shows the head's own full area,
// not the defaults of the job it came with (another head's area, which this
// head would refuse when the shown window is saved).
void FollowFullAreaUnlessApplied(setting::ActiveAreaSetting& record,
                                 const setting::MeasurementAreaSetting& full) {
    // An uncalibrated head knows no area (all zero): nothing to follow.
    const bool usable = std::isfinite(full[0]) && std::isfinite(full[1]) && std::isfinite(full[2]) &&
                        std::isfinite(full[5]) && full[2] - full[0] >= 0.2 && full[5] - full[1] >= 0.2;
    // An area with full[0] = -10, full[1] = 50, full[2] = 10 and full[5] = 80 is 20 by 30 and
    // usable; all zeros give 0 by 0 and stop here. The isfinite checks are needed because an
    // infinite edge could pass the 0.2 comparison.
    if (record.flags.first || !usable) {
        return;
    }
    const setting::ActiveAreaSetting region = CameraUtility::GetROIValuesByMesausr(full);
    for (std::size_t triple = 0; triple < record.triples.size(); ++triple) {
        for (std::size_t entry = 0; entry < record.triples[triple].size(); ++entry) {
            // Only the second value of each entry changes. The flags stay as they are, so the
            // record still counts as not applied and follows the full area again at the next sync.
            record.triples[triple][entry].second = region.triples[triple][entry].second;
        }
    }
}

}  // namespace

void SyncInitInfoVekVisitor::StoreInCoreSettings() {
    auto& settings = setting::CoreSettingManager::Instance();
    {
        const auto lock = settings.Lock();
        const std::string& deviceId = device_id;
        settings.DevicePointSpacing.spacing = point_space_value;
        settings.DevicePointSpacing.limits = {point_space_min, point_space_max};
        settings.FullAreaTable[deviceId] = base_measure_area;
        settings.MeasurementAreaTable[deviceId] = base_measure_area;
        // Indexing adds a record when this device has none, while the assist visitor below only
        // updates a record that already exists.
        FollowFullAreaUnlessApplied(settings.ActiveAreaTable[deviceId], base_measure_area);
        const std::pair<std::int32_t, std::int32_t> size{ToSizeEntry(init_image_width),
                                                         ToSizeEntry(init_image_height)};
        settings.InitialImageSizeTable[deviceId] = size;
        settings.CurrentImageSizeTable[deviceId] = size;
    }
    // Runs after the tables are filled and with the lock released, so the post-processing finds
    // the new values in place.
    if (new_project) {
        JobControlUtility::PostProcessAfterNewJobInCoreModule();
    }
    const auto lock = settings.Lock();
    // Written last, so whatever the post-processing leaves in this field is replaced by the stamp
    // the visitor brought along.
    settings.EncoderStamp = encoder_stamp;
}

EModuleTyp SyncInitInfoVekVisitor::NextModule(EModuleTyp module) const {
    switch (module) {
        case EModuleTyp_Logic:
            return EModuleTyp_ReConstruction;
        case EModuleTyp_ReConstruction:
            return EModuleTyp_Core;
        default:
            return EModuleTyp_None;
    }
}

SyncAllAssistInitInfoVekVisitor::SyncAllAssistInitInfoVekVisitor(std::string initInfoText,
                                                                 std::vector<std::string> assistIds,
                                                                 std::string senderId)
    : SdkVisitor(EModuleTyp_Core, SyncInitInfoNotifyName::sync_all_assist_init_info_vek_finished_notify_),
      init_info_text(std::move(initInfoText)),
      assist_ids(std::move(assistIds)),
      sender_id(std::move(senderId)) {}

void SyncAllAssistInitInfoVekVisitor::Step(EModuleTyp module) {
    if (module != EModuleTyp_Core) {
        return;
    }
    StoreInCoreSettings();
    // The result is kDone even when the text could not be used; all_present_ in Post decides
    // whether the notification goes out.
    Finish(kDone);
}

// Stores as much as the text holds. Without an area nothing changes; without an image size the
// area stays stored, but all_present_ is not worked out. The area is filed under the id in the
// text, the size under sender_id.
void SyncAllAssistInitInfoVekVisitor::StoreInCoreSettings() {
    const AssistInfoText::Initial info = AssistInfoText::ReadInitial(init_info_text);
    if (!info.base_area) {
        spdlog::warn("job sync: initial information of assist sensor {} holds no measuring area, ignored",
                     sender_id);
        return;
    }
    auto& settings = setting::CoreSettingManager::Instance();
    const auto lock = settings.Lock();
    settings.MeasurementAreaTable[info.base_area->first] = info.base_area->second;
    settings.FullAreaTable[info.base_area->first] = info.base_area->second;
    // As for this sensor's own record: the assist measures its whole area
    // until a window is applied, and the layout's area spans what it measures.
    if (const auto record = settings.ActiveAreaTable.find(info.base_area->first);
        record != settings.ActiveAreaTable.end()) {
        FollowFullAreaUnlessApplied(record->second, info.base_area->second);
    }
    if (!info.image_size) {
        spdlog::warn("job sync: initial information of assist sensor {} holds no image size", sender_id);
        return;
    }
    settings.InitialImageSizeTable[sender_id] = *info.image_size;
    settings.CurrentImageSizeTable[sender_id] = *info.image_size;
    // With assists A and B, the visitor for A stays quiet while B has no entry, and the one for B
    // then finds both. Only the presence of an entry counts, and an empty list gives true.
    all_present_ = std::all_of(assist_ids.begin(), assist_ids.end(), [&](const std::string& id) {
        return settings.MeasurementAreaTable.count(id) != 0;
    });
}

void SyncAllAssistInitInfoVekVisitor::Post(std::uint32_t mask, const std::shared_ptr<IStateNotify>& notify) {
    // Reported only once every assist sensor is there; the next assist's
    // visitor checks again.
    if (result_code_ == kDone && all_present_) {
        SdkVisitor::Post(mask, notify);
    }
}

EModuleTyp SyncAllAssistInitInfoVekVisitor::NextModule(EModuleTyp) const {
    return EModuleTyp_None;
}

}  // namespace Quorvane::route
