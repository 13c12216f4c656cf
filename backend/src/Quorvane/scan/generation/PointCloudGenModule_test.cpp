#include "Quorvane/scan/generation/PointCloudGenModule.h"

#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/CameraTestSupport.h"
#include "Quorvane/records/ProfileData.h"
#include "Quorvane/scan/ScanPointCloudMesh.h"
#include "Quorvane/scan/ScanProPointCloud.h"
#include "Quorvane/scan/generation/GenerationTestSupport.h"
#include "Quorvane/scan/generation/PointCloudResampleThread.h"

#include <gtest/gtest.h>

namespace Quorvane {
namespace {

SensorLayoutInfoType GenLayout() {
    return SensorLayoutInfoType{false, "A", MainSensorEntry{"A", 5, 6, 0}, {}, {false, false}};
}

// External-input trigger at 1 mm a row, fixed length: one row per millimetre.
setting::TriggerSourceSetting ExternalRows(float spacing = 1.0f) {
    setting::TriggerSourceSetting trigger;
    trigger.source.triggerSource = 2;
    trigger.external.ySpacing.value = spacing;
    return trigger;
}

setting::SurfaceGenSetting FixedLength(double length) {
    setting::SurfaceGenSetting surface;
    surface.mode = 1;
    surface.fixedLength = length;
    return surface;
}

MatchedProfileTypePtr GenProfileOf(std::uint64_t frameNumber, std::vector<double> heights) {
    auto profile = std::make_shared<scan::ProfileData>();
    profile->uniform_sampling = true;
    profile->resolution_x = 1.0;
    profile->resolution_z = 1.0;
    profile->profile_data_z32 = std::move(heights);
    auto frame = std::make_shared<MatchedProfileType>();
    frame->first = FrameKey{frameNumber, frameNumber * 50000, 0};
    frame->second["A"] = std::make_tuple(0u, 0u, std::move(profile));
    return frame;
}

MatchedProfileTypePtr GenProfile(std::uint64_t frameNumber, double height, std::size_t points = 8) {
    return GenProfileOf(frameNumber, std::vector<double>(points, height));
}

class GenModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        PointCloudResampleThread::ClearPointCloudCountValue();
        NewModule();
    }
    void TearDown() override {
        module->EndMainLoop();
        module.reset();
    }
    // A module in its first state, after the one before has ended.
    void NewModule() {
        if (module) {
            TearDown();
        }
        module = std::make_unique<PointCloudGenModule>(GenLayout());
        module->BeginMainLoop();
        module->measurement_area_table_["A"] = {0.0, 0.0, 8.0, 0.0, 0.0, 60.0, 0.0, 0.0};
        module->image_size_table_["A"] = {8, 1};
        module->x_spacing_ = 1.0;
        module->SetTriggerSrc(ExternalRows());
        module->SetSurfaceGenType(FixedLength(100.0));
    }
    void Activate() {
        module->SwitchGeneration(true, 100);
        module->DirtyUpdate();
    }
    FrameMemoryManager& Memory() { return modules.Memory(); }
    // One profile through the loop, after the resample thread has caught up.
    void Feed(const MatchedProfileTypePtr& frame) {
        ASSERT_TRUE(
            testing::EventuallyTrue([] { return PointCloudResampleThread::GetIns()->GetListSize() == 0; }));
        Memory().point_cloud_frame_queue_->enqueue(frame);
        module->FixedUpdate();
    }
    std::vector<std::shared_ptr<FrameMemoryManager::PointCloudFrame>> Drain() {
        std::vector<std::shared_ptr<FrameMemoryManager::PointCloudFrame>> frames;
        std::shared_ptr<FrameMemoryManager::PointCloudFrame> frame;
        while (Memory().sampled_point_cloud_queue_->try_dequeue(frame)) {
            frames.push_back(frame);
        }
        return frames;
    }

    testing::CameraModules modules{"Q2105"};
    std::unique_ptr<PointCloudGenModule> module;
};

TEST_F(GenModuleTest, ActivationBuildsTheGeometryAndANewScanPeriod) {
    Activate();
    EXPECT_EQ(module->TotalRows(), 100);
    EXPECT_DOUBLE_EQ(module->YResolution(), 1.0);
    EXPECT_EQ(module->PoolCount(), 2);
    EXPECT_TRUE(module->RestartNeeded());
    const FramePeriodInfo info = module->GetCurFramePeriodInfo();
    EXPECT_EQ(info.max_row, 100);
    EXPECT_DOUBLE_EQ(info.max_len, 100.0);
    EXPECT_EQ(info.cur_row, 0);
    EXPECT_EQ(info.sample_count, 0);
    EXPECT_EQ(module->ColumnTable().count("A"), 1u);
}

// Before any settings arrive: fixed length 10 mm (maximum 20 mm, one tick a
// revolution), time mode at 100 Hz with 0.001 mm encoder spacing and no
// backward tracking, 1 mm rows in the external and software modes, part
// detection off with every value 0 but the longest part, 10 mm.
TEST(GenModuleStartTest, AFreshModuleHoldsItsOwnStartingSettings) {
    const PointCloudGenModule module(GenLayout());
    const setting::SurfaceGenSetting& surface = module.GetSurfaceGenType();
    EXPECT_EQ(surface.mode, 1);
    EXPECT_EQ(surface.fixedStartTrigger, 0);
    EXPECT_DOUBLE_EQ(surface.fixedLength, 10.0);
    EXPECT_DOUBLE_EQ(surface.maximumLength, 20.0);
    EXPECT_EQ(surface.startStopControl, 0);
    EXPECT_FALSE(surface.softwareStartStop);
    EXPECT_DOUBLE_EQ(surface.countsPerRevolution, 1.0);

    const setting::TriggerSourceSetting& trigger = module.GetTriggerSrc();
    EXPECT_EQ(trigger.source.triggerSource, 0);
    EXPECT_FLOAT_EQ(trigger.source.maxFrameRate, 100.0f);
    EXPECT_FLOAT_EQ(trigger.time.frameRate.value, 100.0f);
    EXPECT_FLOAT_EQ(trigger.encoder.spacing.value, 0.001f);
    EXPECT_EQ(trigger.encoder.traceMode, 0);
    EXPECT_FLOAT_EQ(trigger.external.ySpacing.value, 1.0f);
    EXPECT_FLOAT_EQ(trigger.software.ySpacing.value, 1.0f);

    EXPECT_EQ(module.GetPartDetectionInfo(),
              setting::PartDetectionSetting(false, 0u, 0.0f, 0u, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f,
                                            {false, false, 0.0f, 0.0f}));
}

// The settings' detection defaults differ from the starting values, so they
// reach the segmentation parameters.
TEST_F(GenModuleTest, TheFirstDetectionSettingsAreTakenOver) {
    module->SetPartDetectionInfo(setting::DefaultPartDetectionSetting());
    EXPECT_EQ(module->GetPartDetectionInfo(), setting::DefaultPartDetectionSetting());
    const scan::PointCloudScanNew::PartDetectParam& param = module->GetPartDetectParam();
    EXPECT_DOUBLE_EQ(param.gapWidth, 2.0);
    EXPECT_DOUBLE_EQ(param.gapLength, 2.0);
    EXPECT_DOUBLE_EQ(param.minArea, 2.0);
    EXPECT_DOUBLE_EQ(param.maxPartLength, 10.0);
}

TEST_F(GenModuleTest, GeometriesTheCloudsCannotHoldAreRefused) {
    struct Case {
        const char* name;
        float spacing;
        double length;
        std::uint32_t framesPerRow;
    };
    const Case cases[] = {
        {"over 60000 rows", 0.001f, 100.0, 1},
        {"zero y resolution", 0.0f, 100.0, 1},
        {"zero frames per row", 1.0f, 100.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        module->SetTriggerSrc(ExternalRows(c.spacing));
        module->SetSurfaceGenType(FixedLength(c.length));
        module->exposure_count_ = c.framesPerRow;
        module->dirty_ = true;
        module->generation_enabled_ = false;
        Activate();
        EXPECT_EQ(module->PoolCount(), 0);
        EXPECT_TRUE(module->dirty_);  // rebuilt once the settings allow it
        module->SwitchGeneration(false, 100);
        module->DirtyUpdate();
    }
    module->SetTriggerSrc(ExternalRows(1.0f));
    module->exposure_count_ = 1;
    Activate();
    EXPECT_EQ(module->PoolCount(), 2);
}

TEST_F(GenModuleTest, SurfaceSettingsChangeOnlyWhatDiffers) {
    const std::uint64_t restarts = module->RestartCount();
    module->SetSurfaceGenType(FixedLength(100.0));
    EXPECT_FALSE(module->restart_requested_);
    setting::SurfaceGenSetting external = FixedLength(100.0);
    external.startStopControl = 1;
    module->SetSurfaceGenType(external);
    EXPECT_TRUE(module->restart_requested_);
    EXPECT_EQ(module->RestartCount(), restarts);
}

TEST_F(GenModuleTest, FixedLengthWithoutDetectionGivesWholeBuffersOfTheConfiguredRows) {
    Activate();
    for (std::uint64_t n = 0; n <= 200; ++n) {
        Feed(GenProfile(n, 5.0));
    }
    ASSERT_TRUE(testing::EventuallyTrue(
        [&] { return PointCloudResampleThread::GetIns()->GetListSize() == 0 && module->PoolCount() == 1; }));
    const auto frames = Drain();
    ASSERT_EQ(frames.size(), 2u);
    std::string firstGroup;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto& frame = *frames[i];
        const auto& [id, type, counter] = std::get<0>(frame).first;
        EXPECT_EQ(type, FrameMemoryManager::kSequenceSingle);
        EXPECT_EQ(counter, 1u);
        EXPECT_EQ(id.size(), 36u);
        EXPECT_NE(id, firstGroup);  // each buffer a group of its own
        firstGroup = id;
        EXPECT_EQ(std::get<0>(std::get<4>(frame)), i * 100);  // the buffer's first frame
        ASSERT_EQ(std::get<1>(frame).count("A"), 1u);
        const auto& [first, second, mesh] = std::get<1>(frame).at("A");
        EXPECT_EQ(first, 5u);
        EXPECT_EQ(second, 6u);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->height_, 100);
        // Every cell of every row holds the profile's height.
        ASSERT_EQ(mesh->heights16_.size(), 800u);
        for (const std::int16_t code : mesh->heights16_) {
            ASSERT_LT(code, scan::SInvalidValue16);
            EXPECT_NEAR(code * mesh->z_pitch_ + mesh->z_offset_, 5.0, 1e-9);
        }
    }
    // Frame 200 opened the third buffer at row 0.
    EXPECT_EQ(module->CurrentRow(), 0);
    EXPECT_EQ(module->GetCurFramePeriodInfo().cur_row, 0);
}

TEST_F(GenModuleTest, AVariableLengthScanKeepsOneGroupUntilItsSoftwareStop) {
    setting::SurfaceGenSetting variable;
    variable.mode = 2;
    variable.maximumLength = 20.0;  // 20 rows a buffer
    variable.softwareStartStop = true;
    module->SetSurfaceGenType(variable);
    Activate();
    ASSERT_EQ(module->TotalRows(), 20);
    std::vector<std::shared_ptr<FrameMemoryManager::PointCloudFrame>> frames;
    for (std::uint64_t n = 0; n < 50; ++n) {
        Feed(GenProfile(n, 3.0));
        for (auto& frame : Drain()) {  // a consumer keeping up
            frames.push_back(frame);
        }
    }
    module->SetSoftCtrlStatusInVariableLengthMode(false);
    module->restart_requested_ = true;  // as every finished control request does
    module->DirtyUpdate();
    module->FixedUpdate();
    ASSERT_TRUE(testing::EventuallyTrue([&] {
        for (auto& frame : Drain()) {
            frames.push_back(frame);
        }
        return frames.size() >= 3;
    }));
    ASSERT_EQ(frames.size(), 3u);
    const std::int32_t types[] = {1, 4, 48};
    const std::int32_t rows[] = {20, 20, 10};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& [id, type, counter] = std::get<0>(*frames[i]).first;
        EXPECT_EQ(id, std::get<0>(std::get<0>(*frames[0]).first));
        EXPECT_EQ(type, types[i]);
        EXPECT_EQ(counter, i + 1);
        const auto& mesh = std::get<2>(std::get<1>(*frames[i]).at("A"));
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->height_, rows[i]);
    }
    // Stopped: the next profile is not inserted and the progress shows row 0.
    Feed(GenProfile(50, 3.0));
    EXPECT_EQ(module->CurrentRow(), -1);
    EXPECT_EQ(module->GetCurFramePeriodInfo().cur_row, 0);
}

// Started by the external input: nothing is inserted before the input
// rises; from its rise the rows fill, and its fall hands them over as one
// cloud.
TEST_F(GenModuleTest, AnExternallyStartedScanRunsFromTheInputsRiseToItsFall) {
    setting::SurfaceGenSetting variable;
    variable.mode = 2;
    variable.maximumLength = 20.0;
    variable.startStopControl = 1;  // the external input
    module->SetSurfaceGenType(variable);
    Activate();
    std::vector<std::shared_ptr<FrameMemoryManager::PointCloudFrame>> frames;
    const auto feed = [&](std::uint64_t n) {
        Feed(GenProfile(n, 3.0));
        for (auto& frame : Drain()) {
            frames.push_back(frame);
        }
    };
    for (std::uint64_t n = 0; n < 5; ++n) {
        ASSERT_NO_FATAL_FAILURE(feed(n));
        EXPECT_EQ(module->CurrentRow(), -1) << "not started, profile " << n;
    }
    auto& camera = CamearManager::Instance();
    ASSERT_TRUE(camera.PushExtTriggerState(true));
    for (std::uint64_t n = 5; n <= 10; ++n) {
        ASSERT_NO_FATAL_FAILURE(feed(n));
        EXPECT_EQ(module->CurrentRow(), static_cast<std::int32_t>(n - 5));
    }
    EXPECT_TRUE(frames.empty());
    ASSERT_TRUE(camera.PushExtTriggerState(false));
    ASSERT_NO_FATAL_FAILURE(feed(11));
    EXPECT_EQ(module->CurrentRow(), -1) << "stopped again";
    ASSERT_TRUE(testing::EventuallyTrue([&] {
        for (auto& frame : Drain()) {
            frames.push_back(frame);
        }
        return !frames.empty();
    }));
    ASSERT_EQ(frames.size(), 1u);
    const auto& [id, type, counter] = std::get<0>(*frames[0]).first;
    EXPECT_EQ(type, FrameMemoryManager::kSequenceSingle);
    EXPECT_EQ(counter, 1u);
    const auto& mesh = std::get<2>(std::get<1>(*frames[0]).at("A"));
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->height_, 6) << "the six rows from the rise to the fall";
}

TEST_F(GenModuleTest, BuffersUsedByQueuedPartsStayInThePool) {
    Activate();
    auto* resample = PointCloudResampleThread::GetIns();
    resample->ShutDown();  // nothing is worked off while the case runs
    CloudBuffer first = module->DequeuePreAllocatedBufferListNoBlock();
    CloudBuffer second = module->DequeuePreAllocatedBufferListNoBlock();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    for (const CloudBuffer* used : {&first, &second}) {
        resample->EnqueuePartList(std::make_shared<PartListEntry>(*used, true, false, nullptr, 3, FrameKey{},
                                                                  PointCloudSequenceInfo{}, 0));
        module->EnqueuePreAllocatedBufferList(*used);
    }
    EXPECT_FALSE(module->PopAndSetCurBuffer(-1, -1));
    EXPECT_EQ(module->PoolCount(), 2);  // neither buffer is lost
    resample->ShutDown();               // the part records go; no hand-back flag
    EXPECT_TRUE(module->PopAndSetCurBuffer(-1, -1));
    EXPECT_EQ(module->PoolCount(), 1);
}

TEST_F(GenModuleTest, RowsAdvanceByTriggerMode) {
    struct Step {
        std::uint64_t frame;
        std::uint64_t stamp;
        std::int64_t encoder;
        std::int32_t row;
        std::int32_t dropped;
    };
    struct Case {
        const char* name;
        std::int32_t source;
        std::int32_t encoderMode;
        std::uint32_t framesPerRow;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        // 1000 frames per second: 50000 ticks make one row.
        {"time", 0, 0, 1, {{1, 50000, 0, 1, 0}, {2, 200000, 0, 4, 2}, {1, 250000, 0, 4, 0}}},
        {"external, three frames a row", 2, 0, 3, {{3, 0, 0, 1, 0}, {6, 0, 0, 2, 0}, {8, 0, 0, 2, 0}}},
        {"encoder bidirectional", 1, 2, 1, {{1, 0, 4, 1, 0}, {2, 0, 0, 1, 0}, {3, 0, -4, 2, 0}}},
        // A new encoder behaviour rebuilds the buffers, which sets the direction forward.
        {"encoder tracking backward", 1, 1, 1, {{1, 0, 4, 1, 0}, {2, 0, 0, 0, 0}, {3, 0, -4, -1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setting::TriggerSourceSetting trigger = ExternalRows();
        trigger.source.triggerSource = c.source;
        trigger.time.frameRate.value = 1000.0f;
        trigger.encoder.traceMode = c.encoderMode;
        trigger.encoder.spacing.value = 1.0f;
        module->SetTriggerSrc(trigger);
        module->motion_resolution_ = 1.0;  // four quarter counts a row
        module->motion_speed_ = 1000.0;    // 1 mm a row at 1000 frames per second
        module->exposure_count_ = c.framesPerRow;
        module->generation_enabled_ = true;
        module->DirtyUpdate();
        module->RecordFrameRestartInfo(0, 0, 0, 0);
        for (const Step& step : c.steps) {
            module->CalcCurRowIndex(step.frame, step.stamp, step.encoder);
            EXPECT_EQ(module->CurrentRow(), step.row) << "frame " << step.frame;
            EXPECT_EQ(module->GetCurFramePeriodInfo().droped_profile, step.dropped);
            // What the loop's bookkeeping does after each frame.
            module->RecordFrameRestartInfo(step.frame, step.stamp, step.encoder, module->CurrentRow());
            module->ProcessEncoderTrigger();
        }
    }
}

// Rows a time scan skips are lost frames: the buffer they fall into carries
// their count to its cloud, as does a buffer that carries its rows on; a
// buffer taken afresh starts without any.
TEST_F(GenModuleTest, SkippedRowsAreCountedInTheirBuffer) {
    setting::TriggerSourceSetting trigger = ExternalRows();
    trigger.source.triggerSource = 0;
    trigger.time.frameRate.value = 1000.0f;  // 50000 ticks a row
    module->SetTriggerSrc(trigger);
    module->motion_speed_ = 1000.0;
    module->generation_enabled_ = true;
    module->DirtyUpdate();
    ASSERT_TRUE(module->PopAndSetCurBuffer(-1, -1));
    module->RecordFrameRestartInfo(0, 0, 0, 0);
    const auto lost = [&] {
        std::vector<std::int32_t> counts;
        for (const auto& [key, entry] : module->CurrentBuffer()) {
            counts.push_back(std::get<2>(entry) ? std::get<2>(entry)->rows_lost_ : -1);
        }
        return counts;
    };
    ASSERT_FALSE(lost().empty());
    module->CalcCurRowIndex(1, 50000, 0);
    module->RecordFrameRestartInfo(1, 50000, 0, module->CurrentRow());
    EXPECT_EQ(lost(), std::vector<std::int32_t>(lost().size(), 0)) << "the next row";
    module->CalcCurRowIndex(2, 200000, 0);  // rows 2 and 3 lost
    EXPECT_EQ(module->CurrentRow(), 4);
    EXPECT_EQ(lost(), std::vector<std::int32_t>(lost().size(), 2));
    // A buffer that carries the rows up to the current one on holds the gap.
    module->PushAndResetCurBuffer();
    ASSERT_TRUE(module->PopAndSetCurBuffer(-1, 3));
    EXPECT_EQ(lost(), std::vector<std::int32_t>(lost().size(), 2)) << "rows carried on";
    module->RecordFrameRestartInfo(2, 200000, 0, 4);
    module->CalcCurRowIndex(3, 300000, 0);  // row 5 lost
    EXPECT_EQ(module->CurrentRow(), 6);
    EXPECT_EQ(lost(), std::vector<std::int32_t>(lost().size(), 3));
    module->PushAndResetCurBuffer();
    ASSERT_TRUE(module->PopAndSetCurBuffer(-1, -1));
    EXPECT_EQ(lost(), std::vector<std::int32_t>(lost().size(), 0));
}

// Restarts an encoder scan asks for, by the encoder's behaviour: a reversal
// of a bidirectional scan (3); under "ignore backward", moving back to the
// buffer's first row (2) or onto rows a queued part still uses (1).
TEST_F(GenModuleTest, EncoderMovesRaiseRestartsByBehaviour) {
    struct Case {
        const char* name;
        std::int32_t encoderMode;
        std::vector<std::int64_t> encoder;  // one frame each, four quarter counts a row
        bool partUsesRows;                  // a queued part of the current buffer reaches row 3
        std::int32_t row;
        std::uint8_t reason;
    };
    const Case cases[] = {
        {"bidirectional, forward", 2, {4, 8}, false, 2, 0},
        {"bidirectional, reversed", 2, {4, 8, 4}, false, 2, 3},
        {"tracking backward", 1, {4, 8, 0, -4}, false, -1, 0},
        {"ignoring backward, back within the buffer", 0, {4, 8, 4}, false, 1, 0},
        {"ignoring backward, back onto a queued part's rows", 0, {4, 8, 4}, true, 1, 1},
        {"ignoring backward, back to the first row", 0, {4, 8, 0}, false, 0, 2},
        {"ignoring backward, back beyond the first row", 0, {4, -4}, false, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewModule();
        setting::TriggerSourceSetting trigger = ExternalRows();
        trigger.source.triggerSource = 1;
        trigger.encoder.traceMode = c.encoderMode;
        trigger.encoder.spacing.value = 1.0f;
        module->SetTriggerSrc(trigger);
        module->motion_resolution_ = 1.0;
        module->generation_enabled_ = true;
        module->DirtyUpdate();
        ASSERT_EQ(module->RowPeriod(), 4u);
        auto* resample = PointCloudResampleThread::GetIns();
        ASSERT_NE(resample, nullptr);
        resample->ShutDown();  // queued records stay queued
        ASSERT_TRUE(module->PopAndSetCurBuffer(-1, -1));
        if (c.partUsesRows) {
            resample->EnqueuePartList(std::make_shared<PartListEntry>(
                module->CurrentBuffer(), true, false, nullptr, 3, FrameKey{}, PointCloudSequenceInfo{}, 0));
        }
        module->RecordFrameRestartInfo(0, 0, 0, 0);
        std::uint64_t frame = 0;
        for (const std::int64_t encoder : c.encoder) {
            ++frame;
            module->CalcCurRowIndex(frame, 0, encoder);
            module->ProcessEncoderTrigger();
            module->RecordFrameRestartInfo(frame, 0, encoder, module->CurrentRow());
        }
        EXPECT_EQ(module->CurrentRow(), c.row);
        EXPECT_EQ(module->RestartReason(), c.reason);
        EXPECT_EQ(module->GetCurFramePeriodInfo().droped_profile, 0);
    }
}

TEST_F(GenModuleTest, GroupsOpenAndCloseWithTheirSequenceTypes) {
    struct Case {
        const char* name;
        std::vector<bool> updates;  // is_end of each call
        std::vector<std::int32_t> types;
    };
    const std::vector<Case> cases = {
        {"one cloud", {true}, {16}},
        {"closed after the first", {false, true}, {1, 32}},
        {"closed after two", {false, false, true}, {1, 4, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        module->ResetPointCloudGroupInfo();
        std::string id;
        for (std::size_t i = 0; i < c.updates.size(); ++i) {
            module->UpdatePointCloudGroupInfo(c.updates[i]);
            EXPECT_EQ(module->GroupInfo().type, c.types[i]);
            EXPECT_EQ(module->GroupInfo().counter, i + 1);
            if (i == 0) {
                id = module->GroupInfo().id;
            }
            EXPECT_EQ(module->GroupInfo().id, id);
        }
    }
}

TEST_F(GenModuleTest, GroupOpeningsAndHandOversWithoutBufferAreTraced) {
    module->ResetPointCloudGroupInfo();
    ::testing::internal::CaptureStdout();
    module->UpdatePointCloudGroupInfo(false);
    module->UpdatePointCloudGroupInfo(true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "-----------\n") << "only an opening is traced";

    ASSERT_FALSE(module->HasCurrentBuffer());
    const PointCloudGroupInfo before = module->GroupInfo();
    ::testing::internal::CaptureStdout();
    module->InsertPartInfo(false, false);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(36, '!') + "\n");
    EXPECT_EQ(module->GroupInfo().counter, before.counter);
    EXPECT_EQ(module->GroupInfo().type, before.type);
}

// Part detection 2 mm above the belt, the narrowest gaps, parts of at least 1 mm^2.
setting::PartDetectionSetting Detection(float maxPartLength) {
    setting::PartDetectionSetting detection = setting::DefaultPartDetectionSetting();
    std::get<0>(detection) = true;
    std::get<2>(detection) = 2.0f;  // height threshold
    std::get<4>(detection) = 0.0f;  // gap width
    std::get<5>(detection) = 0.0f;  // gap length
    std::get<8>(detection) = 1.0f;  // minimum area
    std::get<9>(detection) = maxPartLength;
    return detection;
}

// Sixteen points at the belt, with 5 mm bumps two columns wide from the given columns on.
std::vector<double> BumpedHeights(const std::vector<std::int32_t>& bumps) {
    std::vector<double> heights(16, 0.0);
    for (const std::int32_t first : bumps) {
        heights[first] = heights[first + 1] = 5.0;
    }
    return heights;
}

// With part detection, parts handed over together share one group: two
// parts ending in the same profile open it and follow as first and middle;
// three parts still open when the buffer fills make a whole group, the
// buffer handed back with the last. Read as queued, before sampling.
TEST_F(GenModuleTest, PartsHandedOverTogetherShareOneGroup) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> bumps;  // first columns of the bumps
        std::uint64_t bumpRows;           // profiles that show them
        std::uint64_t profiles;
        std::vector<std::int32_t> types;
        std::vector<bool> handBack;
    };
    const Case cases[] = {
        {"two parts ending in one profile", {0, 8}, 5, 10, {1, 4}, {false, false}},
        {"three parts open when the buffer fills", {0, 6, 12}, 21, 21, {1, 4, 48}, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewModule();
        module->measurement_area_table_["A"] = {0.0, 0.0, 16.0, 0.0, 0.0, 60.0, 0.0, 0.0};
        module->image_size_table_["A"] = {16, 1};
        module->SetSurfaceGenType(FixedLength(20.0));
        module->SetPartDetectionInfo(Detection(0.0f));
        Activate();
        ASSERT_EQ(module->TotalRows(), 20);
        auto* resample = PointCloudResampleThread::GetIns();
        resample->ShutDown();  // the records stay queued
        for (std::uint64_t n = 0; n < c.profiles; ++n) {
            Memory().point_cloud_frame_queue_->enqueue(
                GenProfileOf(n, BumpedHeights(n < c.bumpRows ? c.bumps : std::vector<std::int32_t>{})));
            module->FixedUpdate();
        }
        ASSERT_EQ(resample->GetListSize(), static_cast<std::int32_t>(c.types.size()));
        std::string group;
        for (std::size_t i = 0; i < c.types.size(); ++i) {
            SCOPED_TRACE(i);
            const PartListEntryPtr entry = resample->DequeuePartList();
            ASSERT_TRUE(entry);
            const auto& [id, type, counter] = std::get<6>(*entry);
            if (i == 0) {
                group = id;
                EXPECT_FALSE(group.empty());
            }
            EXPECT_EQ(id, group);
            EXPECT_EQ(type, c.types[i]);
            EXPECT_EQ(counter, i + 1);
            EXPECT_TRUE(std::get<1>(*entry)) << "a part";
            EXPECT_EQ(std::get<2>(*entry), c.handBack[i]);
            ASSERT_TRUE(std::get<3>(*entry));
        }
    }
}

// A part handed on while its buffer is still being filled carries the rows
// its buffer lost so far, as a whole buffer does: a part measured before the
// loss is clean, one measured after it is marked.
TEST_F(GenModuleTest, APartOfAFillingBufferCarriesTheRowsItsBufferLost) {
    module->measurement_area_table_["A"] = {0.0, 0.0, 16.0, 0.0, 0.0, 60.0, 0.0, 0.0};
    module->image_size_table_["A"] = {16, 1};
    setting::TriggerSourceSetting trigger = ExternalRows();
    trigger.source.triggerSource = 0;
    trigger.time.frameRate.value = 1000.0f;  // 50000 ticks a row, as the profiles' keys are
    module->SetTriggerSrc(trigger);
    module->SetSurfaceGenType(FixedLength(40.0));
    module->SetPartDetectionInfo(Detection(0.0f));
    Activate();
    module->motion_speed_ = 1000.0;  // 1 mm a row
    module->DirtyUpdate();
    std::vector<std::shared_ptr<FrameMemoryManager::PointCloudFrame>> frames;
    const auto feed = [&](std::uint64_t n, std::vector<std::int32_t> bumps) {
        Feed(GenProfileOf(n, BumpedHeights(bumps)));
        for (auto& frame : Drain()) {
            frames.push_back(frame);
        }
    };
    for (std::uint64_t n = 0; n < 3; ++n) {
        ASSERT_NO_FATAL_FAILURE(feed(n, {0}));
    }
    for (std::uint64_t n = 3; n < 6; ++n) {
        ASSERT_NO_FATAL_FAILURE(feed(n, {}));
    }
    // Frames 6 and 7 are lost on the way.
    for (std::uint64_t n = 8; n < 11; ++n) {
        ASSERT_NO_FATAL_FAILURE(feed(n, {8}));
    }
    for (std::uint64_t n = 11; n < 14; ++n) {
        ASSERT_NO_FATAL_FAILURE(feed(n, {}));
    }
    ASSERT_TRUE(module->HasCurrentBuffer()) << "the buffer is still being filled";
    ASSERT_TRUE(testing::EventuallyTrue([&] {
        for (auto& frame : Drain()) {
            frames.push_back(frame);
        }
        return frames.size() >= 2;
    }));
    ASSERT_EQ(frames.size(), 2u);
    std::vector<std::int32_t> lost;
    for (const auto& frame : frames) {
        ASSERT_EQ(std::get<1>(*frame).count("A"), 1u);
        const auto& mesh = std::get<2>(std::get<1>(*frame).at("A"));
        ASSERT_TRUE(mesh);
        lost.push_back(mesh->rows_lost_);
    }
    EXPECT_EQ(lost, (std::vector<std::int32_t>{0, 2}));
}

// Continuous generation: until a part starts, the buffer's first row moves
// with the scan, so a part can start at any row; from the part's first row
// on it holds until the buffer is full, and the next buffer moves again.
TEST_F(GenModuleTest, ContinuousGenerationMovesItsFirstRowWhileNoPartIsOpen) {
    module->measurement_area_table_["A"] = {0.0, 0.0, 16.0, 0.0, 0.0, 60.0, 0.0, 0.0};
    module->image_size_table_["A"] = {16, 1};
    setting::SurfaceGenSetting continuous;
    continuous.mode = 0;
    module->SetSurfaceGenType(continuous);
    module->SetPartDetectionInfo(Detection(30.0f));
    Activate();
    ASSERT_EQ(module->TotalRows(), 31);  // the longest part, the gap and a row
    std::vector<std::shared_ptr<FrameMemoryManager::PointCloudFrame>> frames;
    const auto feed = [&](std::uint64_t n, bool bump) {
        Feed(GenProfileOf(n,
                          BumpedHeights(bump ? std::vector<std::int32_t>{4} : std::vector<std::int32_t>{})));
        for (auto& frame : Drain()) {
            frames.push_back(frame);
        }
    };
    // Far beyond one buffer's rows of belt: the buffer never fills.
    for (std::uint64_t n = 0; n < 80; ++n) {
        ASSERT_NO_FATAL_FAILURE(feed(n, false));
        ASSERT_EQ(module->BaseRow(), module->CurrentRow()) << "profile " << n;
    }
    std::int32_t partStart = -1;
    for (std::uint64_t n = 80; n < 85; ++n) {
        ASSERT_NO_FATAL_FAILURE(feed(n, true));
        if (partStart < 0) {
            partStart = module->BaseRow();
        }
        EXPECT_EQ(module->BaseRow(), partStart) << "profile " << n;
    }
    EXPECT_EQ(partStart, 80);
    // The part ends two rows later; its buffer runs to row 80 + 31.
    for (std::uint64_t n = 85; n < 111; ++n) {
        ASSERT_NO_FATAL_FAILURE(feed(n, false));
        EXPECT_EQ(module->BaseRow(), partStart) << "profile " << n;
    }
    for (std::uint64_t n = 111; n < 140; ++n) {
        ASSERT_NO_FATAL_FAILURE(feed(n, false));
        ASSERT_EQ(module->BaseRow(), module->CurrentRow()) << "profile " << n;
    }
    ASSERT_TRUE(testing::EventuallyTrue([&] {
        for (auto& frame : Drain()) {
            frames.push_back(frame);
        }
        return !frames.empty();
    }));
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(std::get<1>(*frames[0]).count("A"), 1u);
    const auto& mesh = std::get<2>(std::get<1>(*frames[0]).at("A"));
    ASSERT_TRUE(mesh);
    std::size_t high = 0;
    for (const std::int16_t code : mesh->heights16_) {
        high += code < scan::SInvalidValue16 && code * mesh->z_pitch_ + mesh->z_offset_ > 4.0 ? 1 : 0;
    }
    EXPECT_EQ(high, 10u) << "the bump's two columns in its five rows";
}

TEST_F(GenModuleTest, NoProfileIsTakenWhileGenerationIsOffOrARequestIsHandled) {
    Memory().point_cloud_frame_queue_->enqueue(GenProfile(0, 1.0));
    module->FixedUpdate();
    EXPECT_EQ(Memory().point_cloud_frame_queue_->size_approx(), 1u);
    Activate();
    module->interaction_flag.store(true);
    module->FixedUpdate();
    EXPECT_EQ(Memory().point_cloud_frame_queue_->size_approx(), 1u);
    module->interaction_flag.store(false);
    module->FixedUpdate();
    EXPECT_EQ(Memory().point_cloud_frame_queue_->size_approx(), 0u);
    EXPECT_TRUE(module->HasCurrentBuffer());
}

TEST_F(GenModuleTest, OneFramePicksAtMostFiveHundredProfiles) {
    Activate();
    for (std::uint64_t n = 0; n < 600; ++n) {
        Memory().point_cloud_frame_queue_->enqueue(GenProfile(n, 1.0));
    }
    module->FixedUpdate();
    EXPECT_EQ(Memory().point_cloud_frame_queue_->size_approx(), 100u);
    module->FixedUpdate();
    EXPECT_EQ(Memory().point_cloud_frame_queue_->size_approx(), 0u);
}

TEST_F(GenModuleTest, ANewLayoutRebuildsScannersAndBuffers) {
    Activate();
    SensorLayoutInfoType layout = GenLayout();
    std::get<3>(layout)["B"] = AssistSensorEntry{true, 7, 8, 0};
    module->measurement_area_table_["B"] = {0.0, 0.0, 8.0, 0.0, 0.0, 60.0, 0.0, 0.0};
    module->UpdateSensorLayout(layout);
    module->DirtyUpdate();
    CloudBuffer buffer = module->DequeuePreAllocatedBufferListNoBlock();
    ASSERT_EQ(buffer.count("B"), 1u);
    EXPECT_EQ(std::get<0>(buffer.at("B")), 7u);
    EXPECT_EQ(module->ColumnTable().count("B"), 1u);
}

}  // namespace
}  // namespace Quorvane
