// The view toolbar against the hub, a recording command factory and the
// project image: controls per scan mode, the colour-range signals, profile
// choices held back on a busy channel, per-sensor boxes, the progress bar fed
// from a worker thread and the job reset.

#include "widgets/Wnd3dToolBar.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/SystemSettingCommands.h"
#include "common/desktop/QSexyToolTip.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/testing/GuiTesting.h"
#include "model/project/FrontendProject.h"
#include "model/project/ProfileShowControlInfo.h"
#include "model/project/ProjectModulesTesting.h"
#include "shell/FrontendResources.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"
#include "widgets/ProfileCheckBox.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QApplication>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

// The factory's creator adds to this list and the tests read it. Holding shared pointers keeps a
// command readable after its sender has let go of it. The static outlives each fixture, so SetUp()
// has to clear it.
std::vector<std::shared_ptr<command::VekCommand>>& MadeProfileCommands() {
    static std::vector<std::shared_ptr<command::VekCommand>> made;
    return made;
}

// Starts the resources, the hub's meta types, the recording factory and the project modules before
// the toolbar exists, so its constructor finds them in place. TearDown() goes the other way: the
// toolbar is destroyed while the modules still run.
class ViewToolBar : public ::testing::Test {
protected:
    void SetUp() override {
        InitFrontendResources();
        RegisterHubMetaTypes();
        MadeProfileCommands().clear();
        command::CommandFactory::SetTestFamilies([](command::CommandFactory& factory) {
            // The creator runs once for each ShowProfileCmd asked of the factory, so the size of
            // the list tells how many were made.
            factory.RegisterCmd(command::ShowProfileCmd::kGuid, []() -> std::shared_ptr<command::VekCommand> {
                auto made = std::make_shared<command::ShowProfileCmd>(command::ShowProfileCmd::kGuid);
                MadeProfileCommands().push_back(made);
                return made;
            });
        });
        testing::StartProjectModules();
        bar_ = std::make_unique<Wnd3dToolBar>();
        bar_->resize(900, 35);
        bar_->show();
        // The toolbar must really be on screen: isVisible() of the progress bar, checked later, is
        // true only if its parents are shown too.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar_.get()));
    }
    void TearDown() override {
        bar_.reset();
        testing::StopProjectModules();
    }
    UISignalsAndSlots& Hub() { return UISignalsAndSlots::Instance(); }
    // Tooltips stand in for the identity of the controls. A widget without one gives an empty
    // string, which is where the "" entries for mode 2 come from.
    std::vector<QString> ShownTips() const {
        std::vector<QString> tips;
        for (QWidget* widget : bar_->ShownControls()) {
            tips.push_back(widget->toolTip());
        }
        return tips;
    }
    Json::Value Body(std::size_t i) const {
        Json::Value value;
        // at() throws when there is no such command, so a missing one fails the test instead of
        // reading past the end.
        MadeProfileCommands().at(i)->ConvertToJsonValue(value);
        return value;
    }

    std::unique_ptr<Wnd3dToolBar> bar_;
};

// Before the first signal the layout is empty, although the toolbar's scan mode already starts at
// 0. The modes then follow each other on one toolbar, so each step also proves that the controls
// of the step before are gone; 7, an unknown mode, leaves nothing.
TEST_F(ViewToolBar, ControlsPerScanMode) {
    EXPECT_TRUE(bar_->ShownControls().empty());
    const std::pair<std::size_t, std::vector<QString>> modes[] = {
        {2,
         {"Layout", "Heightmap", "Grayscale", "Uniform", "", "View 3D Display", "", "Points", "Mesh",
          "Layout", "Save PointCloud", "Fit to Window"}},
        {0, {"Configure View", "Save Image", "Fit to Window"}},
        {1, {"Layout", "Save Profile", "Fit to Window"}},
        {7, {}},
    };
    for (const auto& [mode, tips] : modes) {
        SCOPED_TRACE(mode);
        emit Hub().ScanModeChanged(mode);
        EXPECT_EQ(ShownTips(), tips);
        // Whatever a mode takes out stays with the toolbar.
        for (QToolButton* button : bar_->findChildren<QToolButton*>()) {
            EXPECT_NE(button->parentWidget(), nullptr);
        }
    }
    // Coming back to mode 2 after the empty mode 7 shows that controls taken out can be put in
    // again.
    emit Hub().ScanModeChanged(2);
    QTest::qWait(100);
    EXPECT_FALSE(testing::SaveScreenshot(bar_.get(), "surface").isEmpty());
}

TEST_F(ViewToolBar, RangeChoicesAndLimitEdits) {
    emit Hub().ScanModeChanged(2);
    QSignalSpy colour(&Hub(), &UISignalsAndSlots::ChangePointCloudShowColorInfo);
    QSignalSpy unselect(&Hub(), &UISignalsAndSlots::UnSelectCurrentTool);
    // Going from index 0 to 1 sends two colour signals, and their order counts: type 3 first, then
    // type 1.
    bar_->GetRangeBox()->setCurrentIndex(1);
    ASSERT_EQ(colour.count(), 2);
    EXPECT_EQ(colour.at(0).at(0).toInt(), 3);
    EXPECT_EQ(colour.at(1).at(0).toInt(), 1);
    EXPECT_TRUE(bar_->GetMinBox()->isEnabled());
    bar_->GetRangeBox()->setCurrentIndex(1);
    EXPECT_EQ(colour.count(), 2) << "re-selecting sends nothing";

    // The applied minimum is -10, so this edit differs by 0.00005 at most, even if the box rounds
    // it. setValue() does not emit editingFinished, hence the emit by hand.
    bar_->GetMinBox()->setValue(-10.00005);
    emit bar_->GetMinBox()->editingFinished();
    EXPECT_EQ(colour.count(), 2) << "below 0.0001 nothing goes";
    // The difference is now 5.5, so one signal goes out with the new minimum -4.5 and the
    // untouched maximum 10.
    bar_->GetMinBox()->setValue(-4.5);
    emit bar_->GetMinBox()->editingFinished();
    ASSERT_EQ(colour.count(), 3);
    EXPECT_EQ(colour.at(2).at(0).toInt(), 1);
    EXPECT_FLOAT_EQ(colour.at(2).at(1).toFloat(), -4.5f);
    EXPECT_FLOAT_EQ(colour.at(2).at(2).toFloat(), 10.0f);

    bar_->GetRangeBox()->setCurrentIndex(2);
    ASSERT_EQ(colour.count(), 4) << "Auto Area sends one";
    EXPECT_EQ(colour.at(3).at(0).toInt(), 2);
    // This spy has listened since the start of the test, so the count of 1 covers the earlier
    // range change and limit edits as well.
    EXPECT_EQ(unselect.count(), 1);
    EXPECT_FALSE(bar_->GetDataShowPopup()->auto_hide);
    EXPECT_FALSE(bar_->GetMinBox()->isEnabled());
}

TEST_F(ViewToolBar, ProfileChoicesAndSensorBoxes) {
    emit Hub().ScanModeChanged(1);
    auto info = FrontendProject::Instance().GetProfileShowControlInfo();
    ASSERT_TRUE(info);
    // Enabled but not shown: the box appears, and the later click turns it on, so the command
    // carries profile_show true.
    info->combined->top_enable = true;
    info->combined->top_show = false;
    // The tuples hold id, row and column, out of order on purpose. The boxes must come out by row
    // first: DEV-A with row 0 leads in spite of column 9. DEV-B and DEV-C tie on both numbers and
    // follow their ids. Rows 0 and 1 give the prefixes Top and Bottom, while row 3 gives none.
    const std::tuple<const char*, std::uint32_t, std::uint32_t> sensors[] = {
        {"DEV-B", 1, 1}, {"DEV-A", 0, 9}, {"DEV-C", 1, 1}, {"DEV-D", 3, 2}};
    for (const auto& [id, row, col] : sensors) {
        auto sensor = std::make_shared<SingleSensorProfileShowInfo>();
        sensor->device_id = id;
        sensor->row_index = row;
        sensor->col_index = col;
        sensor->show = true;
        info->sensors[id] = sensor;
    }
    emit Hub().UpdateProfileShowControlInfo();
    EXPECT_FALSE(bar_->GetTopBox()->isHidden());
    EXPECT_TRUE(bar_->GetBottomBox()->isHidden());
    std::vector<QString> texts;
    for (ProfileCheckBox* box : bar_->GetSensorBoxes()) {
        texts.push_back(box->text());
        EXPECT_TRUE(box->isChecked());
    }
    EXPECT_EQ(texts, (std::vector<QString>{"Top9--DEV-A", "Bottom1--DEV-B", "Bottom1--DEV-C", "2--DEV-D"}));
    QPointer<ProfileCheckBox> replaced = bar_->GetSensorBoxes().front();
    emit Hub().UpdateProfileShowControlInfo();
    // Deferred deletions wait for an event loop, which this test does not enter here, so they are
    // delivered by hand. The QPointer becomes null once its box is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(replaced.isNull()) << "a replaced box is deleted";

    bar_->GetTopBox()->click();
    ASSERT_EQ(MadeProfileCommands().size(), 1u);
    EXPECT_EQ(Body(0)["profile_type"].asUInt(), 0u);
    EXPECT_EQ(Body(0)["profile_name"].asString(), "Top");
    EXPECT_TRUE(Body(0)["profile_show"].asBool());
    EXPECT_TRUE(bar_->GetTopBox()->isChecked());

    // Busy: the box goes back and nothing more is made.
    ProfileCheckBox* sensor = bar_->GetSensorBoxes().at(1);
    // Fetched after the rebuild, as the earlier boxes are deleted; index 1 is DEV-B. It was
    // checked, so without the refusal this click would have left it unchecked.
    sensor->click();
    EXPECT_EQ(MadeProfileCommands().size(), 1u);
    EXPECT_TRUE(sensor->isChecked());

    // Shutting the manager down ends the busy state left by the first command, so the same click
    // now makes a second one. A sensor box sends type 1 and its device id, where the Top box sent
    // type 0 and "Top".
    command::CommandManager::Instance().OnShutDown();
    sensor->click();
    ASSERT_EQ(MadeProfileCommands().size(), 2u);
    EXPECT_EQ(Body(1)["profile_type"].asUInt(), 1u);
    EXPECT_EQ(Body(1)["profile_name"].asString(), "DEV-B");
    EXPECT_FALSE(Body(1)["profile_show"].asBool());
}

TEST_F(ViewToolBar, ProgressFromAWorkerThreadAndJobReset) {
    emit Hub().ScanModeChanged(0);
    // join() guarantees that the emit is over before processEvents() delivers what it queued for
    // the GUI thread.
    std::thread([this] { emit Hub().UpdatePointCloudProcessStage(1); }).join();
    QApplication::processEvents();
    EXPECT_TRUE(bar_->GetProgressBar()->isHidden()) << "only in Surface mode";

    emit Hub().ScanModeChanged(2);
    // Each stage is a third of 100, cut to a whole number: 1 gives 33 and 2 gives 66. Stages
    // outside the range are clamped, 9 to 100 and -4 to 0. Stage 3 comes last because the bar must
    // then hide by itself.
    const std::pair<int, int> stages[] = {{1, 33}, {2, 66}, {9, 100}, {-4, 0}, {3, 100}};
    for (const auto& [stage, expected] : stages) {
        std::thread([this, stage = stage] { emit Hub().UpdatePointCloudProcessStage(stage); }).join();
        // A structured binding cannot be captured by a lambda in C++17, hence this copy and the
        // stage = stage capture above.
        const int want = expected;
        ASSERT_TRUE(testing::WaitFor([&] { return bar_->GetProgressBar()->value() == want; }, 10s)) << stage;
        EXPECT_TRUE(bar_->GetProgressBar()->isVisible());
    }
    EXPECT_TRUE(testing::WaitFor([this] { return bar_->GetProgressBar()->isHidden(); }, 10s));

    QSignalSpy colourModel(&Hub(), &UISignalsAndSlots::ChangePointCloudColorModel);
    QSignalSpy primitive(&Hub(), &UISignalsAndSlots::ChangePointCloudPrimitiveType);
    // The reset must empty the bar and announce colour model 0 and primitive type 0 exactly once
    // each.
    emit Hub().CurrentJobChanged();
    EXPECT_EQ(bar_->GetProgressBar()->value(), 0);
    ASSERT_EQ(colourModel.count(), 1);
    EXPECT_EQ(colourModel.at(0).at(0).toInt(), 0);
    ASSERT_EQ(primitive.count(), 1);
    EXPECT_EQ(primitive.at(0).at(0).toInt(), 0);

    QSignalSpy surface(&Hub(), &UISignalsAndSlots::Switch3DSurface);
    emit Hub().PointCloudRenderWindowFinishedInitNotify();
    ASSERT_EQ(surface.count(), 1);
    EXPECT_TRUE(surface.at(0).at(0).toBool()) << "no job-state model: not the template state";
}

}  // namespace
}  // namespace Quorvane::ui
