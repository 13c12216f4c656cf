#include "Quorvane/scan/PointCloudGenModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace Quorvane {
namespace {

TEST(PointCloudGenGeometry, SizeFollowsModeTriggerAndMeasurementArea) {
    struct Case {
        const char* what;
        std::function<void(setting::SurfaceGenSetting&, setting::PartDetectionSetting&,
                           setting::TriggerSourceSetting&, PointCloudGenModule&)>
            edit;
        double length;
        std::uint32_t rows;
        std::uint32_t columns;
    };
    const Case cases[] = {
        {"fixed length over encoder spacing",
         [](auto& s, auto&, auto& t, auto&) {
             s.mode = 1;
             s.fixedLength = 10.0;
             t.source.triggerSource = 1;
             t.encoder.spacing.value = 0.5f;
         },
         10.0, 20, 201},
        {"variable length takes the maximum, time over speed",
         [](auto& s, auto&, auto& t, auto& m) {
             s.mode = 2;
             s.maximumLength = 30.0;
             t.source.triggerSource = 0;
             t.time.frameRate.value = 100.0f;
             m.motion_speed_ = 50.0;
         },
         30.0, 60, 201},
        {"part detection takes the longest part",
         [](auto& s, auto& p, auto& t, auto&) {
             s.mode = 0;
             std::get<9>(p) = 25.0f;
             t.source.triggerSource = 2;
             t.external.ySpacing.value = 1.0f;
         },
         25.0, 25, 201},
        {"rotary is one revolution",
         [](auto& s, auto&, auto& t, auto&) {
             s.mode = 3;
             t.source.triggerSource = 1;
             t.encoder.spacing.value = 0.36f;
         },
         360.0, 1000, 201},
        {"no spacing: no usable size",
         [](auto& s, auto&, auto& t, auto& m) {
             s.mode = 1;
             t.source.triggerSource = 3;
             t.software.ySpacing.value = std::numeric_limits<float>::quiet_NaN();
             m.x_spacing_ = 0.0;
         },
         10.0, 0, 0},
        {"a tiny step is capped",
         [](auto& s, auto&, auto& t, auto&) {
             s.mode = 1;
             s.fixedLength = 1e9;
             t.source.triggerSource = 1;
             t.encoder.spacing.value = 1e-4f;
         },
         1e9, PointCloudGenModule::kMaxRows, 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PointCloudGenModule module{SensorLayoutInfoType{}};
        module.measurement_area_table_["A"] = {-5.0, 0.0, 5.0, 0.0, -5.0, 10.0, 5.0, 10.0};
        module.measurement_area_table_["B"] = {
            -2.0, std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0, -2.0, 1.0, 0.0, 1.0};
        module.x_spacing_ = 0.05;
        setting::SurfaceGenSetting surface;
        setting::PartDetectionSetting parts = setting::DefaultPartDetectionSetting();
        setting::TriggerSourceSetting trigger;
        c.edit(surface, parts, trigger, module);
        module.SetSurfaceGenType(surface);
        module.SetPartDetectionInfo(parts);
        module.SetTriggerSrc(trigger);
        module.DirtyUpdate();
        const PointCloudGeometry& geometry = module.GetGeometry();
        EXPECT_DOUBLE_EQ(geometry.length, c.length);
        EXPECT_EQ(geometry.rows, c.rows);
        EXPECT_EQ(geometry.columns, c.columns);
        EXPECT_DOUBLE_EQ(geometry.x_min, -5.0);
        EXPECT_DOUBLE_EQ(geometry.x_max, 5.0);
    }
}

TEST(PointCloudGenGeometry, OnlyShapeChangesRebuildAndOnlyAnActiveGeneratorRestarts) {
    PointCloudGenModule module{SensorLayoutInfoType{}};
    setting::SurfaceGenSetting surface;
    surface.mode = 2;
    module.SetSurfaceGenType(surface);
    EXPECT_TRUE(module.dirty_);
    module.DirtyUpdate();
    EXPECT_FALSE(module.dirty_);
    EXPECT_EQ(module.RebuildCount(), 1u);

    // The same values again, and a trigger change the rows do not depend on.
    module.SetSurfaceGenType(surface);
    setting::TriggerSourceSetting trigger = module.GetTriggerSrc();
    trigger.encoder.gate = !trigger.encoder.gate;
    module.SetTriggerSrc(trigger);
    module.SetPartDetectionInfo(module.GetPartDetectionInfo());
    module.DirtyUpdate();
    EXPECT_EQ(module.RebuildCount(), 1u);

    trigger.encoder.spacing.value *= 2.0f;
    module.SetTriggerSrc(trigger);
    module.DirtyUpdate();
    EXPECT_EQ(module.RebuildCount(), 2u);

    module.restart_requested_ = true;
    module.DirtyUpdate();
    EXPECT_TRUE(module.restart_requested_) << "an idle generator keeps the request";
    EXPECT_EQ(module.RestartCount(), 0u);
    module.generation_enabled_ = true;
    module.DirtyUpdate();
    EXPECT_FALSE(module.restart_requested_);
    EXPECT_EQ(module.RestartCount(), 1u);
    EXPECT_EQ(module.CurrentRow(), 0u);
}

TEST(PointCloudGenSoftwareStartStop, TakenOnlyInVariableLengthUnderSoftwareControl) {
    struct Case {
        std::int32_t mode;
        std::int32_t start_stop_control;
        bool taken;
    };
    for (const Case c :
         {Case{2, 0, true}, Case{2, 1, false}, Case{1, 0, false}, Case{0, 0, false}, Case{3, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.start_stop_control));
        PointCloudGenModule module{SensorLayoutInfoType{}};
        setting::SurfaceGenSetting surface;
        surface.mode = c.mode;
        surface.startStopControl = c.start_stop_control;
        module.SetSurfaceGenType(surface);
        module.SetSoftCtrlStatusInVariableLengthMode(true);
        EXPECT_EQ(module.GetSurfaceGenType().softwareStartStop, c.taken);
        module.SetSoftCtrlStatusInVariableLengthMode(false);
        EXPECT_FALSE(module.GetSurfaceGenType().softwareStartStop);
    }
}

}  // namespace
}  // namespace Quorvane
