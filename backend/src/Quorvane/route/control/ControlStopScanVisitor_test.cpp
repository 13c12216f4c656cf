#include "Quorvane/route/control/ControlStopScanVisitor.h"

#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/route/control/ControlStepNotify.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace Quorvane {
namespace {

// What the stop posted, instead of sending it to a hub.
class RecordedStop : public ControlStopScanVisitor {
public:
    using ControlStopScanVisitor::ControlStopScanVisitor;
    std::vector<std::pair<std::uint32_t, std::shared_ptr<IStateNotify>>> posted;

protected:
    void Post(std::uint32_t mask, const std::shared_ptr<IStateNotify>& notify) override {
        posted.emplace_back(mask, notify);
    }
};

// The point-cloud step of a stop tells the batch module to run once, as any
// play change does, and then reports the end under the control's GUID.
TEST(ControlStopScanVisitorTest, TheBatchModuleRunsOnceAndTheEndCarriesTheControlsGuid) {
    RecordedStop stop("CONTROL-7");
    stop.EntranceModule(EModuleTyp_PointCloudGen);
    stop.PreUpdate();
    ASSERT_EQ(stop.posted.size(), 2u);
    EXPECT_EQ(stop.posted[0].first, std::uint32_t{EModuleTyp_BatchCmd});
    EXPECT_EQ(stop.posted[0].second->GetNotifyName(), CommonNotifyName::play_run_once_notify_);
    EXPECT_EQ(stop.posted[1].first, 0u);
    EXPECT_EQ(stop.posted[1].second->GetNotifyName(),
              CommonNotifyName::play_trigger_vistor_vek_finish_notify_);
    const auto* end = dynamic_cast<const ControlStepNotify*>(stop.posted[1].second.get());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->control_id, "CONTROL-7");
    EXPECT_TRUE(stop.Finished());
}

// A stop dropped by a module still reports, under the control's GUID.
TEST(ControlStopScanVisitorTest, ADroppedStopReportsUnderTheControlsGuid) {
    RecordedStop stop("CONTROL-8");
    stop.OnDropped();
    ASSERT_EQ(stop.posted.size(), 1u);
    const auto* end = dynamic_cast<const ControlStepNotify*>(stop.posted[0].second.get());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->GetNotifyName(), CommonNotifyName::play_trigger_vistor_vek_finish_notify_);
    EXPECT_EQ(end->control_id, "CONTROL-8");
}

}  // namespace
}  // namespace Quorvane
