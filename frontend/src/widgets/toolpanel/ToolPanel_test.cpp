/*
 * Drives a ToolPanel against recorded commands instead of a backend. Test input reaches the panel
 * as hub signals, direct slot calls or widget signals and clicks; what the panel wants changed
 * comes back as commands that the test factory keeps in Made(), where Sent reads their JSON
 * bodies. The fixture starts the project, primitive and binding modules before it builds the panel
 * and takes the panel down before them. Commands share one exclusive channel, so a test frees it
 * or makes it busy before an edit to choose whether that edit may go out. Feature and block data
 * live in singletons that the tests fill and empty themselves.
 */
#include "widgets/toolpanel/ToolPanel.h"

#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/TabWidgetOverrideScroll.h"
#include "common/desktop/testing/GuiTesting.h"
#include "model/parameter2ui/BindingTestCommands.h"
#include "model/parameter2ui/BlockDataMappingManager.h"
#include "model/parameter2ui/FeatureMappingManager.h"
#include "propertybrowser/QtPropertyManagers.h"
#include "propertybrowser/QtTreePropertyBrowser.h"
#include "widgets/MeasureToolsListItem.h"
#include "widgets/OutputListWidget.h"
#include "widgets/QToolListWidget.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <tuple>

namespace Quorvane::ui {
namespace {

using namespace parameter2ui::testing;
using ToolInfo = command::CommandObjectType::ToolInfo;

// Any tool in these tests that is not a script tool has this kind. The same GUID stands in a
// catalogue entry and in a job row, and it is what "Add" must send as add_tool_guid.
constexpr const char* kPositionKind = "FF2B4261-4CD2-453F-A197-DD67AD1935AF";

// A tool's kind goes into guid and its run-time GUID into text, so the two are easily swapped.
// Catalogue entries describe a kind and not an instance, which is why the tests pass an empty
// run-time GUID for them.
ToolInfo Info(const std::string& name, const std::string& kind, const std::string& runTimeGuid,
              int state = 1) {
    ToolInfo info;
    info.name = name;
    info.guid = kind;
    info.text = runTimeGuid;
    info.state = state;
    return info;
}

// The contract job with its tool copied under further run-time GUIDs.
bool LoadJob(const std::vector<std::string>& runTimeGuids, const std::string& jobGuid = "") {
    Json::Value document = ReadJobContract();
    Json::Value& tools = document["job_info"]["tools"];
    // Taken by value before the array is replaced: tools refers into the document, so the next
    // statement would otherwise wipe out the template that the loop copies from.
    const Json::Value first = tools[0];
    tools = Json::Value(Json::arrayValue);
    for (std::size_t i = 0; i < runTimeGuids.size(); ++i) {
        Json::Value tool = first;
        tool["value"]["run_time_guid"] = runTimeGuids[i];
        tool["value"]["show_name"] = "tool " + std::to_string(i);
        // The position is rewritten only where the contract carries one, so that copies do not all
        // claim the first tool's place and no field is added that the contract lacks.
        if (tool.isMember("index")) {
            tool["index"] = static_cast<Json::Int>(i);
        }
        tools.append(tool);
    }
    // Without a job GUID the contract's own stays in place, so two such loads look like the same
    // job to the panel. A test about changing jobs has to pass different GUIDs.
    if (!jobGuid.empty()) {
        document["job_info"]["guid"] = jobGuid;
    }
    return FrontendProject::Instance().UpdateJobFromJson(document);
}

class ToolPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::RegisterHubMetaTypes();
        // The record is reached through a free function and is not part of the fixture, so
        // commands made by an earlier test would be counted by Sent if it were not emptied here.
        Made().clear();
        // Recording versions replace the commands that the panel and the binding create during
        // these tests. A test that makes the panel send a further kind of command needs that kind
        // registered here too before Sent can find it.
        command::CommandFactory::SetTestFamilies([](command::CommandFactory& factory) {
            factory.RegisterCmd(command::AddToolCmd::kGuid,
                                Recording<command::AddToolCmd>(command::AddToolCmd::kGuid));
            factory.RegisterCmd(command::DuplicationToolCmd::kGuid,
                                Recording<command::DuplicationToolCmd>(command::DuplicationToolCmd::kGuid));
            factory.RegisterCmd(command::RemoveToolCmd::kGuid,
                                Recording<command::RemoveToolCmd>(command::RemoveToolCmd::kGuid));
            factory.RegisterCmd(command::RenameToolCmd::kGuid,
                                Recording<command::RenameToolCmd>(command::RenameToolCmd::kGuid));
            factory.RegisterCmd(
                command::UpOrDownToolOrderCmd::kGuid,
                Recording<command::UpOrDownToolOrderCmd>(command::UpOrDownToolOrderCmd::kGuid));
            factory.RegisterCmd(
                command::UpdateToolOutputFeature::kGuid,
                Recording<command::UpdateToolOutputFeature>(command::UpdateToolOutputFeature::kGuid));
            factory.RegisterCmd(command::NotifyJobActiveToolRunTimeGuidCmd::kGuid,
                                Recording<command::NotifyJobActiveToolRunTimeGuidCmd>(
                                    command::NotifyJobActiveToolRunTimeGuidCmd::kGuid));
            factory.RegisterCmd(command::UpdateToolParameter::kGuid,
                                Recording<command::UpdateToolParameter>(command::UpdateToolParameter::kGuid));
            factory.RegisterCmd(
                command::UpdateToolOutputBlockData::kGuid,
                Recording<command::UpdateToolOutputBlockData>(command::UpdateToolOutputBlockData::kGuid));
        });
        Quorvane::testing::StartProjectModules();
        visual::PrimitiveManipulator::StartUp();
        parameter2ui::MappingManipulator::StartUp();
        // Built only now because the panel registers its containers with the binding layer and
        // follows hub signals, both of which rely on the modules started above.
        panel_ = std::make_unique<ToolPanel>(nullptr);
        panel_->resize(430, 900);
        panel_->show();
    }
    void TearDown() override {
        // The panel goes first: its destructor takes its containers out of the binding registry,
        // which must still be running at that point.
        panel_.reset();
        StopBindingModules();
    }
    // Bodies come back in the order in which the commands were made. The edit test depends on this
    // when it takes entry 0 as the move up and entry 1 as the move down.
    std::vector<Json::Value> Sent(const char* guid) const {
        std::vector<Json::Value> bodies;
        for (const auto& made : Made()) {
            if (made->GetGuid() == guid) {
                bodies.push_back(Body(made));
            }
        }
        return bodies;
    }
    // Keys are the list positions, 0 to n-1, and the map hands the entries over in that order. The
    // list goes through the hub signal, so the panel's connection is exercised along with its
    // slot.
    void Flush(const std::vector<ToolInfo>& tools) {
        std::map<size_t, ToolInfo> list;
        for (std::size_t i = 0; i < tools.size(); ++i) {
            list[i] = tools[i];
        }
        emit UISignalsAndSlots::Instance().FlushCurrentToolList(list);
    }
    // The job of the given tools, loaded, and its list shown.
    void ShowJob(const std::vector<std::string>& guids, const std::string& jobGuid = "") {
        // The job is loaded before its list is shown, because selecting a row looks its tool up in
        // the current job. A failed assertion here leaves only this helper; the calling test runs
        // on.
        ASSERT_TRUE(LoadJob(guids, jobGuid));
        std::vector<ToolInfo> infos;
        for (std::size_t i = 0; i < guids.size(); ++i) {
            // The names repeat the "tool 0", "tool 1" pattern that LoadJob writes as show_name, so
            // list and job agree.
            infos.push_back(Info("tool " + std::to_string(i), kPositionKind, guids[i]));
        }
        Flush(infos);
    }
    std::unique_ptr<ToolPanel> panel_;
};

// The script kind's index is worked out again for every catalogue: 0 while it comes first, then -1
// once a catalogue without it arrives. An index kept from the earlier catalogue would point at the
// position kind. The Add button follows whether the catalogue has entries.
TEST_F(ToolPanelTest, CatalogueShowsAddAndFindsTheScriptKindAfreshEachTime) {
    EXPECT_TRUE(panel_->AddButton()->isHidden());
    emit UISignalsAndSlots::Instance().UpdateAllToolList(
        {Info("Script", ToolPanel::kScriptToolGuid, ""), Info("Position", kPositionKind, "")});
    EXPECT_FALSE(panel_->AddButton()->isHidden());
    EXPECT_EQ(panel_->CatalogueBox()->count(), 2);
    EXPECT_EQ(panel_->ScriptCatalogueIndex(), 0);
    emit UISignalsAndSlots::Instance().UpdateAllToolList({Info("Position", kPositionKind, "")});
    EXPECT_EQ(panel_->ScriptCatalogueIndex(), -1);
    emit UISignalsAndSlots::Instance().UpdateAllToolList({});
    EXPECT_TRUE(panel_->AddButton()->isHidden());
    // Add without a current entry sends nothing.
    panel_->SlotAddToolToCurrentToolList();
    EXPECT_TRUE(Sent(command::AddToolCmd::kGuid).empty());
}

// A rebuild moves the catalogue box off the script kind to the first kind and
// hides the script kind while the job holds a script tool; a script kind
// first in the catalogue is left alone.
TEST_F(ToolPanelTest, ScriptKindHiddenWhileTheJobHoldsAScriptToolExceptAtIndexZero) {
    emit UISignalsAndSlots::Instance().UpdateAllToolList(
        {Info("Position", kPositionKind, ""), Info("Script", ToolPanel::kScriptToolGuid, "")});
    ASSERT_EQ(panel_->ScriptCatalogueIndex(), 1);
    // The box is put on the script kind before the flush so that the move back to index 0 can be
    // seen. The same is done again before the second flush, since the first one has already moved
    // it.
    panel_->CatalogueBox()->setCurrentIndex(1);
    Flush({Info("p", kPositionKind, "p1")});
    EXPECT_EQ(panel_->CatalogueBox()->currentIndex(), 0) << "moved off the script kind also without one";
    EXPECT_FALSE(panel_->CatalogueRowHidden(1));
    panel_->CatalogueBox()->setCurrentIndex(1);
    Flush({Info("s", ToolPanel::kScriptToolGuid, "s1")});
    EXPECT_EQ(panel_->CatalogueBox()->currentIndex(), 0);
    EXPECT_TRUE(panel_->CatalogueRowHidden(1));
    EXPECT_FALSE(panel_->Row(0)->copy_button->isEnabled()) << "no copy of a script tool";
    // With the script tool gone from the job the entry must be offered again, so hiding is decided
    // anew on each flush in both directions.
    Flush({Info("p", kPositionKind, "p1")});
    EXPECT_FALSE(panel_->CatalogueRowHidden(1));

    emit UISignalsAndSlots::Instance().UpdateAllToolList(
        {Info("Script", ToolPanel::kScriptToolGuid, ""), Info("Position", kPositionKind, "")});
    ASSERT_EQ(panel_->ScriptCatalogueIndex(), 0);
    panel_->CatalogueBox()->setCurrentIndex(0);
    // With the script kind at index 0 there is no earlier entry to move to, and the entry stays
    // visible although the job holds a script tool.
    Flush({Info("s", ToolPanel::kScriptToolGuid, "s1")});
    EXPECT_FALSE(panel_->CatalogueRowHidden(0));
    EXPECT_EQ(panel_->CatalogueBox()->currentIndex(), 0);
}

TEST_F(ToolPanelTest, EditsSendTheirGuidsAndKeysOnlyWhileIdle) {
    emit UISignalsAndSlots::Instance().UpdateAllToolList({Info("Position", kPositionKind, "")});
    Flush({Info("a", kPositionKind, "g-a"), Info("b", kPositionKind, "g-b")});
    MeasureToolsListItem* second = panel_->Row(1);
    ASSERT_NE(second, nullptr);
    // The busy pass comes first because it must change nothing, which leaves the same row usable
    // for the idle pass. The idle pass ends with a delete, and that pending removal is what the
    // checks after the loop start from.
    for (bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "busy" : "idle");
        Made().clear();
        // Each sent edit holds the exclusive channel until freed.
        auto before = [busy] {
            FreeChannel();
            if (busy) {
                MakeChannelBusy();
            }
        };
        before();
        panel_->SlotAddToolToCurrentToolList();
        before();
        emit second->signalItemCopy(second);
        before();
        emit second->signalItemUp(second);
        before();
        emit second->signalItemDown(second);
        before();
        emit second->signalNameChanged(second, "renamed");
        before();
        emit second->signalItemDelete(second);
        // The delete just sent still holds the channel in the idle pass, and the busy pass made it
        // busy on purpose; freeing it keeps either state from leaking into what follows.
        FreeChannel();
        const std::size_t expected = busy ? 0 : 1;
        ASSERT_EQ(Sent(command::AddToolCmd::kGuid).size(), expected);
        ASSERT_EQ(Sent(command::DuplicationToolCmd::kGuid).size(), expected);
        // Up and down are one command told apart by tool_up_move, so the idle pass makes two of
        // them and the busy pass 2 * 0 = 0.
        ASSERT_EQ(Sent(command::UpOrDownToolOrderCmd::kGuid).size(), 2 * expected);
        ASSERT_EQ(Sent(command::RenameToolCmd::kGuid).size(), expected);
        ASSERT_EQ(Sent(command::RemoveToolCmd::kGuid).size(), expected);
        if (busy) {
            EXPECT_EQ(second->ShownName(), "b") << "the rename is undone";
            continue;
        }
        EXPECT_EQ(Sent(command::AddToolCmd::kGuid)[0]["add_tool_guid"].asString(), kPositionKind);
        EXPECT_EQ(Sent(command::DuplicationToolCmd::kGuid)[0]["tool_run_time_guid"].asString(), "g-b");
        EXPECT_TRUE(Sent(command::UpOrDownToolOrderCmd::kGuid)[0]["tool_up_move"].asBool());
        EXPECT_FALSE(Sent(command::UpOrDownToolOrderCmd::kGuid)[1]["tool_up_move"].asBool());
        EXPECT_EQ(Sent(command::RenameToolCmd::kGuid)[0]["tool_new_name"].asString(), "renamed");
        EXPECT_EQ(Sent(command::RemoveToolCmd::kGuid)[0]["tool_run_time_guid"].asString(), "g-b");
    }
    // A rebuild between the remove and its confirmation makes the list anew:
    // the confirmation finds no row of its own and changes nothing.
    Flush({Info("a", kPositionKind, "g-a"), Info("b", kPositionKind, "g-b")});
    // The removal of g-b is still unconfirmed when the list is rebuilt. If the panel kept the old
    // row as pending, this confirmation would take out a row that the new list has just shown, and
    // the count would drop to 1.
    emit UISignalsAndSlots::Instance().RemoveToolFinished();
    ASSERT_EQ(panel_->ToolList()->count(), 2);
    // Without one, the confirmation takes the removed row out.
    MeasureToolsListItem* first = panel_->Row(0);
    // Here no rebuild comes between request and confirmation. The row stays in the list until
    // RemoveToolFinished arrives, after which g-b moves up from position 1 to 0.
    emit first->signalItemDelete(first);
    FreeChannel();
    emit UISignalsAndSlots::Instance().RemoveToolFinished();
    ASSERT_EQ(panel_->ToolList()->count(), 1);
    EXPECT_EQ(panel_->Row(0)->run_time_guid, "g-b");
}

// When several bits are set the lowest one chooses the text: 4 | 16 shows the text for 4, and 8 |
// 32 the one for 8 and not the net error that 32 gives alone. A state of 0 means Ok, while 1 and
// 64 show no text.
TEST_F(ToolPanelTest, OneToolJobHasUpAndDownDisabledAndResultStatesShowByFirstBit) {
    Flush({Info("a", kPositionKind, "g-a")});
    MeasureToolsListItem* row = panel_->Row(0);
    EXPECT_FALSE(row->up_button->isEnabled());
    EXPECT_FALSE(row->down_button->isEnabled());
    struct Case {
        std::size_t state;
        const char* tip;
        bool icon;
    };
    for (const Case& c :
         {Case{0, "Ok!", true}, Case{2, "Internal Error!", true}, Case{4 | 16, "Anchoring invalid!", true},
          Case{32, "Net error!", false}, Case{8 | 32, "Not un uniform sample!", true}, Case{1, "", false},
          Case{64, "", false}}) {
        SCOPED_TRACE(c.state);
        // The unknown GUID stands first on purpose: a result for a tool without a row must be
        // passed over without ending the update. The same row serves all cases, so the empty texts
        // also show that an earlier tip is cleared.
        emit UISignalsAndSlots::Instance().UpdateToolsResultState({{"unknown", 2}, {"g-a", c.state}});
        EXPECT_EQ(row->StateToolTip(), c.tip);
    }
}

TEST_F(ToolPanelTest, SelectionMapsTheToolSurvivesARebuildAndIsDroppedForAnotherJob) {
    ShowJob({kContractTool, "second-tool"}, "job-1");
    // A real selection, with signals on: the panel records the active GUID and the binding maps
    // the tool and fills its pages. This works because ShowJob has put the contract tool into the
    // current job.
    panel_->ToolList()->setCurrentRow(0);
    EXPECT_EQ(panel_->ActiveToolGuid(), kContractTool);
    EXPECT_EQ(parameter2ui::ActiveToolRuntimeGuid(), kContractTool);
    EXPECT_FALSE(panel_->ParameterTabs()->isHidden()) << "the binding filled and showed the pages";
    // Nothing selects a row after this flush, so the current row 0 checked next can only come from
    // the panel restoring its active tool in the rebuilt list.
    Flush({Info("tool 0", kPositionKind, kContractTool), Info("tool 1", kPositionKind, "second-tool")});
    EXPECT_EQ(panel_->ToolList()->currentRow(), 0);
    EXPECT_EQ(panel_->ActiveToolGuid(), kContractTool);
    // Both the job GUID and the tool differ now. The remembered tool must not be carried over to
    // whichever row happens to stand at the same position.
    ShowJob({"other-tool"}, "job-2");
    EXPECT_EQ(panel_->ToolList()->currentRow(), -1);
    EXPECT_TRUE(panel_->ActiveToolGuid().isEmpty());
}

TEST_F(ToolPanelTest, RowWhoseToolTheJobLacksSelectsNothing) {
    ShowJob({kContractTool});
    // The list names a tool that the loaded job does not hold, so the lookup made on selection
    // fails. The panel then takes the selection back to -1, records no active tool and leaves the
    // parameter pages hidden.
    Flush({Info("ghost", kPositionKind, "not-in-job")});
    panel_->ToolList()->setCurrentRow(0);
    EXPECT_EQ(panel_->ToolList()->currentRow(), -1);
    EXPECT_TRUE(panel_->ActiveToolGuid().isEmpty());
    EXPECT_TRUE(panel_->ParameterTabs()->isHidden());
}

TEST_F(ToolPanelTest, OnlyTheCurrentToolIsSelectableWhileACommandIsInFlight) {
    Flush(
        {Info("a", kPositionKind, "g-a"), Info("b", kPositionKind, "g-b"), Info("c", kPositionKind, "g-c")});
    {
        // Signals are blocked so that only the list's current row changes. The test loads no job
        // with these tools, and the selection slot would drop the row again, as it does for a tool
        // the job lacks.
        const QSignalBlocker blocker(panel_->ToolList());
        panel_->ToolList()->setCurrentRow(1);
    }
    emit UISignalsAndSlots::Instance().UpdateSyncInfo(command::CommandObjectType::SYNCHRONIZING, "");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((panel_->ToolList()->item(i)->flags() & Qt::ItemIsEnabled) != 0, i == 1) << i;
    }
    // Only success gives the rows back. After a failure they stay as the running command left
    // them, with row 1 alone enabled.
    emit UISignalsAndSlots::Instance().UpdateSyncInfo(command::CommandObjectType::SYNC_FAILED, "");
    EXPECT_FALSE(panel_->ToolList()->item(0)->flags() & Qt::ItemIsEnabled) << "a failure changes nothing";
    emit UISignalsAndSlots::Instance().UpdateSyncInfo(command::CommandObjectType::SYNC_SUCCESS, "");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(panel_->ToolList()->item(i)->flags() & Qt::ItemIsEnabled) << i;
    }
}

// Three features, one switched on with two values: 5 visible rows.
TEST_F(ToolPanelTest, FeaturePageHeightAndValueRowsByPositionAndABusyCheckKeepsTheUsersState) {
    // A reference to the singleton's own list: what is written here is what the panel reads on its
    // next update. It is emptied at both ends so that no features pass between tests.
    auto& features = parameter2ui::FeatureMappingManager::Instance().feature_values;
    features.clear();
    for (int i = 0; i < 3; ++i) {
        auto feature = std::make_shared<parameter2ui::FeatureMappingManager::PointFeatureValue>();
        feature->type = 1;
        feature->name = "f" + std::to_string(i);
        feature->run_time_guid = "feature-" + std::to_string(i);
        feature->active = i == 0;
        // Both values are named "v", so a lookup by name would show one of them twice; only the
        // position separates them. The second number is the state: 0 shows the value, 1 shows
        // Invalid and, further down, 2 shows Overflow.
        feature->items = {{1.23456, 0, "v"}, {2.0, 1, "v"}};
        features.push_back(feature);
    }
    panel_->OutputTabs()->show();
    panel_->OutputTabs()->setTabEnabled(1, true);
    panel_->OutputTabs()->setCurrentIndex(1);
    panel_->SlotUpdateFeatureList();
    QtTreePropertyBrowser* browser = panel_->FeatureBrowser();
    EXPECT_EQ(browser->VisibleRowCount(), 5);
    // Height follows the visible rows: the tab bar's hint, 4 extra pixels and 34 for each row, so
    // 5 rows add 170. Features that are switched off contribute their own row but not their
    // values.
    EXPECT_EQ(panel_->OutputTabs()->height(),
              panel_->OutputTabs()->tabBar()->sizeHint().height() + 4 + 5 * 34);
    QTreeWidgetItem* first = browser->treeWidget()->topLevelItem(0);
    ASSERT_EQ(first->childCount(), 2);
    // Values are shown with three decimals, so 1.23456 is rounded up to 1.235.
    EXPECT_EQ(first->child(0)->text(1), "1.235");
    EXPECT_EQ(first->child(1)->text(1), "Invalid");
    // A refresh in place keeps each same-named value in its own row.
    features[0]->items = {{5.0, 0, "v"}, {6.0, 2, "v"}};
    // The tree items fetched earlier are read again after this signal, so it must rewrite the
    // texts in the existing rows. Building the tree anew would leave the pointer first dangling.
    emit UISignalsAndSlots::Instance().UpdateToolFeatureRealInfo(true);
    EXPECT_EQ(first->child(0)->text(1), "5.000");
    EXPECT_EQ(first->child(1)->text(1), "Overflow");
    // Switching a feature: sent while idle; busy sends nothing and the box
    // keeps what the user set until the next rebuild.
    QtProperty* check = browser->topLevelItems().at(1)->property();
    panel_->BoolManager()->setValue(check, true);
    ASSERT_EQ(Sent(command::UpdateToolOutputFeature::kGuid).size(), 1u);
    EXPECT_EQ(Sent(command::UpdateToolOutputFeature::kGuid)[0]["feature_run_time_guid"].asString(),
              "feature-1");
    MakeChannelBusy();
    QtProperty* third = browser->topLevelItems().at(2)->property();
    panel_->BoolManager()->setValue(third, true);
    EXPECT_EQ(Sent(command::UpdateToolOutputFeature::kGuid).size(), 1u);
    EXPECT_TRUE(panel_->BoolManager()->value(third));
    // The stored feature still says inactive while the box says active. The two differ until a
    // rebuild reads the stored state again.
    EXPECT_FALSE(features[2]->active);
    features.clear();
}

// A block data renamed in its row: while idle the new name goes out with the
// row's enable state; while busy nothing goes out and the row keeps the typed
// name. A switch sends the row's stored name.
TEST_F(ToolPanelTest, BlockDataRenameSendsWhileIdleAndKeepsTheTypedNameWhileBusy) {
    auto& blocks = parameter2ui::BlockDataMappingManager::Instance().block_data_values;
    blocks.clear();
    for (int i = 0; i < 2; ++i) {
        auto block = std::make_shared<parameter2ui::BlockDataMappingManager::PointSet3DBlockDataValue>();
        block->type = 1;
        block->name = "cloud " + std::to_string(i);
        block->active = true;
        block->run_time_guid = "block-" + std::to_string(i);
        blocks.push_back(block);
    }
    panel_->OutputTabs()->show();
    panel_->OutputTabs()->setCurrentIndex(2);
    // Rows are built in the order of the stored blocks, so row 0 stands for block-0 and row 1 for
    // block-1, which the checks on the sent GUIDs rely on.
    panel_->SlotUpdateBlockDataList();
    QToolListWidget* list = panel_->DataList();
    ASSERT_EQ(list->count(), 2);
    QApplication::setActiveWindow(panel_.get());
    struct Case {
        int row;
        bool busy;
        const char* typed;
    };
    for (const Case c : {Case{0, false, "renamed"}, Case{1, true, "typed while busy"}}) {
        SCOPED_TRACE(c.typed);
        Made().clear();
        FreeChannel();
        if (c.busy) {
            MakeChannelBusy();
        }
        auto* row = qobject_cast<OutputListWidget*>(list->itemWidget(list->item(c.row)));
        ASSERT_NE(row, nullptr);
        QTest::mouseDClick(row->GetNameLabel(), Qt::LeftButton);
        row->GetNameEditor()->setText(c.typed);
        QTest::keyClick(row->GetNameEditor(), Qt::Key_Return);
        // Lets events still queued by the double click and the Return key run before the label and
        // the record are read.
        QApplication::processEvents();
        EXPECT_EQ(row->GetNameLabel()->text(), c.typed);
        const auto sent = Sent(command::UpdateToolOutputBlockData::kGuid);
        if (c.busy) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]["block_data_run_time_guid"].asString(), "block-0");
        EXPECT_TRUE(sent[0]["block_data_active"].asBool());
        EXPECT_EQ(sent[0]["block_data_name"].asString(), "renamed");
    }
    // The last case left the channel busy, and a switch made in that state would send nothing.
    FreeChannel();
    Made().clear();
    auto* second = qobject_cast<OutputListWidget*>(list->itemWidget(list->item(1)));
    emit second->signalItemActive(second, false);
    const auto sent = Sent(command::UpdateToolOutputBlockData::kGuid);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["block_data_run_time_guid"].asString(), "block-1");
    EXPECT_FALSE(sent[0]["block_data_active"].asBool());
    // The row's label reads "typed while busy" by now, yet the switch sends the stored name, so a
    // rename that never went out is not slipped in with another edit.
    EXPECT_EQ(sent[0]["block_data_name"].asString(), "cloud 1");
    blocks.clear();
}

// Showing a measurement's outputs asks for its primitives and shows the
// output tab for an enabled, editable row; it selects nothing.
TEST_F(ToolPanelTest, ShowFilterValueShowsARowsOutputsWithoutSelectingIt) {
    QToolListWidget* list = panel_->MeasurementList();
    struct RowSetting {
        const char* key;
        bool enabled, read_only;
    };
    for (const RowSetting& setting : {RowSetting{"editable", true, false},
                                      RowSetting{"read-only", true, true}, RowSetting{"off", false, false}}) {
        auto* item = new QListWidgetItem(QString(), list);
        auto* row = new OutputListWidget(list, setting.key);
        row->InitUi(0);
        list->setItemWidget(item, row);
        row->SetOutputEnabled(setting.enabled);
        row->SetReadOnly(setting.read_only);
        // The key is what ShowFilterValue passes on when it asks for primitives. The rows are
        // placed in the list by hand, so no job or selected tool is needed.
        row->item_key = setting.key;
    }
    panel_->OutputTabs()->setCurrentIndex(0);
    QStringList asked;
    const auto connection = QObject::connect(&UISignalsAndSlots::Instance(),
                                             &UISignalsAndSlots::FlushDynamicShowPrimitiveRunTimeGuid,
                                             [&asked](const QString& key) { asked << key; });
    QWidget* outputTab = panel_->findChild<QWidget*>("output_tab");
    ASSERT_NE(outputTab, nullptr);
    struct Case {
        int index;
        bool tab_shown;
        QStringList asked;
    };
    // Row 0 comes first so that the tab is showing and the later cases must hide it again. A
    // read-only row still asks for its primitives but gets no tab; a switched-off row and index -1
    // ask for nothing.
    for (const Case& c : {Case{0, true, {"editable"}}, Case{1, false, {"read-only"}}, Case{2, false, {}},
                          Case{-1, false, {}}}) {
        asked.clear();
        panel_->ShowFilterValue(c.index);
        EXPECT_EQ(asked, c.asked) << c.index;
        // isVisibleTo judges the tab relative to the panel, so the check does not depend on
        // whether the window itself is on screen.
        EXPECT_EQ(outputTab->isVisibleTo(panel_.get()), c.tab_shown) << c.index;
        EXPECT_EQ(list->currentRow(), -1) << c.index;
    }
    // The sender is a singleton that outlives the test, and the lambda holds a reference to the
    // local list; a later emission would write into a destroyed object.
    QObject::disconnect(connection);
}

// What a row and its entry show, to compare a panel with one that built its list from nothing.
struct ShownRow {
    QString name, guid, order, state_tip, sheet;
    bool icon, up, down, copy, enabled, selected;
    // Compares all eleven fields. A field added to the struct has to go into both ties as well, or
    // a difference in it would pass unnoticed.
    bool operator==(const ShownRow& o) const {
        return std::tie(name, guid, order, state_tip, sheet, icon, up, down, copy, enabled, selected) ==
               std::tie(o.name, o.guid, o.order, o.state_tip, o.sheet, o.icon, o.up, o.down, o.copy,
                        o.enabled, o.selected);
    }
};

// Gathers rows in list order from two places: the row widget gives texts, style and buttons, while
// enabled and selected belong to the list item. A rebuild has to reset both, so both are read.
std::vector<ShownRow> Shown(const ToolPanel& panel) {
    std::vector<ShownRow> rows;
    for (int i = 0; i < panel.ToolList()->count(); ++i) {
        const MeasureToolsListItem* row = panel.Row(i);
        const QListWidgetItem* item = panel.ToolList()->item(i);
        rows.push_back({row->ShownName(), row->run_time_guid, row->OrderText(), row->StateToolTip(),
                        row->styleSheet(), row->HasStateIcon(), row->up_button->isEnabled(),
                        row->down_button->isEnabled(), row->copy_button->isEnabled(),
                        (item->flags() & Qt::ItemIsEnabled) != 0, item->isSelected()});
    }
    return rows;
}

TEST_F(ToolPanelTest, RebuildOnKeptRowsShowsWhatANewListShows) {
    emit UISignalsAndSlots::Instance().UpdateAllToolList(
        {Info("Script", ToolPanel::kScriptToolGuid, ""), Info("Position", kPositionKind, "")});
    const auto list = [](const std::vector<ToolInfo>& tools) {
        std::map<size_t, ToolInfo> made;
        for (std::size_t i = 0; i < tools.size(); ++i) {
            made[i] = tools[i];
        }
        return made;
    };
    // The lists have 3, 2 and 4 entries, so rows are created, trimmed and created again. In the
    // second step the kept row 0 changes from tool a to tool c, which would expose anything left
    // over from a.
    const std::vector<std::vector<ToolInfo>> steps = {
        {Info("a", kPositionKind, "g-a"), Info("b", kPositionKind, "g-b", 0),
         Info("c", kPositionKind, "g-c")},
        // Fewer rows, names and kinds moved to other places, a row removed.
        {Info("c", kPositionKind, "g-c", 0), Info("s", ToolPanel::kScriptToolGuid, "g-s")},
        // More rows than before, the removed one back.
        {Info("s", ToolPanel::kScriptToolGuid, "g-s"), Info("a", kPositionKind, "g-a"),
         Info("b", kPositionKind, "g-b"), Info("c", kPositionKind, "g-c")},
    };
    for (const auto& step : steps) {
        // What the rows showed before must not survive: result states, a
        // command in flight, a selection.
        panel_->SlotUpdateToolsResultState({{"g-a", 2}, {"g-b", 4}, {"g-c", 32}, {"g-s", 0}});
        {
            // Sets a current row without running the selection slot, so the panel records no
            // active tool. The rebuild therefore has nothing to restore, and the current row is
            // expected to be -1 afterwards.
            const QSignalBlocker blocker(panel_->ToolList());
            panel_->ToolList()->setCurrentRow(0);
        }
        emit UISignalsAndSlots::Instance().UpdateSyncInfo(command::CommandObjectType::SYNCHRONIZING, "");
        MeasureToolsListItem* first = panel_->Row(0);
        panel_->SlotFlushCurrentToolList(list(step));
        if (first != nullptr) {
            EXPECT_EQ(panel_->Row(0), first) << "the row is kept";
        }
        EXPECT_EQ(panel_->ToolList()->currentRow(), -1);
        ToolPanel fresh(nullptr);
        // The fresh panel is fed through its slots because a hub signal would reach panel_ as
        // well. It is created after the SYNCHRONIZING signal and never sees it, so equal enabled
        // flags show that the rebuild also undid the locking of rows.
        fresh.SlotFlushAllToolList(
            {Info("Script", ToolPanel::kScriptToolGuid, ""), Info("Position", kPositionKind, "")});
        fresh.SlotFlushCurrentToolList(list(step));
        ASSERT_EQ(Shown(*panel_).size(), step.size());
        EXPECT_TRUE(Shown(*panel_) == Shown(fresh));
    }
    // Nothing selected and no row pending: the list stays where it was scrolled.
    std::vector<ToolInfo> longer;
    for (int i = 0; i < 12; ++i) {
        longer.push_back(Info("t" + std::to_string(i), kPositionKind, "g-" + std::to_string(i)));
    }
    panel_->SlotFlushCurrentToolList(list(longer));
    // The scroll range is known only after the layout has run. The assertion on the maximum then
    // makes sure that 12 rows really overflow the list; otherwise the position check would compare
    // 0 with 0.
    QApplication::processEvents();
    QScrollBar* bar = panel_->ToolList()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setSliderPosition(bar->maximum());
    const int scrolled = bar->sliderPosition();
    panel_->SlotFlushCurrentToolList(list(longer));
    EXPECT_EQ(bar->sliderPosition(), scrolled);
    panel_->SlotFlushCurrentToolList(list(steps[1]));
    // A rename in progress is not carried over to another tool's entry.
    auto* stack = panel_->Row(1)->findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    // A double click on the stack's first page starts the rename. The very same list is then
    // flushed again, and even so the editor must close and the row show its entry's name.
    QTest::mouseDClick(stack->widget(0), Qt::LeftButton);
    ASSERT_TRUE(panel_->Row(1)->IsRenaming());
    panel_->SlotFlushCurrentToolList(list(steps[1]));
    EXPECT_FALSE(panel_->Row(1)->IsRenaming());
    EXPECT_EQ(panel_->Row(1)->ShownName(), "s");
}

TEST_F(ToolPanelTest, DestroyedPanelLeavesNoRegistrationBehind) {
    ShowJob({kContractTool});
    panel_->ToolList()->setCurrentRow(0);
    // The key is fetched while the panel exists, and the container is first shown to be present,
    // so that its absence after the reset is due to the panel's destruction.
    const std::string tabs = parameter2ui::UIModelAndCompoentManager::GetContainerGuid(0);
    auto& registry = parameter2ui::UIModelAndCompoentManager::Instance();
    EXPECT_TRUE(registry.HasContainer(tabs, 0));
    panel_.reset();
    EXPECT_FALSE(registry.HasContainer(tabs, 0));
}

}  // namespace
}  // namespace Quorvane::ui

namespace Quorvane::ui {
namespace {

TEST_F(ToolPanelTest, SelectedToolShowsItsPagesOnScreen) {
    emit UISignalsAndSlots::Instance().UpdateAllToolList({Info("Position", kPositionKind, "")});
    ShowJob({kContractTool, "second-tool"});
    panel_->ToolList()->setCurrentRow(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
    ASSERT_TRUE(Quorvane::testing::WaitFor([&] { return !panel_->ParameterTabs()->isHidden(); },
                                           std::chrono::seconds(5)));
    // A grab paints the geometry as it stands: the filled page's layout
    // requests are still pending until the loop has run them.
    const auto laidOut = [&] {
        // The spin boxes are looked up on every poll, since the binding fills the page while the
        // test waits. An empty result means that the page is not filled yet, and it also guards
        // the call to first().
        const auto boxes = panel_->ParameterTabs()->widget(0)->findChildren<QDoubleSpinBox*>();
        return !boxes.isEmpty() && boxes.first()->height() >= boxes.first()->minimumSizeHint().height() &&
               panel_->ParameterTabs()->height() >= panel_->ParameterTabs()->sizeHint().height();
    };
    // The parameter tabs can be visible before their contents have their final size, so a
    // screenshot taken right after the previous wait could show squeezed editors.
    ASSERT_TRUE(Quorvane::testing::WaitFor(laidOut, std::chrono::seconds(30)));
    const QString path = Quorvane::testing::SaveScreenshot(panel_.get(), "selected_tool");
    EXPECT_FALSE(path.isEmpty());
}

}  // namespace
}  // namespace Quorvane::ui
