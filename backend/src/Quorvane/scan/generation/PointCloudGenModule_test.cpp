#include "Quorvane/scan/generation/PointCloudGenModule.h"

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

MatchedProfileTypePtr GenProfile(std::uint64_t frameNumber, double height, std::size_t points = 8) {
    auto profile = std::make_shared<scan::ProfileData>();
    profile->uniform_sampling = true;
    profile->resolution_x = 1.0;
    profile->resolution_z = 1.0;
    profile->profile_data_z32.assign(points, height);
    auto frame = std::make_shared<MatchedProfileType>();
    frame->first = FrameKey{frameNumber, frameNumber * 50000, 0};
    frame->second["A"] = std::make_tuple(0u, 0u, std::move(profile));
    return frame;
}

class GenModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        PointCloudResampleThread::ClearPointCloudCountValue();
        module = std::make_unique<PointCloudGenModule>(GenLayout());
        module->BeginMainLoop();
        module->measurement_area_table_["A"] = {0.0, 0.0, 8.0, 0.0, 0.0, 60.0, 0.0, 0.0};
        module->image_size_table_["A"] = {8, 1};
        module->x_spacing_ = 1.0;
        module->SetTriggerSrc(ExternalRows());
        module->SetSurfaceGenType(FixedLength(100.0));
    }
    void TearDown() override {
        module->EndMainLoop();
        module.reset();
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
                                                                  PointCloudSequenceInfo{}));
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
