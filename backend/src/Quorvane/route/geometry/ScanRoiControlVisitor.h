#pragma once

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/route/control/ControlStepNotify.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Quorvane {

// A window of the laser plane (mm): current, minimum and maximum of the x
// field of view, the measurement range, the x start and the z start.
using RoiRegion = std::array<double, 12>;

// Per device id.
using RoiAreaTable = std::unordered_map<std::string, setting::MeasurementAreaSetting>;
using RoiYOffsetTable = std::unordered_map<std::string, double>;
using RoiImageSizeTable = std::unordered_map<std::string, std::pair<std::int32_t, std::int32_t>>;
using RoiAlignmentTable = std::unordered_map<std::string, setting::SensorTransformationSetting>;

// The region work ended: applied (code 0), refused by the region check
// (codes 1 to 4) or failed (failure says why; nothing more was applied).
class ScanRoiControlNotify : public ControlStepNotify {
public:
    ScanRoiControlNotify(std::string controlId, std::uint16_t refusalCode, std::string failure);
    std::uint16_t refusal_code;
    std::string failure;
};

// The first pass stopped in the core module: the assist sensors must take
// the region before the system's measurement area can be combined.
class RoiNeedAssistProcessNotify : public ControlStepNotify {
public:
    explicit RoiNeedAssistProcessNotify(std::string controlId);
    std::string active_device_id;
    bool sub_sampling = false;
    RoiAlignmentTable alignment;
    double init_point_space = 0.05;
    double cur_point_space = 0.05;
    // Of the stored region only the current values are filled.
    RoiRegion stored_region{};
    bool stored_region_valid = false;
    std::int32_t loop_count = 0;
};

// Applies a region of interest in the modules: core (record, check),
// reconstruction (camera window, spacing, alignment), core (region stored,
// measurement areas, frame rate), reconstruction (trigger spacing), core
// (settings read back), point-cloud generation. On a sensor with assist
// sensors the first pass stops in the second core step and asks its control
// to exchange the region with them; the second pass then carries their
// results.
class ScanRoiControlVisitor : public IModuleVisitor {
public:
    enum Operation : std::int32_t {
        kFullArea = 1,
        kStoredRegion = 2,
        kApply = 3,
        kReset = 4,
        kFullImage = 5
    };

    ScanRoiControlVisitor(std::string controlId, bool hasAssistSensors, std::int32_t operation,
                          const RoiRegion& region);

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override;
    // A module missing on the way ends the work with what it has.
    void OnDropped() override;

    // Why a requested region cannot be taken before any check against the
    // full area (empty when it can): values that are no finite numbers, or a
    // field of view or range below the smallest window.
    static std::string RegionFault(const RoiRegion& region);
    // The point spacing a device's spacing table entry holds after its limits
    // are brought to the sensor's bounds (both doubled when sub-sampling);
    // the entry of this sensor when it is in the matrix, otherwise every
    // entry, the last one answering (0.05 for an empty table). Takes the
    // settings' lock.
    static double RefreshPointSpacing(setting::CoreSettingManager& settings, const std::string& ownDeviceId,
                                      double lower, double upper, bool doubled);

    bool has_assist_sensors;
    std::int32_t operation;
    RoiRegion region;
    // Reconstruction steps run so far; 1 for the second pass.
    std::int32_t pass_counter = 0;
    bool stop = false;
    RoiAreaTable measurement_areas;
    RoiYOffsetTable y_offsets;
    RoiImageSizeTable image_sizes;
    bool assist_results_present = false;
    bool active_is_own = false;
    std::string active_device_id;
    std::string own_device_id;
    bool sub_sampling = false;
    double init_point_space = 0.05;
    double cur_point_space = 0.05;
    RoiRegion stored_region{};
    bool stored_region_valid = false;
    std::uint64_t trigger_spacing = 0;
    double frame_rate = 0.0;
    RoiAlignmentTable alignment;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> group_config;
    std::uint64_t frame_distance = 0;

private:
    enum class Ending { None, Finished, AdjustFrameRate };

    void CoreFirstVisit();
    void CoreSecondVisit();
    void CoreThirdVisit();
    void ReconstructionStep();
    void PointCloudStep();
    void ReadDeviceIds();
    void MergeIntoSettings();
    void StoreRegionRecord();
    void FinishProcedureA();
    void FinishProcedureB();
    void AskForAssists();
    void Refuse(std::uint16_t code);
    void Fail(std::string failure);
    void Report();

    std::string control_id_;
    Ending ending_ = Ending::None;
    bool reported_ = false;
};

}  // namespace Quorvane
