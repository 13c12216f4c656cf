// The binding of a tool's parameters to the tool panel's editors against
// the property browser's real managers and a recording command sink: the
// pages a build shows, the pairs it registers, the commands edits send (or
// hold back, or refuse), the output rows and output-group details.

#include "model/parameter2ui/BindingTestCommands.h"
#include "model/parameter2ui/BindingTestHost.h"
#include "model/parameter2ui/BlockDataMappingManager.h"
#include "model/parameter2ui/FeatureMappingManager.h"
#include "model/parameter2ui/MappingManipulator.h"
#include "model/parameter2ui/ParameterUICompoent.h"
#include "model/parameter2ui/ParameterUIModel.h"
#include "model/parameter2ui/UIModelAndCompoentFactory.h"

#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Visual/PrimitiveManipulator.h"
#include "command/CommandModels.h"
#include "model/project/FrontendProject.h"
#include "shell/MetaTypes.h"
#include "shell/QuorvaMeterApp.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace Quorvane::parameter2ui {
namespace {

using namespace testing;

// Run-time GUIDs that the contract tool must contain. Region is the parent group and Width one of
// its children, which the parent check in the first test pins down.
constexpr const char* kRegion = "45f6ad48-3c81-42b8-b1bc-d621a4898b74";
constexpr const char* kWidth = "c25391d4-2bc8-440b-ae50-4ad04362efc9";

// Binding a tool is left to the test bodies, through Bind, so that a test can first change the
// tool's parameters, occupy the channel or take containers away and then see what a build makes of
// that.
class Binding : public ::testing::Test {
protected:
    // The modules start before the host and the tool, as both are used with them running. A failed
    // assertion here makes the test framework skip the test body, so the bodies may use tool_
    // without a null check.
    void SetUp() override {
        StartBindingModules();
        host_ = std::make_unique<BindingHost>();
        tool_ = LoadContractTool();
        ASSERT_NE(tool_, nullptr);
    }
    // Undoes SetUp in reverse: the host with its editors goes while the modules it was bound to
    // are still running.
    void TearDown() override {
        host_.reset();
        StopBindingModules();
    }
    // Resets the host before mapping, so that a test may bind repeatedly and find the rows and
    // editors of its latest build at the same indexes.
    void Bind(const std::shared_ptr<tools::Tool>& tool) {
        host_->Reset();
        MappingManipulator::Instance().MappingTool(tool);
    }
    // Child 0 of an output group is its main value; the tests reach the group's details as child
    // 2. The group number must be a key of the tool's outputs, because at() throws on a missing
    // one, and the entry there must be a group parameter.
    std::shared_ptr<parameter::Parameter> OutputMain(int group) const {
        return std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetOutputParameters().at(group))
            ->GetParameter(0);
    }
    // Reports a missing editor but still returns, since a fatal assertion cannot be used in a
    // function that returns a value. The caller may therefore receive null and has to assert on it
    // where the test cannot go on without the editor.
    ui::QtProperty* Property(const char* guid) const {
        ui::QtProperty* found = BindingHost::Find(host_->input_root, guid);
        EXPECT_NE(found, nullptr) << guid;
        return found;
    }

    std::unique_ptr<BindingHost> host_;
    // The tests change parameters through this pointer and then bind it, so a build shows the
    // values set here.
    std::shared_ptr<tools::Tool> tool_;
};

TEST_F(Binding, TheContractToolGetsItsPagesPairsAndFeatures) {
    Bind(tool_);
    EXPECT_EQ(ActiveToolRuntimeGuid(), kContractTool);
    ASSERT_EQ(host_->parameter_tabs->count(), 2);
    EXPECT_EQ(host_->parameter_tabs->tabText(0), "Parameters");
    EXPECT_EQ(host_->parameter_tabs->tabText(1), "Reference");
    EXPECT_TRUE(host_->parameter_tabs->isTabEnabled(0));
    EXPECT_TRUE(host_->parameter_tabs->isTabEnabled(1));
    // Outputs and features but input parameters too: the output page stays where it was.
    EXPECT_FALSE(host_->output_tabs->isHidden());
    EXPECT_EQ(host_->output_tabs->currentIndex(), 0);
    EXPECT_TRUE(host_->output_tabs->isTabEnabled(1));
    EXPECT_FALSE(host_->output_tabs->isTabEnabled(2));

    // A group before its children; an output group only with its main value.
    const std::vector<std::string> order = UIModelAndCompoentManager::Instance().PairOrder(0);
    // Gives a GUID's position in the registration order, or order.size() when it is not
    // registered. A position below the size thus means "has a pair" and one equal to the size
    // means "has none".
    const auto at = [&order](const std::string& guid) {
        return std::find(order.begin(), order.end(), guid) - order.begin();
    };
    EXPECT_LT(at(kRegion), at(kWidth));
    // Needed beside the order check above: a missing Width would get the position order.size(),
    // which is also greater than Region's, and the order check alone would pass.
    EXPECT_LT(at(kWidth), static_cast<long>(order.size()));
    EXPECT_LT(at(OutputMain(0)->GetRunTimeGuid()), static_cast<long>(order.size()));
    const auto details =
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetOutputParameters().at(0))
            ->GetParameter(2);
    // The details group of an output gets no pair in registry group 0 during the build. It gets
    // one in registry group 1 when its row is selected, as a later test shows.
    EXPECT_EQ(at(details->GetRunTimeGuid()), static_cast<long>(order.size()));
    const auto region = UIModelAndCompoentManager::Instance().UpdateRealOutputParameters(kWidth, 0);
    ASSERT_TRUE(region.found);
    EXPECT_EQ(region.model->parent_run_time_guid, kRegion);

    // The checkable Region is a check box holding its four numbers.
    ui::QtProperty* regionProperty = Property(kRegion);
    ASSERT_NE(regionProperty, nullptr);
    EXPECT_EQ(regionProperty->propertyManager(), &host_->bools);
    EXPECT_EQ(regionProperty->subProperties().size(), 4);
    EXPECT_EQ(host_->reference_root->subProperties().size(), 3);

    // Two output rows; the second output is inactive and shows no value.
    ASSERT_EQ(host_->measurement_list->count(), 2);
    // State 5 is what an inactive output's row reports, whatever value the parameter holds.
    EXPECT_EQ(host_->Row(1)->GetValueState(), 5);
    ASSERT_EQ(FeatureMappingManager::Instance().feature_values.size(), 1u);
    EXPECT_EQ(FeatureMappingManager::Instance().feature_values[0]->type, 1);
    EXPECT_EQ(FeatureMappingManager::Instance().feature_values[0]->items.size(), 2u);
}

// Follows a change from the editor to the JSON sent: the edited parameter comes first in the list,
// then the companions gathered since the build, here the group whose collapsed state was toggled.
TEST_F(Binding, OneEditSendsOneChangeWithTheEditedParameterFirstThenTheCompanions) {
    Bind(tool_);
    // Collapsing a group sends nothing but rides along with the next change.
    // (the browser's group button emits what a click does)
    emit Property(kRegion)->sigExpanded(false);
    emit Property(kRegion)->sigExpanded(true);
    emit Property(kRegion)->sigExpanded(false);
    // Three toggles of the same group leave one companion entry, so a parameter is not sent twice
    // however often its group is opened and closed.
    EXPECT_EQ(UIModelAndCompoentManager::Instance().GetCompanionParameters().at(kContractTool).size(), 1u);
    EXPECT_TRUE(MadeOf<command::UpdateToolParameter>().empty());

    // Setting the value through the manager raises the same change signal as typing in the editor,
    // so this takes the whole path from edit to command.
    host_->doubles.setValue(Property(kWidth), 12.5);
    const auto sent = MadeOf<command::UpdateToolParameter>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Body(sent[0])["tool_run_time_guid"].asString(), kContractTool);
    const Json::Value parameters = SentParameters(sent[0]);
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0]["run_time_guid"].asString(), kWidth);
    EXPECT_DOUBLE_EQ(parameters[0]["value"].asDouble(), 12.5);
    EXPECT_EQ(parameters[1]["run_time_guid"].asString(), kRegion);
    // The last of the three toggles was a collapse, so the companion carries the group's final
    // state and not the one in between.
    EXPECT_TRUE(parameters[1]["collapsed"].asBool());
}

// Covers a number editor and a check box while a foreign command holds the channel. Both must
// return to the values they had after the build: 0.0 for Width and checked for Region.
TEST_F(Binding, AnEditRefusedForAnotherCommandPutsTheEditorBack) {
    Bind(tool_);
    MakeChannelBusy();
    host_->doubles.setValue(Property(kWidth), 7.0);
    host_->bools.setValue(Property(kRegion), false);
    EXPECT_DOUBLE_EQ(host_->doubles.value(Property(kWidth)), 0.0);
    EXPECT_TRUE(host_->bools.value(Property(kRegion)));
    EXPECT_TRUE(MadeOf<command::UpdateToolParameter>().empty());
    // Nothing is held: freeing the channel sends nothing.
    FreeChannel();
    // Runs the event loop for a while, so that a send put off to a timer or a queued signal would
    // show up before the count is checked.
    QTest::qWait(200);
    EXPECT_TRUE(MadeOf<command::UpdateToolParameter>().empty());
}

TEST_F(Binding, AnEditWhileTheOwnChangeIsPendingShowsTheOldValueAndSendsNothing) {
    Bind(tool_);
    host_->doubles.setValue(Property(kWidth), 1.0);
    host_->doubles.setValue(Property(kWidth), 2.0);
    host_->doubles.setValue(Property(kWidth), 3.0);
    ASSERT_EQ(MadeOf<command::UpdateToolParameter>().size(), 1u);
    EXPECT_DOUBLE_EQ(SentParameters(MadeOf<command::UpdateToolParameter>()[0])[0]["value"].asDouble(), 1.0);
    EXPECT_DOUBLE_EQ(host_->doubles.value(Property(kWidth)), 1.0);

    // Nothing is held for later: freeing the channel sends nothing more.
    FreeChannel();
    QTest::qWait(200);
    EXPECT_EQ(MadeOf<command::UpdateToolParameter>().size(), 1u);
    // The next edit goes out again.
    host_->doubles.setValue(Property(kWidth), 4.0);
    // The recorded commands add up over the test, so the new one is the second entry, and index 1
    // below reads the 4.0 edit.
    ASSERT_EQ(MadeOf<command::UpdateToolParameter>().size(), 2u);
    EXPECT_DOUBLE_EQ(SentParameters(MadeOf<command::UpdateToolParameter>()[1])[0]["value"].asDouble(), 4.0);
}

// The raw value is 1.0 and the shown one 2.5. A rename sends the whole parameter, so this guards
// against the shown number being written back as the raw one.
TEST_F(Binding, RenamingAnOutputLeavesItsRawValueAlone) {
    auto main = std::dynamic_pointer_cast<parameter::DoubleValueParameter>(OutputMain(0));
    ASSERT_NE(main, nullptr);
    // The raw number is the second element of the value's first part; the third part holds a flag
    // and the number to show. Both are set before Bind so that the row is built from them.
    std::get<1>(std::get<0>(main->Value())) = 1.0;
    std::get<2>(main->Value()) = {true, 2.5};
    Bind(tool_);
    OutputListWidget* row = host_->Row(0);
    ASSERT_NE(row, nullptr);
    emit row->signalNameChanged(row, "Edge X");
    const auto sent = MadeOf<command::UpdateToolParameter>();
    ASSERT_EQ(sent.size(), 1u);
    const Json::Value parameter = SentParameters(sent[0])[0];
    EXPECT_EQ(parameter["show_name_identify"].asString(), "Edge X");
    EXPECT_DOUBLE_EQ(parameter["value"].asDouble(), 1.0);
    EXPECT_DOUBLE_EQ(std::get<1>(std::get<0>(main->Value())), 1.0);
}

// Sends the row's on/off, pin and rename signals while the channel is busy. The name and the
// on/off state are read beforehand, as a refused edit has to bring exactly those back.
TEST_F(Binding, RefusedRowEditsPutTheRowBack) {
    Bind(tool_);
    OutputListWidget* row = host_->Row(0);
    ASSERT_NE(row, nullptr);
    const QString name = row->GetName();
    const bool enabled = row->IsOutputEnabled();
    MakeChannelBusy();
    // Negating the current state makes this a real change whichever way the contract tool has the
    // output set.
    emit row->signalItemActive(row, !enabled);
    emit row->signalItemPin(row, true);
    emit row->signalNameChanged(row, "Other");
    EXPECT_EQ(row->IsOutputEnabled(), enabled);
    EXPECT_EQ(row->GetName(), name);
    EXPECT_TRUE(MadeOf<command::UpdateToolParameter>().empty());
}

// Registry group 1 holds the details of one output group at a time: selecting another row must
// replace the pairs of the previous one, not add to them.
TEST_F(Binding, SwitchingAnOutputOnSelectsItsRowAndOpensOnlyItsGroupsDetails) {
    Bind(tool_);
    OutputListWidget* first = host_->Row(0);
    OutputListWidget* second = host_->Row(1);
    emit second->signalItemActive(second, true);
    EXPECT_EQ(host_->measurement_list->currentRow(), 1);
    ASSERT_EQ(MadeOf<command::UpdateToolParameter>().size(), 1u);
    EXPECT_TRUE(SentParameters(MadeOf<command::UpdateToolParameter>()[0])[0]["active"].asBool());
    // Filter data and Decision with two numbers each, from the second group.
    auto& registry = UIModelAndCompoentManager::Instance();
    // Two groups and two numbers in each make 2 + 2 * 2 = 6 pairs. The detail root itself gets 2
    // properties, one for each group, as the numbers sit below their groups.
    EXPECT_EQ(registry.PairCount(1), 6u);
    const auto secondGroup =
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetOutputParameters().at(1));
    EXPECT_TRUE(registry.UpdateRealOutputParameters(secondGroup->GetParameter(2)->GetRunTimeGuid(), 1).found);
    EXPECT_EQ(host_->detail_root->subProperties().size(), 2);

    // The switch-on above left its command pending. Without freeing the channel, the switch-off
    // that follows would be refused and the row put back.
    FreeChannel();
    host_->detail_root->ClearSubProperties();
    emit second->signalItemActive(second, false);
    // Switching an output off clears the selection, so choosing row 0 afterwards is a real change
    // of the current row and opens the first group's details.
    EXPECT_EQ(host_->measurement_list->currentRow(), -1);
    FreeChannel();
    host_->measurement_list->setCurrentRow(0);
    const auto firstGroup =
        std::dynamic_pointer_cast<parameter::GroupParameter>(tool_->GetOutputParameters().at(0));
    EXPECT_TRUE(registry.UpdateRealOutputParameters(firstGroup->GetParameter(2)->GetRunTimeGuid(), 1).found);
    EXPECT_FALSE(
        registry.UpdateRealOutputParameters(secondGroup->GetParameter(2)->GetRunTimeGuid(), 1).found);
    (void)first;
}

// A reply reaches the row through the parameter editors' entry point, found by run-time GUID. The
// result tells whether the value was applied: an unknown GUID or unreadable JSON gives false.
TEST_F(Binding, AReplyValueRefreshesTheOutputRow) {
    Bind(tool_);
    const auto main = OutputMain(0);
    Json::Value written;
    // Starts from the parameter's own JSON so that the reader finds all the fields it asks for;
    // just the value and the two result flags are then replaced.
    ASSERT_TRUE(main->ConvertToJsonValue(written));
    written["value"] = 4.25;
    written["valid"] = 0;
    written["qualified"] = false;
    const auto editors = command::CommandModels::ParameterEditors();
    ASSERT_NE(editors, nullptr);
    EXPECT_TRUE(editors->ApplyRealTimeParameter(main->GetRunTimeGuid(), written));
    // A valid value that is not qualified gives state 4; the same value qualified would give 3, as
    // in the table of the next test.
    EXPECT_EQ(host_->Row(0)->GetValueState(), 4);
    EXPECT_FALSE(editors->ApplyRealTimeParameter("unknown", written));
    // A reply the parameter's reader throws on is refused and changes nothing.
    Json::Value broken = written;
    broken.removeMember("name");
    // A number different from the 4.25 already applied, so that a reader which stored the value
    // before failing on the missing name would be caught by the last check.
    broken["value"] = 9.0;
    EXPECT_FALSE(editors->ApplyRealTimeParameter(main->GetRunTimeGuid(), broken));
    EXPECT_EQ(host_->Row(0)->GetValueState(), 4);
    Json::Value now;
    ASSERT_TRUE(main->ConvertToJsonValue(now));
    EXPECT_DOUBLE_EQ(now["value"].asDouble(), 4.25);
}

// The raw value stays at 1.0 in all cases. A difference of 0.0015 shows both numbers parted by " |
// ", while 0.0005 shows one, so the limit lies between the two.
TEST_F(Binding, AnOutputRowShowsTheRawValueOnlyWhenItDiffersAndNamesAnOverflow) {
    // Inputs and expected results of one row: shown, active and valid go into the parameter, state
    // is the row's expected value state, and both tells whether two numbers should appear.
    struct Case {
        const char* name;
        double shown;
        bool active;
        std::uint8_t valid;
        int state;
        bool both;
    };
    const Case cases[] = {
        {"apart by 0.0015", 1.0015, true, 0, 3, true},
        {"apart by 0.0005", 1.0005, true, 0, 3, false},
        {"overflow", 1.0, true, 2, 2, false},
        {"inactive", 1.0, false, 0, 5, false},
    };
    const auto main = std::dynamic_pointer_cast<parameter::DoubleValueParameter>(OutputMain(0));
    ASSERT_NE(main, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::get<1>(std::get<0>(main->Value())) = 1.0;
        std::get<2>(main->Value()) = {true, c.shown};
        main->SetActive(c.active);
        main->SetValid(c.valid);
        main->SetQualified(true);
        // Binds again on each pass, because the row takes its state and text from the parameter
        // when it is built.
        Bind(tool_);
        OutputListWidget* row = host_->Row(0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->GetValueState(), c.state);
        EXPECT_EQ(row->GetValueLabel()->text().contains(" | "), c.both)
            << row->GetValueLabel()->text().toStdString();
        if (c.state == 2) {
            EXPECT_EQ(row->GetValueLabel()->text(), "Overflow");
        }
    }
    // Each output group keeps the list row of its main value.
    for (const int group : {0, 1}) {
        // The row index is filed under the group's own GUID plus this suffix, not under the main
        // value's GUID. Output group 0 has row 0 and group 1 has row 1.
        const std::string key =
            tool_->GetOutputParameters().at(group)->GetRunTimeGuid() + "OutPutGroupItemIndex";
        EXPECT_EQ(UIModelAndCompoentManager::Instance().GetContainerValue(key, 0).toInt(), group);
    }
}

TEST_F(Binding, ABuildWithoutItsContainersGivesNoUiAndSendsNothing) {
    UIModelAndCompoentManager::Instance().RemoveCategory(2);
    UIModelAndCompoentManager::Instance().ClearContainers(3);
    // Calls the mapping directly instead of through Bind, so that the host is not reset between
    // taking the containers away and the build.
    MappingManipulator::Instance().MappingTool(tool_);
    EXPECT_EQ(UIModelAndCompoentManager::Instance().PairCount(0), 0u);
    EXPECT_EQ(host_->measurement_list->count(), 0);
    // Looks at commands of any kind, which is stricter than the checks for a single command type
    // elsewhere.
    EXPECT_TRUE(Made().empty());
}

// A companion that cannot be found stops the whole change, not just its own entry. The edit is
// then undone in both places it had reached, the editor and the tool's parameter.
TEST_F(Binding, AChangeWhoseCompanionIsGoneIsNotSent) {
    Bind(tool_);
    UIModelAndCompoentManager::Instance().AddCompanionParameter(kContractTool, "no-such-parameter");
    const double before = host_->doubles.value(Property(kWidth));
    host_->doubles.setValue(Property(kWidth), 5.0);
    EXPECT_TRUE(MadeOf<command::UpdateToolParameter>().empty());
    // Neither the editor nor the tool keeps the value that was never sent.
    EXPECT_DOUBLE_EQ(host_->doubles.value(Property(kWidth)), before);
    const auto width =
        std::dynamic_pointer_cast<parameter::DoubleValueParameter>(tool_->GetParameterByRunTimeGuid(kWidth));
    ASSERT_NE(width, nullptr);
    EXPECT_DOUBLE_EQ(std::get<1>(std::get<0>(width->Value())), before);
}

// The copy differs from the first tool by its GUID alone and so has the same index. The list must
// still hold both, under keys 1 and 2, instead of one replacing the other.
TEST_F(Binding, ToolsSharingAnIndexAllStayInTheToolListAndNoJobListsNone) {
    Json::Value document = ReadJobContract();
    Json::Value copy = document["job_info"]["tools"][0];
    copy["value"]["run_time_guid"] = "second-tool";
    document["job_info"]["tools"].append(copy);
    ASSERT_TRUE(FrontendProject::Instance().UpdateJobFromJson(document));
    // Created after the job update, so signals raised by the update itself are not counted.
    QSignalSpy flushed(&ui::UISignalsAndSlots::Instance(), &ui::UISignalsAndSlots::FlushCurrentToolList);
    MappingManipulator::Instance().MappingJobToolOutput(FrontendProject::Instance().GetCurrentJob());
    const auto& list = MappingManipulator::Instance().GetCurrentToolList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.begin()->first, 1u);
    EXPECT_EQ(list.rbegin()->first, 2u);
    MappingManipulator::Instance().MappingJob(nullptr);
    EXPECT_TRUE(MappingManipulator::Instance().GetCurrentToolList().empty());
    MappingManipulator::Instance().MappingJobToolOutput(FrontendProject::Instance().GetCurrentJob());
    MappingManipulator::Instance().MappingJobToolOutput(nullptr);
    EXPECT_TRUE(MappingManipulator::Instance().GetCurrentToolList().empty());
    // Four mapping calls follow the spy's creation, two with a job and two with null, and they
    // give four signals: an emptied list is announced as well.
    EXPECT_EQ(flushed.count(), 4);
}

// An empty GUID still sends a notice but rebuilds no primitives. That notice then occupies the
// channel, so the next signal, for the contract tool, sends nothing until the channel is freed.
TEST_F(Binding, TheActiveToolIsToldWhenTheChannelIsIdle) {
    // The rebuild counter is compared with its value at the start, as starting the modules may
    // already have raised it.
    const std::size_t rebuilds = visual::PrimitiveManipulator::Instance().GetRebuildCount();
    emit ui::UISignalsAndSlots::Instance().NotifyActiveToolRuntimeGuid("", true);
    ASSERT_EQ(MadeOf<command::NotifyJobActiveToolRunTimeGuidCmd>().size(), 1u);
    EXPECT_EQ(visual::PrimitiveManipulator::Instance().GetRebuildCount(), rebuilds);
    emit ui::UISignalsAndSlots::Instance().NotifyActiveToolRuntimeGuid(kContractTool, true);
    EXPECT_EQ(MadeOf<command::NotifyJobActiveToolRunTimeGuidCmd>().size(), 1u);
    FreeChannel();
    emit ui::UISignalsAndSlots::Instance().NotifyActiveToolRuntimeGuid(kContractTool, false);
    emit ui::UISignalsAndSlots::Instance().NotifyActiveToolRuntimeGuid(kContractTool, true);
    // The two signals after the channel was freed add one command between them, and it names the
    // contract tool.
    ASSERT_EQ(MadeOf<command::NotifyJobActiveToolRunTimeGuidCmd>().size(), 2u);
    EXPECT_EQ(
        Body(MadeOf<command::NotifyJobActiveToolRunTimeGuidCmd>()[1])["active_tool_run_time_guid"].asString(),
        kContractTool);
    EXPECT_EQ(visual::PrimitiveManipulator::Instance().GetRebuildCount(), rebuilds + 1);
}

// With no creator for the requested kind, both halves of the pair are null, so a caller never gets
// a model without its component.
TEST_F(Binding, AFactoryWithoutACreatorGivesNoPair) {
    const auto made =
        UIModelAndCompoentFactory::Instance().CreateModelAndCompoent(13, tool_->GetInputParameters().at(0));
    EXPECT_EQ(made.first, nullptr);
    EXPECT_EQ(made.second, nullptr);
    const auto group =
        UIModelAndCompoentFactory::Instance().CreateModelAndCompoent(1, tool_->GetInputParameters().at(2));
    ASSERT_NE(std::dynamic_pointer_cast<GroupParameterUIModel>(group.first), nullptr);
    // Compares the pointers: the model refers to the tool's own parameter object, not to a copy,
    // so changes made through the model reach the tool.
    EXPECT_EQ(group.first->parameter, tool_->GetInputParameters().at(2));
}

// The main window's end takes the binding with it (the shell cannot link
// it): the command replies then reach none of the ended binding's parts, and
// a new connection starts it again.
TEST(BindingLifetime, TheMainWindowsEndShutsTheBindingDown) {
    StartBindingModules();
    ui::QuorvaMeterApp::StartUp();
    ui::QuorvaMeterApp::ShutDown();
    EXPECT_TRUE(MappingManipulator::IsDestroyed());
    EXPECT_TRUE(UIModelAndCompoentManager::IsDestroyed());
    EXPECT_TRUE(FeatureMappingManager::IsDestroyed());
    EXPECT_EQ(command::CommandModels::Mapping(), nullptr);
    EXPECT_EQ(command::CommandModels::FeatureMapping(), nullptr);
    EXPECT_EQ(command::CommandModels::ParameterEditors(), nullptr);
    EXPECT_TRUE(visual::PrimitiveManipulator::IsDestroyed());
    // The module it does not own yet stays.
    EXPECT_FALSE(FrontendProject::IsDestroyed());

    // The signals module comes back first, since ending the main window took it down too and the
    // binding works with its signals. Starting the manipulator then registers the command models
    // again.
    ui::UISignalsAndSlots::StartUp();
    MappingManipulator::StartUp();
    EXPECT_NE(command::CommandModels::Mapping(), nullptr);
    // A binding shut down before the window is not shut down again.
    MappingManipulator::ShutDown();
    ui::QuorvaMeterApp::StartUp();
    ui::QuorvaMeterApp::ShutDown();
    EXPECT_TRUE(ui::UISignalsAndSlots::IsDestroyed());
    // Brings back the modules that are down by now, signals first and the binding last, so that
    // StopBindingModules finds them running as it does after the other tests.
    ui::UISignalsAndSlots::StartUp();
    visual::PrimitiveManipulator::StartUp();
    MappingManipulator::StartUp();
    StopBindingModules();
}

}  // namespace
}  // namespace Quorvane::parameter2ui
