/*
 * Drives ModulesVekLogicUtility at three levels: its static helpers on plain values, single module
 * steps called by hand, and the whole synchronisation visitor walked from module to module. The
 * fixture tests write a job into the core settings, release the lock, run the walk or some of its
 * steps, and then compare the modules, the recording camera and the core settings with the job.
 * Modules and settings are process-wide singletons that outlive one synchronisation, so many tests
 * plant a stale value first or run several jobs in a row to show what is overwritten. The protocol
 * test instead reads the visitors back from the test hub, where their order matters.
 */
#include "Quorvane/route/control/ModulesVekLogicUtility.h"

#include "CommonLib/protocol/AnalogControlVisitor.h"
#include "CommonLib/protocol/AnalogProtocol.h"
#include "CommonLib/protocol/DigitalControlVisitor.h"
#include "CommonLib/protocol/DigitalProtocol.h"
#include "CommonLib/protocol/EthernetAsciiControlVisitor.h"
#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "CommonLib/protocol/EthernetIpControlVisitor.h"
#include "CommonLib/protocol/EthernetIpProtocol.h"
#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ProfinetControlVisitor.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "CommonLib/protocol/SerialPortAsciiControlVisitor.h"
#include "CommonLib/protocol/SerialPortAsciiProtocol.h"

#include "Quorvane/command/CoreFrameAccess.h"
#include "Quorvane/modules/BatchCmdModule.h"
#include "Quorvane/recon/ReConstructionLightLineManager.h"
#include "Quorvane/route/acquisition/SettingControlTestSupport.h"
#include "Quorvane/route/control/CameraWindow.h"
#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/scan/generation/PointCloudGenModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane {
namespace {

using Display = setting::ProfileDisplaySetting;

// Builds a layout with one main sensor named "main" in the given row and column 0. The assists are
// moved in, so a caller passes a temporary or gives up its map.
SensorLayoutInfoType LayoutOf(std::uint32_t mainRow, std::map<std::string, AssistSensorEntry> assists) {
    return {true, "main", MainSensorEntry{"main", mainRow, 0, 0}, std::move(assists), {false, false}};
}

// Both calls work on the same display record, so the second also shows that the two sensors and
// the flags left by the first are cleared. With the main sensor in row 0 and the assist in row 1
// both rows are filled: each row can be chosen, but the view shown is the one of both rows.
TEST(ModulesVekLogicUtility, DataSourcesFollowTheLayoutAndReplaceWhatWasThere) {
    Display display;
    // The stale entry must vanish: with it kept, the list would hold three sensors instead of two.
    display.sensors.emplace_back("stale", 0, 0, true);
    display.top_and_bottom_enable = display.top_and_bottom_show = true;

    // The assist's second and third values, 1 and 2, come back as the second and third values of
    // its data source.
    ModulesVekLogicUtility::RebuildDataSources(LayoutOf(0, {{"assist", {true, 1, 2, 0}}}), true, display);
    ASSERT_EQ(display.sensors.size(), 2u);
    EXPECT_EQ(std::get<0>(display.sensors[0]), "main") << "the main sensor comes first";
    EXPECT_EQ(std::get<0>(display.sensors[1]), "assist");
    EXPECT_EQ(std::get<1>(display.sensors[1]), 1u);
    EXPECT_EQ(std::get<2>(display.sensors[1]), 2u);
    EXPECT_TRUE(display.top_and_bottom_enable && display.top_and_bottom_show);
    EXPECT_TRUE(display.top_enable && display.bottom_enable);
    EXPECT_FALSE(display.top_show || display.bottom_show);

    // With matrixMember false and an assist whose first value is false, no source is left, not
    // even the main sensor, and all six flags drop.
    ModulesVekLogicUtility::RebuildDataSources(LayoutOf(0, {{"assist", {false, 0, 1, 0}}}), false, display);
    EXPECT_TRUE(display.sensors.empty());
    EXPECT_FALSE(display.top_enable || display.top_show || display.bottom_enable || display.bottom_show ||
                 display.top_and_bottom_enable || display.top_and_bottom_show);
}

// The minimum is a floor, while the maximum does not cap the value: 9 stays 9 in the range 1 to 4,
// and 60 stays 60 in 0 to 48.
TEST(ModulesVekLogicUtility, GainIsRaisedToTheSeriesMinimumOnly) {
    struct Case {
        std::int32_t value;
        SeriesStrategy::GainRange range;
        std::uint32_t expected;
    };
    // The value -7 must be compared while still signed; converted to unsigned first it would be a
    // huge number that passes the minimum of 0. The last row has its limits the wrong way round, 5
    // and 1: the value 3 still rises to 5, and the entry's maximum must not end up below its
    // minimum.
    for (const Case& c : std::vector<Case>{{0, {0, 48}, 0},
                                           {0, {1, 4}, 1},
                                           {9, {1, 4}, 9},
                                           {-7, {0, 48}, 0},
                                           {60, {0, 48}, 60},
                                           {3, {5, 1}, 5}}) {
        // The entry's own limits start at 0, so a minimum of 1 or 5 found afterwards was written
        // by the call. The returned gain and the value left in the entry must agree.
        setting::GainSettingRecord entry{c.value, 0, 0};
        EXPECT_EQ(ModulesVekLogicUtility::ApplySeriesGainRange(entry, c.range), c.expected) << c.value;
        EXPECT_EQ(entry.value, static_cast<std::int32_t>(c.expected));
        EXPECT_EQ(entry.min, static_cast<std::int32_t>(c.range.minimum));
        EXPECT_GE(entry.max, entry.min);
    }
}

// The encoder space is counted in quarter steps of the resolution: 0.5 x 4 / 0.001 = 2000. The
// reverse distance is three spacings without the factor of four: 3 x 0.5 / 0.001 = 1500.
TEST(ModulesVekLogicUtility, TriggerCountsSaturateInsteadOfWrapping) {
    setting::TriggerSourceSetting trigger;
    trigger.source.triggerSource = 1;
    trigger.encoder.spacing.value = 0.5f;
    trigger.encoder.autoReverseDistance = true;
    auto counts = ModulesVekLogicUtility::TriggerCountsFor(trigger, 0.0);
    EXPECT_EQ(counts.trigger_space, 2000u) << "a resolution of 0 counts as 0.001";
    EXPECT_EQ(counts.reverse_distance, 1500u) << "three encoder spacings";

    // A negative spacing must give 0; wrapped into an unsigned count it would become an enormous
    // distance between triggers.
    trigger.encoder.spacing.value = -1.0f;
    counts = ModulesVekLogicUtility::TriggerCountsFor(trigger, 0.001);
    EXPECT_EQ(counts.trigger_space, 0u);

    // From here the source is the external input, so the delay is what counts. A delay of 1e9 over
    // a resolution of 1e-12 is 1e21, beyond the largest 64-bit count of about 1.8e19, and so ends
    // at that maximum.
    trigger.source.triggerSource = 2;
    trigger.external.delayUnit = 1;
    trigger.external.delay.value = 1.0e9f;
    counts = ModulesVekLogicUtility::TriggerCountsFor(trigger, 1.0e-12);
    EXPECT_EQ(counts.delay_value, std::numeric_limits<std::uint64_t>::max());
    trigger.external.delayUnit = 0;
    trigger.external.delay.value = -5.0f;
    EXPECT_EQ(ModulesVekLogicUtility::TriggerCountsFor(trigger, 0.001).delay_value, 0u);

    // Converting NaN or a double outside the target's range to an integer is undefined in C++, so
    // such values must be caught before the cast. Ordinary values lose their fraction and are not
    // rounded: 42.9 gives 42.
    EXPECT_EQ(ModulesVekLogicUtility::SaturateToCount(std::nan("")), 0u);
    EXPECT_EQ(ModulesVekLogicUtility::SaturateToCount(1.0e30), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(ModulesVekLogicUtility::SaturateToCount(42.9), 42u);
}

// Runs a visitor through its modules as the hub does and lists them.
std::vector<EModuleTyp> Walk(IModuleVisitor& visitor) {
    std::vector<EModuleTyp> visited;
    // The limit of 20 ends the loop for a visitor that never returns EModuleTyp_None; the list is
    // then too long, and the caller's comparison fails instead of the test hanging.
    for (EModuleTyp module = visitor.GetInitVekModule(); module != EModuleTyp_None && visited.size() < 20;
         module = visitor.GetNexVekModule()) {
        visited.push_back(module);
        // The visitor is told the module before the three update phases run, and is asked for the
        // next module after them. A module that is visited twice therefore goes through all phases
        // both times.
        visitor.EntranceModule(module);
        visitor.PreUpdate();
        visitor.FixedUpdate();
        visitor.PostUpdate();
    }
    return visited;
}

// The batch module takes the job's state, scan model and image source, and
// forgets the tool selected in the job before.
TEST(ModulesVekLogicUtility, TheBatchModuleTakesTheJobAndDropsTheActiveTool) {
    utility::Module<BatchCmdModule>::StartUp(SensorLayoutInfoType{true, "MAIN", {}, {}, {false, false}});
    auto& batch = BatchCmdModule::Instance();
    // The tool and the guard value 42 are planted, so the empty tool and the 0 below can come from
    // nothing but the batch step.
    batch.SetActiveTool("TOOL-OF-THE-JOB-BEFORE");
    batch.UpdateRealtimeCmdGuard(42);
    ModulesVekLogicUtility sync;
    // The utility's fields are filled by hand here. In a full walk the earlier steps fill them,
    // which is why the batch module comes last.
    sync.job_state = 0;
    sync.scan_model = 2;
    sync.active_device_id = "S1";
    sync.VekInBatchModule();
    EXPECT_EQ(batch.ActiveTool(), "");
    EXPECT_EQ(command::ActiveToolRunTimeGuid::Get(), "") << "what the tool commands read";
    EXPECT_EQ(batch.JobState(), 0u);
    EXPECT_EQ(batch.ScanModel(), 2u);
    EXPECT_EQ(batch.ImageSource(), "S1");
    EXPECT_EQ(batch.RealtimeCmdGuard(), 0u);
    // The module is process-wide; left running, it would carry this test's layout into the next
    // one.
    utility::Module<BatchCmdModule>::ShutDown();
}

// The double visit is needed because the two modules feed each other: the reconstruction's first
// pass reports the measuring area, the core's second pass stores it and fixes the trigger
// settings, and the reconstruction's second pass takes those over. Joining the passes would hand
// on values that are not yet there.
TEST(SyncJobInfoToAllModulesVekVisitor, VisitsCoreAndReconstructionTwiceInTheFixedOrder) {
    utility::Module<setting::CoreSettingManager>::StartUp();
    route::SyncJobInfoToAllModulesVekVisitor visitor(EModuleTyp_Logic);
    visitor.SetSensorLayout(LayoutOf(0, {}));
    const auto visited = Walk(visitor);
    // The module is shut down before the checks; they need just the list and the visitor, which
    // keep their own data.
    utility::Module<setting::CoreSettingManager>::ShutDown();
    const std::vector<EModuleTyp> expected{
        EModuleTyp_Logic,          EModuleTyp_Core,          EModuleTyp_ReConstruction,  EModuleTyp_Core,
        EModuleTyp_ReConstruction, EModuleTyp_PointCloudGen, EModuleTyp_MultiSensorSync, EModuleTyp_BatchCmd};
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(visitor.pass, 2u);
    EXPECT_EQ(visitor.result_code_, route::SyncJobInfoToAllModulesVekVisitor::kDone);
    // The layout given to the visitor must have reached the utility that the steps share; its
    // second value is the main sensor's id.
    EXPECT_EQ(std::get<1>(visitor.utility->layout), "main");
}

// The head's camera, also recording what the job's trigger, region and
// line-extraction settings make of it.
class JobSyncCamera : public testing::RecordingHeadCamera {
public:
    // Recorded as 0 or 1, so that the starting value of -1 still tells a call with false from no
    // call at all.
    void SetDoorControlEn(bool enable) override { door_control = enable ? 1 : 0; }
    void SetExtTriggerState(std::uint32_t state) override {
        external_trigger_state = static_cast<int>(state);
    }
    void SetTriSource(ETriggerSource source) override { trigger_source = static_cast<int>(source); }
    void SetRisThresholdValue(std::uint32_t value) override { spot_threshold = static_cast<int>(value); }
    // Passes the value on to the recording base and keeps the whole series, since one
    // synchronisation can set the space more than once and a test may need the first value as well
    // as the last.
    void SetTriggerSpace(std::uint64_t space) override {
        RecordingHeadCamera::SetTriggerSpace(space);
        trigger_spaces.push_back(space);
    }
    // The window is noted as it was asked for, before NonCameraSDK handles it, so a test sees the
    // request even when the call returns false.
    bool SetROIValues(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) override {
        roi = {x, y, width, height};
        return NonCameraSDK::SetROIValues(x, y, width, height);
    }

    // In these four fields -1 means that the setter has not been called. Some tests put it back
    // before a synchronisation, and one case expects it to remain.
    int door_control = -1;
    int external_trigger_state = -1;
    int trigger_source = -1;
    int spot_threshold = -1;
    std::vector<std::int32_t> roi;
    std::vector<std::uint64_t> trigger_spaces;
};

// The settings in which two jobs differ; "Load" puts them where loading the
// job puts them, the core settings.
struct JobSettings {
    // Shown in the trace of a failed check, to tell which of the jobs was active.
    std::string name;
    std::int32_t scan_model = 1;
    std::int32_t sample_method = 1;
    bool collect_intensity = false;
    std::int32_t trigger_source = 0;
    float encoder_spacing = 1.0f;
    setting::SurfaceGenSetting surface_gen;
    setting::PartDetectionSetting part_detection = setting::DefaultPartDetectionSetting();
    setting::AdvanceMaterialSettingRecord advance_material;
    bool region_applied = false;  // else the head's whole area
    bool sub_sampling = false;
    setting::ExposureSettingRecord exposure;
    // Chooses which of the two motion calibrations receives "motion", the global one or the job's
    // own.
    bool global_motion = true;
    setting::MotionCalibrationSetting motion;
    setting::SensorTransformationSetting alignment{};
    double point_spacing = 0.05;
    // What the modules must take from it.
    bool door_control = false;
    bool external_trigger = false;
    std::int32_t scan_strategy = 0;
    // Given in the order in which the camera takes them, shortest first, and not in slot order;
    // both indexes below are positions in this list, counted from 0.
    std::vector<std::uint64_t> exposure_times;
    std::int32_t active_index = 0;
    std::int32_t intensity_index = 0;
};

// Mode 0 stands for one exposure. The walk then expects the reconstruction's multi-exposure flag
// to be off and the active index to be 0.
setting::ExposureSettingRecord SingleExposure(std::int32_t time) {
    setting::ExposureSettingRecord record;
    record.mode = 0;
    record.single = {time, 5, 300000};
    return record;
}

// Slots 0, 1 and 2 at 500, 200 and 800 us; the camera takes them as 200, 500, 800.
setting::ExposureSettingRecord ThreeExposures(std::int32_t activeSlot, std::int32_t intensitySlot) {
    setting::ExposureSettingRecord record;
    record.mode = 1;
    // The active exposure is given as a slot, while the modules work with ranks. Slot 0 holds 500
    // us and is the second shortest, so it becomes rank 1.
    record.multi = {5, 300000, activeSlot};
    record.exposure1 = {true, 500};
    record.exposure2 = {true, 200};
    record.exposure3 = {true, 800};
    // The two slots that are switched off hold 100 us, less than any active one. If they were
    // sorted in with the others they would take ranks 0 and 1 and push the 200 us exposure to rank
    // 2, so the rank checks also show that they are skipped.
    record.exposure4 = {false, 100};
    record.exposure5 = {false, 100};
    record.intensitySelection = {true, intensitySlot};
    return record;
}

// Provides the settings, a simulated head, the point-cloud generator and a recording camera for
// one device, "MAIN". A test loads settings, synchronises, and then looks at the modules through
// their singletons.
class JobSettingsWalkTest : public ::testing::Test {
protected:
    JobSettingsWalkTest()
        : scope_("MAIN", {}),
          head_(scope_.Layout()),
          generator_(scope_.Layout()),
          camera_(std::make_shared<JobSyncCamera>()) {
        // Test and camera manager share this object, so what the modules set during a walk can be
        // read from camera_ afterwards.
        CamearManager::Instance().UseCamera(camera_);
        // Idle at first, as its loop starts.
        PointCloudGenModule::Instance().BeginMainLoop();
        // The pace expected while clouds are generated: 1e6 / 120, a frame period of about 8333
        // us. Without generation the idle rate applies instead.
        PointCloudGenModule::Instance().point_cloud_frame_rate_ = 120;
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.MatrixEditTable["MAIN"] = {true, 0, 0, false, 0};
    }

    // The region the desktop program applied: the middle of the head's area.
    static setting::ActiveAreaSetting MiddleRegion() {
        const auto& manager = scan::ReConstructionLightLineManager::Instance();
        setting::ActiveAreaSetting region =
            CameraUtility::GetROIValuesByMesausr(manager.GetFactoryMeasuringArea());
        using Triple = setting::ActiveAreaSetting::Triple;
        // These are references into the region, so the arithmetic below changes the region itself
        // and not copies of its numbers.
        auto& xStart = region.triples[Triple::XStart][0].second;
        auto& zStart = region.triples[Triple::ZStart][0].second;
        auto& xExtent = region.triples[Triple::XExtent][0].second;
        auto& zRange = region.triples[Triple::ZRange][0].second;
        // Both starts must move before the extents are halved, since the shift is a quarter of the
        // full extent. A start of -40 with an extent of 80 becomes -20 with 40, the middle half;
        // in the other order the shift would be 10 and the region would lie off centre.
        xStart += xExtent / 4;
        zStart += zRange / 4;
        xExtent /= 2;
        zRange /= 2;
        // Marks the region as applied. Load clears this same flag for a job without a region.
        region.flags.first = true;
        return region;
    }

    static void Load(const JobSettings& job) {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.ScanModel = job.scan_model;
        settings.SampleMethod = job.sample_method;
        settings.CollectIntensity = job.collect_intensity;
        // Starts from a fresh record, so that gates, delays and other trigger values of the job
        // before fall back to their defaults; the next two lines then set the source and the
        // spacing.
        settings.TriggerSource = setting::TriggerSourceSetting{};
        settings.TriggerSource.source.triggerSource = job.trigger_source;
        settings.TriggerSource.encoder.spacing.value = job.encoder_spacing;
        settings.SurfaceGen = job.surface_gen;
        settings.PartDetection = job.part_detection;
        settings.AdvanceMaterialSettingTable["MAIN"] = job.advance_material;
        if (job.region_applied) {
            settings.ActiveAreaTable["MAIN"] = MiddleRegion();
        } else {
            // Nothing but the flag is cleared. The numbers of an earlier region stay in the table,
            // so a step that used them without looking at the flag would bring back the old window
            // and be noticed.
            settings.ActiveAreaTable["MAIN"].flags.first = false;
        }
        settings.SubSamplingTable["MAIN"].enabled = job.sub_sampling;
        settings.ExposureSettingTable["MAIN"] = job.exposure;
        // The calibration that is not chosen keeps what an earlier job wrote, so reading the wrong
        // one of the two shows up as a foreign speed or resolution.
        settings.UseGlobalMotionCalibration = job.global_motion;
        (job.global_motion ? settings.GlobalMotionCalibrationSetting : settings.JobMotionCalibrationSetting) =
            job.motion;
        settings.SensorTransformationTable["MAIN"] = job.alignment;
        settings.PointSpacingTable["MAIN"].spacing = job.point_spacing;
    }

    // Takes a new visitor for each run, so no pass count or setting is carried over inside the
    // visitor; what survives between two runs lives in the modules. Callers check for 8 visits,
    // the length of the full walk, before they look at any result.
    static std::vector<EModuleTyp> Synchronise(const SensorLayoutInfoType& layout) {
        route::SyncJobInfoToAllModulesVekVisitor visitor(EModuleTyp_Logic);
        visitor.SetSensorLayout(layout);
        return Walk(visitor);
    }

    // Members are built in this order and destroyed in reverse. The head and the generator are
    // given the scope's layout, so scope_ must stay above them.
    testing::RouteTestHub hub_;
    testing::SettingControlScope scope_;
    testing::SimulatedHead head_;
    testing::PointCloudGenScope generator_;
    std::shared_ptr<JobSyncCamera> camera_;
};

// Switching from a job to one that differs in every setting and back again
// leaves nothing of the other job in any module.
TEST_F(JobSettingsWalkTest, EveryModuleTakesEverySettingOfTheJob) {
    JobSettings profileJob;
    profileJob.name = "profiles on time, own region, one exposure";
    profileJob.advance_material = {0, 10, 128, 0, 1, 1.0, 1, 1, 1};
    profileJob.region_applied = true;
    profileJob.exposure = SingleExposure(1000);
    // The resolution and speed differ from those of the other job, 0.001 and 50 against 0.002 and
    // 80, so a calibration left over from it cannot pass unnoticed.
    profileJob.motion = {{0.001, 0.00001, 1000.0}, 0, {50.0, 0.01, 10000.0}};
    profileJob.exposure_times = {1000};

    JobSettings cloudJob;
    cloudJob.name = "clouds on the encoder, started by the input, sub-sampled, three exposures";
    cloudJob.scan_model = 2;
    cloudJob.sample_method = 0;
    cloudJob.collect_intensity = true;
    cloudJob.trigger_source = 1;
    cloudJob.encoder_spacing = 0.5f;
    // Together with scan model 2 this start control makes the input start the clouds, hence the
    // door control and the external trigger expected further down.
    cloudJob.surface_gen.mode = 2;
    cloudJob.surface_gen.startStopControl = 1;
    std::get<0>(cloudJob.part_detection) = true;
    std::get<2>(cloudJob.part_detection) = 1.5f;
    std::get<9>(cloudJob.part_detection) = 40.0f;
    cloudJob.advance_material = {1, 20, 100, 2, 3, 2.0, 4, 5, 6};
    cloudJob.sub_sampling = true;
    // Slot 2 at 800 us is the active one and becomes rank 2; slot 0 at 500 us gives the intensity
    // and becomes rank 1. The two expected indexes below follow from this.
    cloudJob.exposure = ThreeExposures(2, 0);
    cloudJob.global_motion = false;
    cloudJob.motion = {{0.002, 0.00001, 1000.0}, 7, {80.0, 0.01, 10000.0}};
    cloudJob.alignment = {0.5, 0.0, 0.25, 0.0, 0.0, 0.0};
    cloudJob.point_spacing = 0.1;
    cloudJob.door_control = true;  // the external input works through the door control
    cloudJob.external_trigger = true;
    cloudJob.scan_strategy = 2;
    cloudJob.exposure_times = {200, 500, 800};
    cloudJob.active_index = 2;
    cloudJob.intensity_index = 1;

    for (const JobSettings* job : {&profileJob, &cloudJob, &profileJob}) {
        SCOPED_TRACE(job->name);
        {
            auto& cameraSettings = setting::CoreSettingManager::Instance();
            auto lock = cameraSettings.Lock();
            // An offset that no report gives by chance. It must be replaced by the extent the
            // reconstruction reports, which is compared below.
            cameraSettings.YOffsetTable["MAIN"] = -99.0;  // the previous job's
        }
        Load(*job);
        // The count runs on over all jobs, so it is read before the walk and the difference is
        // checked.
        const std::uint64_t rebuilds = PointCloudGenModule::Instance().RebuildCount();
        ASSERT_EQ(Synchronise(scope_.Layout()).size(), 8u);

        // The reconstruction and its camera.
        const auto& manager = scan::ReConstructionLightLineManager::Instance();
        auto& recon = head_.Reconstruction();
        EXPECT_EQ(recon.GetScanMode(), job->scan_model);
        EXPECT_EQ(manager.GetSampleMethod(), job->sample_method);
        EXPECT_EQ(manager.GetIsCollectIntensity(), job->collect_intensity);
        EXPECT_DOUBLE_EQ(manager.scan_solution_, job->point_spacing);
        EXPECT_EQ(manager.GetScanStrategy(), job->scan_strategy);
        const auto series = SeriesStrategyManager::Instance().GetSeriesStrategy();
        ASSERT_TRUE(series);
        // Material 0 takes the threshold from the sensor series' defaults; any other material
        // brings its own.
        EXPECT_EQ(camera_->spot_threshold,
                  job->advance_material.material != 0
                      ? job->advance_material.spotThreshold
                      : static_cast<int>(series->GetDefaultLightSpotSetting().rising_threshold));
        EXPECT_EQ(recon.GetMultiExposureActiveIndex(),
                  std::make_pair(job->exposure.mode == 1, job->active_index));
        EXPECT_EQ(manager.GetMultiExeIntensitySelIndex(), job->intensity_index);
        std::vector<std::uint64_t> cameraTimes;  // the camera counts its exposures from 1
        // The camera's index runs from 1 and the job's list from 0, so index 1 must hold the
        // shortest time.
        for (std::uint32_t index = 1; index <= job->exposure_times.size(); ++index) {
            cameraTimes.push_back(camera_->exposure[index]);
        }
        EXPECT_EQ(cameraTimes, job->exposure_times);
        EXPECT_EQ(manager.GetAlignmentParams(), job->alignment);
        EXPECT_EQ(camera_->trigger_source, job->trigger_source);
        EXPECT_EQ(camera_->door_control, job->door_control ? 1 : 0);
        EXPECT_EQ(camera_->external_trigger_state, job->external_trigger ? 1 : 0);
        // The region's window in full resolution, or the sub-sampled full image.
        EXPECT_EQ(camera_->drive_mode, job->sub_sampling ? CameraSDK::SubSampled : CameraSDK::FullResolution);
        const auto [roiActive, roi] = manager.GetImageROIValues(false, false);
        EXPECT_EQ(roiActive, job->region_applied);
        if (job->region_applied) {
            // An ASSERT, because the checks below index the vector and would read past its end if
            // no window had been set.
            ASSERT_EQ(camera_->roi.size(), 4u);
            EXPECT_GT(camera_->roi[2], 0);
            EXPECT_LT(camera_->roi[2], camera_->GetCmosMaxImageSize().first / 2 + 64)
                << "half the area's width, not the whole image";
            // The width the camera was given must be the one the reconstruction keeps, since both
            // describe the same part of the image.
            EXPECT_EQ(camera_->roi[2], static_cast<std::int32_t>(std::get<2>(roi)));
        }

        // The core settings keep what the reconstruction reports.
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            EXPECT_EQ(settings.MeasurementAreaTable.at("MAIN"), manager.current_measuring_area_);
            EXPECT_EQ(settings.MainMeasurementArea, std::make_pair(true, manager.current_measuring_area_));
            // The core settings keep the slot and not the rank. For the cloud job slot 0 must
            // still be stored, although the reconstruction was given rank 1.
            EXPECT_EQ(settings.ExposureSettingTable.at("MAIN").intensitySelection.second,
                      job->exposure.intensitySelection.second);
        }
        // Copied under the lock and compared after its release; the copy is needed again for the
        // generator's table.
        std::map<std::string, double> yOffsets;
        {
            auto& cameraSettings = setting::CoreSettingManager::Instance();
            auto lock = cameraSettings.Lock();
            yOffsets = cameraSettings.YOffsetTable;
        }
        EXPECT_DOUBLE_EQ(yOffsets.at("MAIN"), manager.alignment_y_extent_);

        // The point-cloud generator.
        const auto& generator = PointCloudGenModule::Instance();
        EXPECT_EQ(generator.generation_enabled_, job->scan_model == 2);
        // The period is in microseconds, so the rate divides 1e6.
        EXPECT_DOUBLE_EQ(generator.GetFramePeriod(),
                         1e6 / (job->scan_model == 2 ? 120 : PointCloudGenModule::kIdleFrameRate));
        EXPECT_EQ(generator.collect_intensity_, job->collect_intensity);
        EXPECT_EQ(generator.uniform_, job->sample_method == 1);
        EXPECT_EQ(generator.GetSurfaceGenType().mode, job->surface_gen.mode);
        EXPECT_EQ(generator.GetSurfaceGenType().startStopControl, job->surface_gen.startStopControl);
        EXPECT_EQ(generator.GetPartDetectionInfo(), job->part_detection);
        EXPECT_EQ(generator.GetTriggerSrc().source.triggerSource, job->trigger_source);
        EXPECT_EQ(generator.GetTriggerSrc().encoder.spacing.value, job->encoder_spacing);
        EXPECT_DOUBLE_EQ(generator.motion_speed_, job->motion.speed.value);
        EXPECT_DOUBLE_EQ(generator.motion_resolution_, job->motion.resolution.value);
        EXPECT_EQ(generator.exposure_count_, job->exposure_times.size());
        EXPECT_DOUBLE_EQ(generator.x_spacing_, job->point_spacing);
        EXPECT_EQ(generator.alignment_table_.at("MAIN"), job->alignment);
        EXPECT_EQ(generator.measurement_area_table_.at("MAIN"), manager.current_measuring_area_);
        // The generator keeps two areas apart: the table holds the current area, which a region
        // narrows, while this one stays the head's factory area.
        EXPECT_EQ(generator.measuring_area_, manager.GetFactoryMeasuringArea());
        // The core settings use an ordered map and the generator an unordered one. The two types
        // cannot be compared directly, so the entries are copied into the generator's type.
        const std::unordered_map<std::string, double> expectedOffsets(yOffsets.begin(), yOffsets.end());
        EXPECT_EQ(generator.y_offset_table_, expectedOffsets);
        EXPECT_EQ(generator.image_size_table_.at("MAIN"), recon.GetCameraImageSize());
        // Buffers exist only while clouds are generated: the cloud under way is
        // dropped once, and without generation they are rebuilt when it starts.
        const bool generating = job->scan_model == 2;
        // Many settings reach the generator in one walk, yet the buffers may be rebuilt once at
        // most.
        EXPECT_EQ(generator.RebuildCount(), rebuilds + (generating ? 1 : 0));
        EXPECT_EQ(generator.dirty_, !generating);
    }
}

// The output protocols' workers follow the job made current: its stored
// settings of all eight protocols go to their visitors in order, without a
// reply to anyone.
TEST_F(JobSettingsWalkTest, TheCoreStepHandsEachJobsStoredModbusSettingsToItsVisitor) {
    // The protocol manager may already be running. The test starts and stops it only if it was
    // not, so that it does not take it away from another user.
    const bool ownManager = !utility::Module<outpro::ProtocolManager>::IsStartedUp();
    if (ownManager) {
        outpro::ProtocolManager::StartUp();
    }
    auto& protocols = outpro::ProtocolManager::Instance();
    struct Case {
        const char* job;
        bool enabled;
        std::uint32_t port;
        bool little_endian;
        bool cache;
    };
    // The second job turns each flag round and changes the port, so a value left from the first
    // job fails in any of the checks.
    const Case cases[] = {{"J1", true, 15031, true, false}, {"J2", false, 10051, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        // The key must be set before the protocols are initialised and fetched, so that the values
        // written below belong to this job.
        protocols.SetCurrentKey(c.job);
        protocols.InitProtocols();
        auto modbus = std::dynamic_pointer_cast<outpro::ModbusProtocol>(
            protocols.GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Modbus));
        modbus->protocol_enable = c.enabled;
        modbus->server_port = c.port;
        modbus->little_endian = c.little_endian;
        modbus->enable_cache = c.cache;
        auto ethernetAscii = std::dynamic_pointer_cast<outpro::EthernetAsciiProtocol>(
            protocols.GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetAscii));
        ethernetAscii->protocol_enable = c.enabled;
        // One above the Modbus port, 15032 against 15031, so that mixed-up settings of the two
        // protocols are noticed.
        ethernetAscii->control_port = c.port + 1;
        auto serialAscii = std::dynamic_pointer_cast<outpro::SerialPortAsciiProtocol>(
            protocols.GetProtocol(outpro::EProtocolType_SerialPort, outpro::EThernetSubType_SerialPortAscii));
        // This is a copy; the changed rate reaches the protocol through SetSettings below.
        outpro::AsciiOutputSettings serialSettings = serialAscii->GetSettings();
        serialSettings.operate_or_rate = c.little_endian ? 9600 : 115200;
        serialAscii->SetSettings(serialSettings);
        // Each digital line and the analog output with settings of its own.
        for (const auto channel : {outpro::EThernetSubType_Digital3, outpro::EThernetSubType_Digital4}) {
            auto digital = std::dynamic_pointer_cast<outpro::DigitalProtocol>(
                protocols.GetProtocol(outpro::EProtocolType_Digital, channel));
            digital->protocol_enable = c.enabled && channel == outpro::EThernetSubType_Digital4;
            digital->settings.trigger_event = channel;
            digital->send_selection = {{c.port, true}};
        }
        auto analog = std::dynamic_pointer_cast<outpro::AnalogProtocol>(
            protocols.GetProtocol(outpro::EProtocolType_Analog, outpro::EThernetSubType_Analog));
        analog->protocol_enable = c.enabled;
        // The remainder keeps the value below 4096 and different for each job: 15031 gives 2743
        // and 10051 gives 1859.
        analog->settings.ad_max = static_cast<std::int16_t>(c.port % 4096);
        protocols.GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Profinet)
            ->protocol_enable = !c.enabled;
        auto eip = std::dynamic_pointer_cast<outpro::EthernetIpProtocol>(
            protocols.GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetIp));
        eip->protocol_enable = c.enabled;
        eip->byte_order = c.little_endian ? 0 : 1;
        // The record has two switches, and in both jobs they hold opposite values. The visitor
        // must carry them apart, protocol_enable as "enable" and this one as
        // "protocol_enable_copy".
        eip->enable = c.cache;
        ModulesVekLogicUtility utility;
        // The logic step must come first, since it supplies the layout the core step works with.
        utility.VekInLogicModule(scope_.Layout());
        utility.VekInCoreModule(1);
        // The visitors are taken from the hub one by one, so the order of these blocks is part of
        // the check: a visitor out of place makes the cast below give null and the test stops
        // there.
        auto posted = hub_.Next(testing::HubMessage::Visitor);
        ASSERT_TRUE(posted);
        auto visitor = std::dynamic_pointer_cast<ModbusControlVisitor>(posted->visitor);
        ASSERT_TRUE(visitor);
        EXPECT_EQ(visitor->enable, c.enabled);
        EXPECT_EQ(visitor->server_port, static_cast<std::int32_t>(c.port));
        EXPECT_EQ(visitor->little_endian, c.little_endian);
        EXPECT_EQ(visitor->enable_cache, c.cache);
        EXPECT_FALSE(visitor->notify_config_finished);

        // Then the two ASCII outputs, with the job's own settings.
        auto ethernetPosted = hub_.Next(testing::HubMessage::Visitor);
        ASSERT_TRUE(ethernetPosted);
        auto ethernet = std::dynamic_pointer_cast<EthernetAsciiControlVisitor>(ethernetPosted->visitor);
        ASSERT_TRUE(ethernet);
        EXPECT_EQ(ethernet->enable, c.enabled);
        EXPECT_EQ(ethernet->control_port, c.port + 1);
        EXPECT_FALSE(ethernet->notify_config_finished);
        for (const std::uint8_t channel : {3, 4}) {
            auto digitalPosted = hub_.Next(testing::HubMessage::Visitor);
            ASSERT_TRUE(digitalPosted);
            auto digital = std::dynamic_pointer_cast<DigitalControlVisitor>(digitalPosted->visitor);
            ASSERT_TRUE(digital);
            EXPECT_EQ(digital->channel, channel);
            EXPECT_EQ(digital->protocol_enable, c.enabled && channel == 4);
            EXPECT_EQ(digital->settings.trigger_event, channel);
            EXPECT_EQ(digital->send_selection, (std::map<std::uint64_t, bool>{{c.port, true}}));
            EXPECT_FALSE(digital->notify_config_finished);
        }
        auto analogPosted = hub_.Next(testing::HubMessage::Visitor);
        ASSERT_TRUE(analogPosted);
        auto analogVisitor = std::dynamic_pointer_cast<AnalogControlVisitor>(analogPosted->visitor);
        ASSERT_TRUE(analogVisitor);
        EXPECT_EQ(analogVisitor->protocol_enable, c.enabled);
        EXPECT_EQ(analogVisitor->settings.ad_max, static_cast<std::int16_t>(c.port % 4096));
        EXPECT_FALSE(analogVisitor->notify_config_finished);
        auto serialPosted = hub_.Next(testing::HubMessage::Visitor);
        ASSERT_TRUE(serialPosted);
        auto serial = std::dynamic_pointer_cast<SerialPortAsciiControlVisitor>(serialPosted->visitor);
        ASSERT_TRUE(serial);
        EXPECT_EQ(serial->settings.operate_or_rate, c.little_endian ? 9600U : 115200U);
        EXPECT_FALSE(serial->notify_config_finished);
        // PROFINET and EtherNet/IP take the last two slots.
        auto pnetPosted = hub_.Next(testing::HubMessage::Visitor);
        ASSERT_TRUE(pnetPosted);
        auto pnet = std::dynamic_pointer_cast<ProfinetControlVisitor>(pnetPosted->visitor);
        ASSERT_TRUE(pnet);
        EXPECT_EQ(pnet->enable, !c.enabled);
        EXPECT_FALSE(pnet->notify_config_finished);
        // The posted visitor has not run yet; its own walk is to begin at the logic module.
        EXPECT_EQ(pnet->GetInitVekModule(), EModuleTyp_Logic);
        auto eipPosted = hub_.Next(testing::HubMessage::Visitor);
        ASSERT_TRUE(eipPosted);
        auto eipVisitor = std::dynamic_pointer_cast<EthernetIpControlVisitor>(eipPosted->visitor);
        ASSERT_TRUE(eipVisitor);
        EXPECT_EQ(eipVisitor->enable, c.enabled);
        EXPECT_EQ(eipVisitor->byte_order, c.little_endian ? 0 : 1);
        EXPECT_EQ(eipVisitor->protocol_enable_copy, c.cache);
        EXPECT_FALSE(eipVisitor->notify_config_finished);
        EXPECT_EQ(eipVisitor->GetInitVekModule(), EModuleTyp_Logic);
    }
    if (ownManager) {
        outpro::ProtocolManager::ShutDown();
    }
}

// Selections are stored as slots but handed on as ranks. The first three rows trace that: slot 0
// at 500 us is rank 1, slot 1 at 200 us is rank 0, slot 2 at 800 us is rank 2, and for these the
// stored slot is left as it was.
TEST_F(JobSettingsWalkTest, AnIntensityNoExposureOfTheJobCarriesIsResetToTheFirst) {
    struct Case {
        const char* what;
        std::int32_t intensitySlot;
        std::int32_t intensityIndex;  // rank in the order of time
        std::int32_t storedSlot;
    };
    const Case cases[] = {
        {"the 500 us exposure", 0, 1, 0}, {"the 200 us exposure", 1, 0, 1},
        {"the 800 us exposure", 2, 2, 2}, {"a slot that is switched off", 3, 0, 0},
        {"no slot at all", 9, 0, 0},      {"a negative slot", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.ExposureSettingTable["MAIN"] = ThreeExposures(0, c.intensitySlot);
        }
        // No row expects 7, so a first pass that leaves the index alone is noticed.
        head_.Reconstruction().SetMultiExposureIndensitySelIndex(7);  // the previous job's
        ModulesVekLogicUtility utility;
        utility.VekInLogicModule(scope_.Layout());
        utility.VekInCoreModule(1);
        EXPECT_EQ(utility.intensity_index, c.intensityIndex);
        EXPECT_EQ(utility.exposures.pick_index, 1) << "slot 0 is the second in time";
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            EXPECT_EQ(settings.ExposureSettingTable.at("MAIN").intensitySelection.second, c.storedSlot);
        }
        // The core step has just worked out the rank in the utility; this step passes it on to the
        // reconstruction, so the two must run in this order on the same object.
        utility.VekInRecModule(1);
        EXPECT_EQ(scan::ReConstructionLightLineManager::Instance().GetMultiExeIntensitySelIndex(),
                  c.intensityIndex);
    }
}

TEST_F(JobSettingsWalkTest, TheStationaryAlignmentCountsTheSensorsOfTheMatrix) {
    {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.MatrixEditSize.columns = 3;  // the main sensor and two assists
        // Starts at 1, so the 3 found afterwards was taken from the matrix's columns by the core
        // step.
        settings.Alignment.stationary.value2 = {false, 1};
    }
    ModulesVekLogicUtility utility;
    utility.VekInLogicModule(scope_.Layout());
    utility.VekInCoreModule(1);
    // The lock is taken after the core step and held to the end of the test, as the settings are
    // read directly below.
    auto& settings = setting::CoreSettingManager::Instance();
    auto lock = settings.Lock();
    EXPECT_EQ(settings.Alignment.stationary.value2.second, 3);
}

// The input that starts and stops variable-length clouds drives the door
// control whichever source triggers the frames.
TEST_F(JobSettingsWalkTest, TheDoorControlFollowsTheSourcesFlagOrTheCloudsExternalStart) {
    struct Case {
        const char* what;
        std::int32_t source;
        bool gate;
        std::int32_t scanModel;
        std::int32_t startStopControl;
        int doorControl;
        int externalTrigger;
    };
    // The external start counts for clouds alone: the first row has the start control set too, but
    // with scan model 1 neither output is switched on. A gate switches on the door control and
    // leaves the external trigger at 0, while a start by the input switches on both.
    const Case cases[] = {
        {"time, gate off, profiles", 0, false, 1, 1, 0, 0},
        {"time, gate on", 0, true, 1, 0, 1, 0},
        {"time, clouds started by the input", 0, false, 2, 1, 1, 1},
        {"time, clouds started by software", 0, false, 2, 0, 0, 0},
        {"encoder, gate off", 1, false, 2, 0, 0, 0},
        {"encoder, gate on", 1, true, 1, 0, 1, 0},
        {"encoder, clouds started by the input", 1, false, 2, 1, 1, 1},
        {"external input: no door control, the cloud's input still armed", 2, true, 2, 1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.ScanModel = c.scanModel;
            // Set for all rows, those with profiles included, so the mode by itself must not arm
            // the input.
            settings.SurfaceGen.mode = 2;
            settings.SurfaceGen.startStopControl = c.startStopControl;
            settings.TriggerSource.source.triggerSource = c.source;
            // The gate is set in the record of the selected source and cleared in the other, so no
            // gate of an earlier row lasts into this one. With source 2 both are off.
            settings.TriggerSource.time.gate = c.source == 0 && c.gate;
            settings.TriggerSource.encoder.gate = c.source == 1 && c.gate;
        }
        // Put back before each walk; otherwise the value of the row before could pass for a call,
        // and the last row could not show that the door control was left alone.
        camera_->door_control = camera_->external_trigger_state = -1;
        ASSERT_EQ(Synchronise(scope_.Layout()).size(), 8u);
        EXPECT_EQ(camera_->door_control, c.doorControl);
        EXPECT_EQ(camera_->external_trigger_state, c.externalTrigger);
    }
}

TEST_F(JobSettingsWalkTest, AnEncoderWithoutResolutionCountsAsOneMicrometrePerStep) {
    {
        auto& settings = setting::CoreSettingManager::Instance();
        auto lock = settings.Lock();
        settings.ScanModel = 1;
        settings.TriggerSource.source.triggerSource = 1;
        settings.TriggerSource.encoder.spacing.value = 0.5f;
        settings.UseGlobalMotionCalibration = true;
        settings.GlobalMotionCalibrationSetting.resolution.value = 0.0;
    }
    // Drops what was recorded earlier, so that the first entry below belongs to this walk.
    camera_->trigger_spaces.clear();
    ASSERT_EQ(Synchronise(scope_.Layout()).size(), 8u);
    // Taking the front of an empty vector is undefined, so the test must stop here if no space was
    // set.
    ASSERT_FALSE(camera_->trigger_spaces.empty());
    EXPECT_EQ(camera_->trigger_spaces.front(), 2000u) << "0.5 mm x 4 / 0.001 mm";
    // The last value is checked as well, because the space is fixed again in the second pass; both
    // times the missing resolution must be replaced in the same way.
    EXPECT_EQ(camera_->trigger_spaces.back(), 2000u);
}

// Generation follows the scan mode through the generator's own switch: the
// loop's pace changes, and the buffers are rebuilt when it starts and let go
// when it stops.
TEST_F(JobSettingsWalkTest, TheScanModelSwitchesGenerationAndItsPace) {
    struct Case {
        std::int32_t scanModel;
        bool generating;
        std::uint32_t rate;
    };
    auto& generator = PointCloudGenModule::Instance();
    // On, off and on again: the generator starts idle, so both switches to model 2 must rebuild
    // the buffers once, and the switch to model 1 must not.
    for (const Case& c :
         {Case{2, true, 120}, Case{1, false, PointCloudGenModule::kIdleFrameRate}, Case{2, true, 120}}) {
        SCOPED_TRACE(c.scanModel);
        {
            auto& settings = setting::CoreSettingManager::Instance();
            auto lock = settings.Lock();
            settings.ScanModel = c.scanModel;
        }
        const std::uint64_t rebuilds = generator.RebuildCount();
        ASSERT_EQ(Synchronise(scope_.Layout()).size(), 8u);
        EXPECT_EQ(generator.generation_enabled_, c.generating);
        EXPECT_DOUBLE_EQ(generator.GetFramePeriod(), 1e6 / c.rate);
        EXPECT_EQ(generator.RebuildCount(), rebuilds + (c.generating ? 1 : 0));
        // Two pools exist while clouds are generated, and stopping must release both.
        EXPECT_EQ(generator.PoolCount(), c.generating ? 2 : 0);
    }
}

// A job without a region of its own after one with a region: the camera
// reads the head's whole measuring area again, not the window the job
// before set.
TEST_F(JobSettingsWalkTest, AJobWithoutARegionReadsTheHeadsWholeArea) {
    // A reference to the one manager, so the area read in each round is the one that round's walk
    // has set.
    const auto& manager = scan::ReConstructionLightLineManager::Instance();
    JobSettings withRegion;
    withRegion.region_applied = true;
    withRegion.exposure = SingleExposure(1000);
    JobSettings withoutRegion;
    withoutRegion.exposure = SingleExposure(1000);
    // The two jobs alternate twice, so the change is checked in both directions, including a
    // region that comes back after the whole area was read.
    for (const JobSettings* job : {&withRegion, &withoutRegion, &withRegion, &withoutRegion}) {
        SCOPED_TRACE(job->region_applied ? "with a region" : "without a region");
        Load(*job);
        // Emptied before each walk; a window kept from the round before would otherwise satisfy
        // the size check.
        camera_->roi.clear();
        ASSERT_EQ(Synchronise(scope_.Layout()).size(), 8u);
        ASSERT_EQ(camera_->roi.size(), 4u) << "the camera took no window";
        // The third value of a camera window is its field of view in x. It must match the width of
        // the reported area, the difference between that area's values 2 and 0.
        const double expectedWidth = job->region_applied ? std::get<2>(route::CameraWindowOf(MiddleRegion()))
                                                         : std::get<2>(route::FullRangeCameraWindow());
        EXPECT_NEAR(manager.current_measuring_area_[2] - manager.current_measuring_area_[0], expectedWidth,
                    1e-3);
        const std::int32_t halfImage = camera_->GetCmosMaxImageSize().first / 2;
        if (job->region_applied) {
            EXPECT_LT(camera_->roi[2], halfImage + 64);
        } else {
            // The same limit parts the two jobs: the middle region takes half of the area's width
            // and must stay below it, the whole area must lie above it.
            EXPECT_GT(camera_->roi[2], halfImage + 64) << "the whole area's window";
        }
    }
}
}  // namespace
}  // namespace Quorvane
