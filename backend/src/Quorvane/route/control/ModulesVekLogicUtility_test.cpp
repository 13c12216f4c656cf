#include "Quorvane/route/control/JobSyncVisitors.h"
#include "Quorvane/route/control/ModulesVekLogicUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Quorvane {
namespace {

using Display = setting::ProfileDisplaySetting;

SensorLayoutInfoType LayoutOf(std::uint32_t mainRow, std::map<std::string, AssistSensorEntry> assists) {
    return {true, "main", MainSensorEntry{"main", mainRow, 0, 0}, std::move(assists), {false, false}};
}

TEST(ModulesVekLogicUtility, DataSourcesFollowTheLayoutAndReplaceWhatWasThere) {
    Display display;
    display.sensors.emplace_back("stale", 0, 0, true);
    display.top_and_bottom_enable = display.top_and_bottom_show = true;

    ModulesVekLogicUtility::RebuildDataSources(LayoutOf(0, {{"assist", {true, 1, 2, 0}}}), true, display);
    ASSERT_EQ(display.sensors.size(), 2u);
    EXPECT_EQ(std::get<0>(display.sensors[0]), "main") << "the main sensor comes first";
    EXPECT_EQ(std::get<0>(display.sensors[1]), "assist");
    EXPECT_EQ(std::get<1>(display.sensors[1]), 1u);
    EXPECT_EQ(std::get<2>(display.sensors[1]), 2u);
    EXPECT_TRUE(display.top_and_bottom_enable && display.top_and_bottom_show);
    EXPECT_TRUE(display.top_enable && display.bottom_enable);
    EXPECT_FALSE(display.top_show || display.bottom_show);

    ModulesVekLogicUtility::RebuildDataSources(LayoutOf(0, {{"assist", {false, 0, 1, 0}}}), false, display);
    EXPECT_TRUE(display.sensors.empty());
    EXPECT_FALSE(display.top_enable || display.top_show || display.bottom_enable || display.bottom_show ||
                 display.top_and_bottom_enable || display.top_and_bottom_show);
}

TEST(ModulesVekLogicUtility, GainIsBroughtIntoTheSeriesRange) {
    struct Case {
        std::int32_t value;
        SeriesStrategy::GainRange range;
        std::uint32_t expected;
    };
    for (const Case& c : std::vector<Case>{{0, {0, 48}, 0}, {0, {1, 4}, 1}, {9, {1, 4}, 4}, {-7, {0, 48}, 0},
                                           {60, {0, 48}, 48}, {3, {5, 1}, 5}}) {
        setting::GainSettingRecord entry{c.value, 0, 0};
        EXPECT_EQ(ModulesVekLogicUtility::ApplySeriesGainRange(entry, c.range), c.expected) << c.value;
        EXPECT_EQ(entry.value, static_cast<std::int32_t>(c.expected));
        EXPECT_EQ(entry.min, static_cast<std::int32_t>(c.range.minimum));
        EXPECT_GE(entry.max, entry.min);
    }
}

TEST(ModulesVekLogicUtility, TriggerCountsSaturateInsteadOfWrapping) {
    setting::TriggerSourceSetting trigger;
    trigger.source.triggerSource = 1;
    trigger.encoder.spacing.value = 0.5f;
    trigger.encoder.autoReverseDistance = true;
    auto counts = ModulesVekLogicUtility::TriggerCountsFor(trigger, 0.0);
    EXPECT_EQ(counts.trigger_space, 2000u) << "a resolution of 0 counts as 0.001";
    EXPECT_EQ(counts.reverse_distance, 1500u) << "three encoder spacings";

    trigger.encoder.spacing.value = -1.0f;
    counts = ModulesVekLogicUtility::TriggerCountsFor(trigger, 0.001);
    EXPECT_EQ(counts.trigger_space, 0u);

    trigger.source.triggerSource = 2;
    trigger.external.delayUnit = 1;
    trigger.external.delay.value = 1.0e9f;
    counts = ModulesVekLogicUtility::TriggerCountsFor(trigger, 1.0e-12);
    EXPECT_EQ(counts.delay_value, std::numeric_limits<std::uint64_t>::max());
    trigger.external.delayUnit = 0;
    trigger.external.delay.value = -5.0f;
    EXPECT_EQ(ModulesVekLogicUtility::TriggerCountsFor(trigger, 0.001).delay_value, 0u);

    EXPECT_EQ(ModulesVekLogicUtility::SaturateToCount(std::nan("")), 0u);
    EXPECT_EQ(ModulesVekLogicUtility::SaturateToCount(1.0e30), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(ModulesVekLogicUtility::SaturateToCount(42.9), 42u);
}

// Runs a visitor through its modules as the hub does and lists them.
std::vector<EModuleTyp> Walk(IModuleVisitor& visitor) {
    std::vector<EModuleTyp> visited;
    for (EModuleTyp module = visitor.GetInitVekModule(); module != EModuleTyp_None && visited.size() < 20;
         module = visitor.GetNexVekModule()) {
        visited.push_back(module);
        visitor.EntranceModule(module);
        visitor.PreUpdate();
        visitor.FixedUpdate();
        visitor.PostUpdate();
    }
    return visited;
}

TEST(SyncJobInfoToAllModulesVekVisitor, VisitsCoreAndReconstructionTwiceInTheFixedOrder) {
    utility::Module<setting::CoreSettingManager>::StartUp();
    route::SyncJobInfoToAllModulesVekVisitor visitor(EModuleTyp_Logic);
    visitor.SetSensorLayout(LayoutOf(0, {}));
    const auto visited = Walk(visitor);
    utility::Module<setting::CoreSettingManager>::ShutDown();
    const std::vector<EModuleTyp> expected{EModuleTyp_Logic,          EModuleTyp_Core,
                                           EModuleTyp_ReConstruction, EModuleTyp_Core,
                                           EModuleTyp_ReConstruction, EModuleTyp_PointCloudGen,
                                           EModuleTyp_MultiSensorSync, EModuleTyp_BatchCmd};
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(visitor.pass, 2u);
    EXPECT_EQ(visitor.result_code_, route::SyncJobInfoToAllModulesVekVisitor::kDone);
    EXPECT_EQ(std::get<1>(visitor.utility->layout), "main");
}

}  // namespace
}  // namespace Quorvane
