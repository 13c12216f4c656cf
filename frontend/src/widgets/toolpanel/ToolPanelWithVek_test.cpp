// The tool and template docks in the main window against the real backend
// on the simulated head, in a private network namespace: the catalogue
// comes from the sensor, tools are added, renamed and moved there, a
// feature is switched, and part matching is switched on, each seen back in
// the panels once the sensor has answered.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/VekLogicTesting.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/TabWidgetOverrideScroll.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/desktop/testing/ProgramLook.h"
#include "common/scan/ScanCommonGuid.h"
#include "model/parameter2ui/DesktopVekTesting.h"
#include "model/project/FrontendProject.h"
#include "model/project/Job.h"
#include "model/tools/Tool.h"
#include "panels/scanmodels/PartMatchingParameterModel.h"
#include "panels/scanmodels/ScanParameterManager.h"
#include "propertybrowser/QtPropertyManagers.h"
#include "propertybrowser/QtTreePropertyBrowser.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/SharedDockBuilder.h"
#include "shell/UISignalsAndSlots.h"
#include "widgets/MeasureToolsListItem.h"
#include "widgets/QToolListWidget.h"
#include "widgets/templatepanel/TemplatePanel.h"
#include "widgets/toolpanel/ToolPanel.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPositionToolKind = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";

int Grey(QRgb c) {
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// The pixels of a row's name, as the list draws the row, that stand out of
// the row's background (the commonest colour there) as text does.
int NameInk(QListWidget* list, MeasureToolsListItem* row) {
    QLabel* name = nullptr;
    for (QLabel* label : row->findChildren<QLabel*>()) {
        name = label->text() == row->ShownName() && label->isVisible() ? label : name;
    }
    if (name == nullptr) {
        return 0;
    }
    const QRect area(name->mapTo(list->viewport(), QPoint(0, 0)), name->size());
    const QImage image = list->viewport()->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++colours[image.pixel(x, y)];
        }
    }
    if (colours.empty()) {
        return 0;
    }
    const QRgb background =
        std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    int ink = 0;
    for (const auto& [colour, count] : colours) {
        ink += std::abs(Grey(colour) - Grey(background)) >= 96 ? count : 0;
    }
    return ink;
}

// Where a row's button shows its icon, in the list's viewport.
QRect IconArea(QListWidget* list, QToolButton* button) {
    QRect icon(QPoint(0, 0), button->iconSize());
    icon.moveCenter(button->rect().center());
    return QRect(button->mapTo(list->viewport(), icon.topLeft()), icon.size());
}

class ToolDocksWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        testing::StartDesktopModules(testing::DesktopModules::kPrimitivesAndBinding, &log_);
        QObject::connect(
            &UISignalsAndSlots::Instance(), &UISignalsAndSlots::UpdateAllToolList,
            [this](const QVector<command::CommandObjectType::ToolInfo>& list) { catalogue_ = list; });
        ASSERT_TRUE(testing::ConnectLogicToVek(vek_));
        // The look the program's main gives it: the rows are drawn for it.
        look_.emplace();
        testing::ShowMainWindow(1400, 1000);
        tools_ = QuorvaMeterApp::Instance().findChild<ToolPanel*>("TOOL_CONTROL");
        templates_ = QuorvaMeterApp::Instance().findChild<TemplatePanel*>("TEMPLATE_CONTROL");
        ASSERT_NE(tools_, nullptr);
        ASSERT_NE(templates_, nullptr);
    }
    void TearDown() override {
        testing::StopDesktopWithVek();
        look_.reset();
    }
    static bool Idle() { return command::IsExclusiveChannelIdle(); }
    static bool Until(const std::function<bool()>& condition) {
        return testing::WaitFor([&] { return Idle() && condition(); }, 90s);
    }
    static std::shared_ptr<job::Job> CurrentJob() { return FrontendProject::Instance().GetCurrentJob(); }
    static std::size_t JobTools() {
        const auto job = CurrentJob();
        return job ? job->GetTools().size() : 0;
    }
    static std::shared_ptr<tools::Tool> Tool(const QString& guid) {
        const auto job = CurrentJob();
        return job ? job->GetToolByRunTimeGuid(guid.toStdString()) : nullptr;
    }
    // The rows' run-time GUIDs in list order.
    std::vector<QString> RowGuids() const {
        std::vector<QString> guids;
        for (int i = 0; i < tools_->ToolList()->count(); ++i) {
            guids.push_back(tools_->Row(i) != nullptr ? tools_->Row(i)->run_time_guid : QString());
        }
        return guids;
    }
    MeasureToolsListItem* RowOf(const QString& guid) const {
        for (int i = 0; i < tools_->ToolList()->count(); ++i) {
            if (tools_->Row(i) != nullptr && tools_->Row(i)->run_time_guid == guid) {
                return tools_->Row(i);
            }
        }
        return nullptr;
    }
    // "Add" of the position kind; true once the sensor's job holds one more
    // tool and the panel shows it as the last row, selected, with its pages.
    bool AddPositionTool() {
        int kind = -1;
        for (int i = 0; i < catalogue_.size(); ++i) {
            kind = catalogue_[i].guid == kPositionToolKind ? i : kind;
        }
        if (kind < 0 || kind >= tools_->CatalogueBox()->count()) {
            return false;
        }
        tools_->CatalogueBox()->setCurrentIndex(kind);
        const std::size_t before = JobTools();
        const int rows = tools_->ToolList()->count();
        QTest::mouseClick(tools_->AddButton(), Qt::LeftButton);
        return Until([&] {
            const int count = tools_->ToolList()->count();
            return JobTools() == before + 1 && count == rows + 1 &&
                   tools_->ToolList()->currentRow() == count - 1 && !tools_->ParameterTabs()->isHidden() &&
                   !tools_->ParameterTabs()->widget(0)->findChildren<QDoubleSpinBox*>().isEmpty();
        });
    }
    static std::shared_ptr<scan::PartMatchingParameterModel> Matching() {
        return std::dynamic_pointer_cast<scan::PartMatchingParameterModel>(
            scan::ScanParameterManager::Instance().GetParameterModelByGuid(
                scan::ScanCommonGuid::PartMatchingSettingGuid_, std::string()));
    }
    QDockWidget* Dock(const char* key) const { return QuorvaMeterApp::Instance().GetDocks().at(key); }

    testing::DesktopVek vek_;
    std::optional<testing::ProgramLook> look_;
    std::string log_;
    // The sensor's catalogue as last sent: the box lists it in this order.
    QVector<command::CommandObjectType::ToolInfo> catalogue_;
    ToolPanel* tools_ = nullptr;
    TemplatePanel* templates_ = nullptr;
};

TEST_F(ToolDocksWithVek, ToolEditsAndPartMatchingRoundTripThroughTheSensor) {
    Dock("TOOL_PANEL")->show();
    // The window's own project request fills the catalogue and the job.
    ASSERT_TRUE(Until([&] { return tools_->CatalogueBox()->count() > 0 && CurrentJob() != nullptr; }))
        << log_ << vek_.Log();
    EXPECT_FALSE(tools_->AddButton()->isHidden());

    ASSERT_TRUE(AddPositionTool()) << log_ << vek_.Log();
    const QString first = tools_->Row(tools_->ToolList()->count() - 1)->run_time_guid;
    ASSERT_NE(Tool(first), nullptr);
    ASSERT_TRUE(AddPositionTool()) << log_ << vek_.Log();
    const QString second = tools_->Row(tools_->ToolList()->count() - 1)->run_time_guid;
    ASSERT_NE(first, second);

    // Rename comes back in the rebuilt list.
    emit RowOf(second)->signalNameChanged(RowOf(second), "Left edge");
    ASSERT_TRUE(Until([&] {
        const auto tool = Tool(second);
        return tool && tool->GetShowName() == "Left edge" && RowOf(second) != nullptr &&
               RowOf(second)->Name() == "Left edge";
    })) << log_
        << vek_.Log();

    // Up moves the second tool before the first.
    const std::vector<QString> before = RowGuids();
    emit RowOf(second)->signalItemUp(RowOf(second));
    ASSERT_TRUE(Until([&] {
        const std::vector<QString> now = RowGuids();
        std::size_t at_first = now.size();
        std::size_t at_second = now.size();
        for (std::size_t i = 0; i < now.size(); ++i) {
            at_first = now[i] == first ? i : at_first;
            at_second = now[i] == second ? i : at_second;
        }
        return now.size() == before.size() && at_second + 1 == at_first;
    })) << log_
        << vek_.Log();

    // The selected tool's point feature switched: back in the feature page.
    const std::vector<QString> order = RowGuids();
    tools_->ToolList()->setCurrentRow(
        static_cast<int>(std::find(order.begin(), order.end(), second) - order.begin()));
    ASSERT_TRUE(testing::WaitFor([&] { return tools_->ActiveToolGuid() == second; }, 30s));
    tools_->OutputTabs()->setCurrentIndex(1);
    QtTreePropertyBrowser* features = tools_->FeatureBrowser();
    ASSERT_TRUE(Until([&] { return !features->topLevelItems().isEmpty(); })) << log_;
    const auto switchFeature = [&](bool wanted) {
        tools_->BoolManager()->setValue(features->topLevelItems().at(0)->property(), wanted);
        return Until([&] {
            const auto tool = Tool(second);
            if (!tool || tool->GetOutputFeatures().empty() || features->topLevelItems().isEmpty()) {
                return false;
            }
            return tool->GetOutputFeatures().begin()->second->IsActive() == wanted &&
                   tools_->BoolManager()->value(features->topLevelItems().at(0)->property()) == wanted;
        });
    };
    if (!tools_->BoolManager()->value(features->topLevelItems().at(0)->property())) {
        ASSERT_TRUE(switchFeature(true)) << log_ << vek_.Log();
    }
    ASSERT_TRUE(switchFeature(false)) << log_ << vek_.Log();
    ASSERT_TRUE(switchFeature(true)) << log_ << vek_.Log();

    tools_->ParameterTabs()->setCurrentIndex(0);
    // A grab paints the geometry as it stands: wait for the pages' layouts.
    ASSERT_TRUE(testing::WaitFor(
        [&] { return tools_->ParameterTabs()->height() >= tools_->ParameterTabs()->sizeHint().height(); },
        30s));
    EXPECT_FALSE(testing::SaveScreenshot(&QuorvaMeterApp::Instance(), "tool_dock").isEmpty());

    // Each row, selected or not, shows its name as readable text, and every
    // button of it whole inside the list at the dock's own width.
    QListWidget* list = tools_->ToolList();
    ASSERT_EQ(list->count(), 2);
    for (int i = 0; i < list->count(); ++i) {
        MeasureToolsListItem* row = tools_->Row(i);
        ASSERT_NE(row, nullptr);
        const bool selected = i == list->currentRow();
        EXPECT_GE(NameInk(list, row), 20) << "the " << (selected ? "selected" : "unselected") << " row \""
                                          << row->ShownName().toStdString() << "\" does not stand out";
        const QRect rowArea(row->mapTo(list->viewport(), QPoint(0, 0)), row->size());
        for (QToolButton* button :
             {static_cast<QToolButton*>(row->up_button), static_cast<QToolButton*>(row->down_button),
              static_cast<QToolButton*>(row->delete_button), static_cast<QToolButton*>(row->copy_button)}) {
            const QRect icon = IconArea(list, button);
            EXPECT_TRUE(list->viewport()->rect().contains(icon) && rowArea.contains(icon))
                << button->toolTip().toStdString() << " of row " << i << " at x " << icon.left() << ".."
                << icon.right() << ", y " << icon.top() << ".." << icon.bottom() << ": the list shows x 0.."
                << list->viewport()->width() - 1 << ", the row y " << rowArea.top() << ".."
                << rowArea.bottom();
        }
    }

    // Part matching switched on through the template dock.
    Dock("TOOL_PANEL")->hide();
    Dock("TEMPLATE_PANEL")->show();
    ASSERT_NE(Matching(), nullptr) << log_;
    emit UISignalsAndSlots::Instance().PointCloudPartDectionTypeChanged(1, 1);
    emit UISignalsAndSlots::Instance().UpdateScanSetting(
        scan::ScanCommonGuid::PartMatchingSettingGuid_.c_str());
    ASSERT_FALSE(templates_->EnableBox()->isHidden());
    const bool enable = !Matching()->matching_enabled;
    templates_->EnableBox()->click();
    ASSERT_TRUE(Until([&] {
        const auto model = Matching();
        return model && model->matching_enabled == enable && templates_->EnableBox()->isChecked() == enable &&
               templates_->ParametersWidget()->isEnabled() == enable;
    })) << log_
        << vek_.Log();
    EXPECT_EQ(templates_->ResultList()->count(), 2);
    QTest::qWait(300);
    EXPECT_FALSE(testing::SaveScreenshot(&QuorvaMeterApp::Instance(), "template_dock").isEmpty());
}

}  // namespace
}  // namespace Quorvane::ui
