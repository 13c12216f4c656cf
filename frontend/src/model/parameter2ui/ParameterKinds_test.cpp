// The UI models and components of the kinds the contract tool does not
// show (script text, script output count, lists with odd keys), and the
// feature and block-data lists.

#include "model/parameter2ui/BindingTestCommands.h"
#include "model/parameter2ui/BindingTestHost.h"
#include "model/parameter2ui/BlockDataMappingManager.h"
#include "model/parameter2ui/FeatureMappingManager.h"
#include "model/parameter2ui/MappingManipulator.h"
#include "model/parameter2ui/ParameterUIModel.h"
#include "model/tools/Tool.h"

#include "Quorvane/parameter/ListOneActiveValueParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/ValueParameter.h"
#include "Visual/PrimitiveManipulator.h"
#include "common/desktop/Ribbon.h"
#include "common/testing/LogLineCapture.h"
#include "shell/MetaTypes.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>

#include <functional>

namespace Quorvane::parameter2ui {
namespace {

using namespace testing;

// Wraps a parameter in the index and value pair that the tool's parameter lists hold.
// ConvertToJsonValue fills the value member in place, so a caller can still override single keys
// of the entry afterwards, as Elements does with the show names.
Json::Value Entry(int index, const std::shared_ptr<parameter::Parameter>& parameter) {
    Json::Value entry;
    entry["index"] = index;
    parameter->ConvertToJsonValue(entry["value"]);
    return entry;
}

// A script tool: its text, its output count, a data block of each type and
// an angle feature beside a point.
Json::Value ScriptTool(const Json::Value& contractTool) {
    // Works on a copy, so the contract JSON handed in stays as it was and can be used again for
    // another tool.
    Json::Value tool = contractTool;
    auto text = std::make_shared<parameter::StringScriptValueParameter>("script-text");
    text->SetName("Script");
    text->Value() = "return 1";
    auto count = std::make_shared<parameter::Int32ValueParameter>("script-count");
    count->SetName("Outputs");
    // The script flag decides whether the count's component makes the output widget visible.
    // Without it the isHidden check in the first test would fail.
    count->SetScript(true);
    // The value is a tuple whose first part is the number itself; the second part, used further
    // down, is the range.
    std::get<0>(count->Value()) = 2;
    // Inputs and references are emptied so that nothing but the script list can give the tool a
    // parameter page.
    tool["input_parameters"] = Json::Value(Json::arrayValue);
    tool["reference_parameters"] = Json::Value(Json::arrayValue);
    tool["script_parameters"] = Json::Value(Json::arrayValue);
    tool["script_parameters"].append(Entry(0, text));
    tool["output_parameters"] = Json::Value(Json::arrayValue);
    tool["output_parameters"].append(Entry(0, count));
    // The angle starts as a copy of the point, so it needs its own index and id. Without them the
    // two features could not be told apart and the filter test would prove nothing.
    Json::Value angle = tool["output_features"][0];
    angle["index"] = 1;
    angle["value"]["type"] = 4;
    angle["value"]["run_time_guid"] = "angle-feature";
    tool["output_features"].append(angle);
    tool["output_block_datas"] = Json::Value(Json::arrayValue);
    // Both blocks differ in type, index and id alone, giving block-1 and block-2. A list that
    // shows block-1 and not block-2 must therefore have chosen by type.
    for (int type : {1, 2}) {
        Json::Value block;
        block["index"] = type;
        block["value"]["run_time_guid"] = "block-" + std::to_string(type);
        block["value"]["name"] = "Cloud";
        block["value"]["type"] = type;
        block["value"]["active"] = true;
        tool["output_block_datas"].append(block);
    }
    return tool;
}

// Numeric elements e0, e1, ... labelled s0, s1, ...
Json::Value Elements(int count) {
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < count; ++i) {
        auto element = std::make_shared<parameter::DoubleValueParameter>("e" + std::to_string(i));
        // The plain name n0 differs from the show name s0 on purpose: a test that expects s0 fails
        // if the code under test picks the wrong one of the two.
        element->SetName("n" + std::to_string(i));
        Json::Value entry = Entry(i, element);
        // Written into the JSON after the conversion, because Entry has just filled the whole
        // value and would overwrite anything put there earlier.
        entry["value"]["show_name"] = "s" + std::to_string(i);
        entry["value"]["show_name_identify"] = "s" + std::to_string(i);
        list.append(entry);
    }
    return list;
}

// A feature of the tool at this index, shaped like the contract's point.
Json::Value FeatureEntry(const Json::Value& contractTool, int index, int type, const std::string& guid,
                         const Json::Value& elements) {
    Json::Value entry;
    entry["index"] = index;
    // The copy has to come first. It brings every key of the contract's point along, and the lines
    // below then replace the type, id and elements.
    entry["value"] = contractTool["output_features"][0]["value"];
    entry["value"]["type"] = type;
    entry["value"]["run_time_guid"] = guid;
    entry["value"]["parameters"] = elements;
    return entry;
}

// Loads a job whose first tool is the script tool and holds it for the tests, but binds nothing
// yet. Each test calls Bind or BindContractTool itself, so it can first change the job or the
// channel state.
class Kinds : public ::testing::Test {
protected:
    void SetUp() override {
        // The modules start before the host is made, and TearDown takes them down in the opposite
        // order.
        StartBindingModules();
        host_ = std::make_unique<BindingHost>();
        Json::Value document = ReadJobContract();
        // Reads and replaces the same node: ScriptTool returns a new value built from its own
        // copy, so the assignment does not disturb its source.
        document["job_info"]["tools"][0]["value"] = ScriptTool(document["job_info"]["tools"][0]["value"]);
        ASSERT_TRUE(FrontendProject::Instance().UpdateJobFromJson(document));
        tool_ = FrontendProject::Instance().GetCurrentJob()->GetToolByRunTimeGuid(kContractTool);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use tool_
        // without checking it. TearDown still runs.
        ASSERT_NE(tool_, nullptr);
    }
    void TearDown() override {
        // The host goes first, while the modules it was created on top of are still running.
        host_.reset();
        StopBindingModules();
    }
    void Bind() {
        // The host is reset before mapping, so rows and properties of an earlier binding in the
        // same test are not counted with the new ones.
        host_->Reset();
        MappingManipulator::Instance().MappingTool(tool_);
    }
    // Binds the contract tool as edit leaves it.
    void BindContractTool(const std::function<void(Json::Value& tool)>& edit) {
        // Reads the contract afresh, so the script tool from SetUp plays no part here. An edit
        // function that wants it has to call ScriptTool itself.
        Json::Value document = ReadJobContract();
        edit(document["job_info"]["tools"][0]["value"]);
        ASSERT_TRUE(FrontendProject::Instance().UpdateJobFromJson(document));
        // Loading a job replaces the tools, so the pointer is looked up again. The old one would
        // still refer to the tool of the previous job.
        tool_ = FrontendProject::Instance().GetCurrentJob()->GetToolByRunTimeGuid(kContractTool);
        ASSERT_NE(tool_, nullptr);
        Bind();
    }

    std::unique_ptr<BindingHost> host_;
    // The tool that Bind maps. It has to be fetched again after every UpdateJobFromJson that is
    // meant to be shown.
    std::shared_ptr<tools::Tool> tool_;
};

TEST_F(Kinds, AScriptToolShowsOnlyTheScriptPageItsTextAndItsOutputCount) {
    Bind();
    // An assertion rather than an expectation, because tabText(0) below needs the page to exist.
    ASSERT_EQ(host_->parameter_tabs->count(), 1);
    EXPECT_EQ(host_->parameter_tabs->tabText(0), "Script");
    EXPECT_EQ(host_->script_input->Code(), "return 1");
    EXPECT_EQ(host_->script_output->Count(), 2);
    EXPECT_FALSE(host_->script_output->isHidden());

    host_->script_input->Type("return 2");
    ASSERT_EQ(MadeOf<command::UpdateToolParameter>().size(), 1u);
    EXPECT_EQ(SentParameters(MadeOf<command::UpdateToolParameter>()[0])[0]["value"].asString(), "return 2");
    // The script command just sent occupies the exclusive channel. If it were not freed, Deliver
    // would refuse the added output and put the count back to 2.
    FreeChannel();
    host_->script_output->Add();
    // The list of made commands grows over the test: the script text was entry 0, so the count is
    // entry 1, and it carries 2 + 1 = 3.
    ASSERT_EQ(MadeOf<command::UpdateToolParameter>().size(), 2u);
    EXPECT_EQ(SentParameters(MadeOf<command::UpdateToolParameter>()[1])[0]["value"].asInt(), 3);
}

TEST_F(Kinds, ARefusedScriptSaveKeepsTheEditorsTextAndARefusedCountGoesBack) {
    Bind();
    // The channel is made busy after binding, so the editors are built normally and just the edits
    // are refused.
    MakeChannelBusy();
    host_->script_input->Type("return 9");
    host_->script_output->Add();
    EXPECT_EQ(host_->script_input->Code(), "return 9") << "the user's script is not thrown away";
    // The widget had gone to 3 by itself; the component's restore step sets it back to the 2 still
    // held by the model.
    EXPECT_EQ(host_->script_output->Count(), 2);
    EXPECT_TRUE(MadeOf<command::UpdateToolParameter>().empty());

    // Saved again once the sensor is free, the kept text goes out.
    FreeChannel();
    // Typing the text that is already there still emits the change signal, which is how a repeated
    // save is played here.
    host_->script_input->Type(host_->script_input->Code());
    ASSERT_EQ(MadeOf<command::UpdateToolParameter>().size(), 1u);
    EXPECT_EQ(SentParameters(MadeOf<command::UpdateToolParameter>()[0])[0]["value"].asString(), "return 9");
}

TEST_F(Kinds, AnglesAndForeignBlockDataStayOutOfTheLists) {
    Bind();
    // The output count comes first, so the output page stays on it; block data of type 1 only.
    EXPECT_EQ(host_->output_tabs->currentIndex(), 0);
    const auto& features = FeatureMappingManager::Instance().feature_values;
    // The tool holds a point of type 1 and an angle of type 4, so a length of one shows that the
    // angle was dropped.
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0]->type, 1);
    const auto& blocks = BlockDataMappingManager::Instance().block_data_values;
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]->run_time_guid, "block-1");
}

TEST_F(Kinds, ARealFeatureReplyListsOnlyTheFeaturesOfTheToolOnShow) {
    Bind();
    auto& features = FeatureMappingManager::Instance();
    // Taken from the contract and not from the tool on show, but its id is the same, since
    // ScriptTool leaves the first output feature untouched.
    Json::Value own = ReadJobContract()["job_info"]["tools"][0]["value"]["output_features"][0]["value"];
    Json::Value foreign = own;
    foreign["run_time_guid"] = "feature-of-another-tool";
    Json::Value incomplete = own;
    // Cuts the element list from two to one while keeping the id, so the feature is accepted as
    // the tool's own and is merely short.
    incomplete["parameters"].resize(1);
    Json::Value reply(Json::arrayValue);
    // The foreign feature goes first, so code that stopped at the first unknown id would lose the
    // tool's own one and fail.
    reply.append(foreign);
    reply.append(own);
    features.UpdateRealFeatureValues(utility::JsonToStdString(reply));
    ASSERT_EQ(features.feature_values.size(), 1u);
    EXPECT_EQ(features.feature_values[0]->run_time_guid, own["run_time_guid"].asString());

    // A point short of its second element shows that element as invalid.
    reply = Json::Value(Json::arrayValue);
    reply.append(incomplete);
    features.UpdateRealFeatureValues(utility::JsonToStdString(reply));
    ASSERT_EQ(features.feature_values.size(), 1u);
    // The number of items stays at two although the reply brought one element: the missing one is
    // filled in with an empty name.
    ASSERT_EQ(features.feature_values[0]->items.size(), 2u);
    EXPECT_EQ(features.feature_values[0]->items[1].valid, 1);
    EXPECT_TRUE(features.feature_values[0]->items[1].name.empty());

    // An unreadable reply empties the list. Entries from the previous reply must not stay on show
    // as if they were current.
    features.UpdateRealFeatureValues("not json");
    EXPECT_TRUE(features.feature_values.empty());

    // After a switch to another tool an old reply lists nothing.
    features.tool_run_time_guid = "another-tool";
    reply = Json::Value(Json::arrayValue);
    reply.append(own);
    features.UpdateRealFeatureValues(utility::JsonToStdString(reply));
    EXPECT_TRUE(features.feature_values.empty());
}

// Every display batch brings the same reply: the log says each state once.
TEST_F(Kinds, AForeignFeatureInEveryBatchIsLoggedOnceAndAgainOnlyWhenItChanges) {
    Bind();
    auto& features = FeatureMappingManager::Instance();
    const Json::Value own = ReadJobContract()["job_info"]["tools"][0]["value"]["output_features"][0]["value"];
    Json::Value foreign = own;
    foreign["run_time_guid"] = "feature-of-another-tool";
    Json::Value mixed(Json::arrayValue);
    mixed.append(foreign);
    mixed.append(own);
    Json::Value ownOnly(Json::arrayValue);
    ownOnly.append(own);
    // Counts how often the message starts in the captured text. The search resumes one character
    // after each hit, so it moves on and ends at npos.
    const auto logged = [](const std::string& text) {
        std::size_t count = 0;
        for (std::size_t at = text.find("Real output features"); at != std::string::npos;
             at = text.find("Real output features", at + 1)) {
            ++count;
        }
        return count;
    };
    // The capture starts after Bind, so the counts below cover the replies sent from here on.
    Quorvane::testing::SpdlogCapture log;
    for (int batch = 0; batch < 5; ++batch) {
        features.UpdateRealFeatureValues(utility::JsonToStdString(mixed));
    }
    // Five equal batches give one line, not five. The text is streamed into the failure message so
    // that a wrong count can be read at once.
    EXPECT_EQ(logged(log.Text()), 1u) << log.Text();
    EXPECT_EQ(features.feature_values.size(), 1u);
    // No tool on show: every feature is left out, said once.
    features.tool_run_time_guid.clear();
    // The same reply now has a different outcome: with no tool set, both features are left out
    // instead of one. That is a new state, so the total goes from 1 to 2 and not to 6.
    for (int batch = 0; batch < 5; ++batch) {
        features.UpdateRealFeatureValues(utility::JsonToStdString(mixed));
    }
    EXPECT_EQ(logged(log.Text()), 2u) << log.Text();
    EXPECT_NE(log.Text().find("Real output features: 2 left out, no tool on show"), std::string::npos)
        << log.Text();
    // Back to the tool: nothing left out, nothing said; then a foreign one again is said again.
    features.tool_run_time_guid = kContractTool;
    // A reply with nothing left out adds no line, yet it must clear the remembered state;
    // otherwise the mixed reply below would look like a repeat and the third line would be
    // missing.
    features.UpdateRealFeatureValues(utility::JsonToStdString(ownOnly));
    features.UpdateRealFeatureValues(utility::JsonToStdString(ownOnly));
    EXPECT_EQ(logged(log.Text()), 2u) << log.Text();
    features.UpdateRealFeatureValues(utility::JsonToStdString(mixed));
    EXPECT_EQ(logged(log.Text()), 3u) << log.Text();
}

TEST_F(Kinds, FeatureAndBlockDataSwitchesNameTheToolOnShow) {
    Bind();
    // The caller passes the feature id and the new state, not the tool. The tool id in the message
    // has to come from the manager, which the checks below confirm.
    ASSERT_TRUE(FeatureMappingManager::Instance().SendFeatureChange("f", true));
    ASSERT_EQ(MadeOf<command::UpdateToolOutputFeature>().size(), 1u);
    const Json::Value sent = Body(MadeOf<command::UpdateToolOutputFeature>()[0]);
    EXPECT_EQ(sent["tool_run_time_guid"].asString(), kContractTool);
    EXPECT_EQ(sent["feature_run_time_guid"].asString(), "f");
    EXPECT_TRUE(sent["feature_active"].asBool());
}

// One row of the page table: the first three flags say which lists the tool keeps, the rest what
// the host must then show.
struct PageCase {
    const char* name;
    bool inputs;
    bool outputs;
    bool features;
    bool parameter_tabs_shown;
    bool output_tabs_shown;
    // Index of the output page in front: 0 for the measurements, 1 for the features. It is 1 just
    // when the tool has features but no outputs.
    int output_tab;
};

TEST_F(Kinds, ThePagesFollowWhatTheToolHas) {
    const PageCase cases[] = {
        {"inputs only", true, false, false, true, false, 0},
        {"outputs and features", false, true, true, false, true, 0},
        {"features only", false, false, true, false, true, 1},
        {"nothing", false, false, false, false, false, 0},
    };
    const Json::Value contract = ReadJobContract();
    for (const PageCase& c : cases) {
        // Each case starts from a new copy, since a list emptied for one case would otherwise be
        // missing in the next.
        Json::Value document = contract;
        Json::Value& tool = document["job_info"]["tools"][0]["value"];
        // References are emptied in all cases, so that the inputs alone decide whether the
        // parameter pages show.
        tool["reference_parameters"] = Json::Value(Json::arrayValue);
        for (const auto& [key, keep] : {std::pair<const char*, bool>{"input_parameters", c.inputs},
                                        {"output_parameters", c.outputs},
                                        {"output_features", c.features}}) {
            if (!keep) {
                tool[key] = Json::Value(Json::arrayValue);
            }
        }
        ASSERT_TRUE(FrontendProject::Instance().UpdateJobFromJson(document)) << c.name;
        tool_ = FrontendProject::Instance().GetCurrentJob()->GetToolByRunTimeGuid(kContractTool);
        Bind();
        // isHidden tells whether the widget itself was hidden. isVisible would also depend on the
        // parent windows being shown, which a test need not do.
        EXPECT_EQ(!host_->parameter_tabs->isHidden(), c.parameter_tabs_shown) << c.name;
        EXPECT_EQ(!host_->output_tabs->isHidden(), c.output_tabs_shown) << c.name;
        EXPECT_EQ(host_->output_tabs->currentIndex(), c.output_tab) << c.name;
        // The feature page is enabled exactly when features exist, even in the case where the
        // measurement page is in front.
        EXPECT_EQ(host_->output_tabs->isTabEnabled(1), c.features) << c.name;
    }
}

TEST_F(Kinds, RemappingRefreshesTheRowsAndACheckableGroupSendsItsCheck) {
    // Replaces the script tool from SetUp with the plain contract, which has the checkable group
    // and the measurement rows used here.
    Json::Value document = ReadJobContract();
    ASSERT_TRUE(FrontendProject::Instance().UpdateJobFromJson(document));
    tool_ = FrontendProject::Instance().GetCurrentJob()->GetToolByRunTimeGuid(kContractTool);
    Bind();
    // Only the edited group's box acts although every check box shares the manager.
    ui::QtProperty* region = BindingHost::Find(host_->input_root, "45f6ad48-3c81-42b8-b1bc-d621a4898b74");
    ASSERT_NE(region, nullptr);
    // The check box manager is shared, so its valueChanged reaches every component connected to
    // it. A single command proves that the others dropped the foreign property.
    host_->bools.setValue(region, false);
    ASSERT_EQ(MadeOf<command::UpdateToolParameter>().size(), 1u);
    const Json::Value sent = SentParameters(MadeOf<command::UpdateToolParameter>()[0]);
    ASSERT_EQ(sent.size(), 1u);
    // A group sends its tick under the checked key, not under value as a plain parameter does.
    EXPECT_FALSE(sent[0]["checked"].asBool());
    FreeChannel();

    host_->Reset();
    MappingManipulator::Instance().RemappingTool(tool_);
    ASSERT_EQ(host_->measurement_list->count(), 2);
    // State 5 is what a double output's row shows while the output is not active, so the remapped
    // row has been filled from its model and not left blank.
    EXPECT_EQ(host_->Row(1)->GetValueState(), 5);
}

TEST_F(Kinds, FeatureKindsGiveTheirValueClassesInTheToolsOrder) {
    const Json::Value contractTool = ReadJobContract()["job_info"]["tools"][0]["value"];
    BindContractTool([&contractTool](Json::Value& tool) {
        tool["output_features"] = Json::Value(Json::arrayValue);
        // Type 1 with two elements must give the plain point class and type 6 with three elements
        // the 3D one, in the order of the tool's list.
        tool["output_features"].append(FeatureEntry(contractTool, 0, 1, "point", Elements(2)));
        tool["output_features"].append(FeatureEntry(contractTool, 1, 6, "point-3d", Elements(3)));
    });
    const auto& listed = FeatureMappingManager::Instance().feature_values;
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<FeatureMappingManager::PointFeatureValue>(listed[0]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<FeatureMappingManager::Point3DFeatureValue>(listed[1]), nullptr);
    ASSERT_EQ(listed[1]->items.size(), 3u);
    EXPECT_EQ(listed[1]->items[2].name, "s2");

    // A line: its flag under the boolean's name, then two show names.
    Json::Value line = Elements(3);
    auto flag = std::make_shared<parameter::BooleanValueParameter>("flag");
    flag->SetName("is exist k");
    // Element 0 becomes a boolean while elements 1 and 2 stay numeric. The flag goes to line_flag
    // and not into the items, so the first item is s1.
    line[0] = Entry(0, flag);
    const auto lineValue =
        FeatureMappingManager::CreateFeatureValue(tools::FeatureFactory::CreateFeatureFromJson(
            FeatureEntry(contractTool, 0, 2, "line", line)["value"]));
    // The raw pointer is a view into lineValue, which stays alive to the end of the test.
    const auto* asLine = dynamic_cast<const FeatureMappingManager::LineFeatureValue*>(lineValue.get());
    ASSERT_NE(asLine, nullptr);
    EXPECT_EQ(asLine->line_flag.name, "is exist k");
    ASSERT_EQ(asLine->items.size(), 2u);
    EXPECT_EQ(asLine->items[0].name, "s1");
    EXPECT_EQ(asLine->items[1].name, "s2");
}

TEST_F(Kinds, ARealFeatureReplyOfTwoCirclesListsBothInItsOrderAndAnEmptyOneNone) {
    const Json::Value contractTool = ReadJobContract()["job_info"]["tools"][0]["value"];
    const Json::Value first = FeatureEntry(contractTool, 0, 9, "circle-a", Elements(4));
    const Json::Value second = FeatureEntry(contractTool, 1, 9, "circle-b", Elements(4));
    // The tool holds circle-a before circle-b. The reply below turns the order round, so the
    // result shows whether the list follows the reply or the tool.
    BindContractTool([&](Json::Value& tool) {
        tool["output_features"] = Json::Value(Json::arrayValue);
        tool["output_features"].append(first);
        tool["output_features"].append(second);
    });
    Json::Value reply(Json::arrayValue);
    reply.append(second["value"]);
    reply.append(first["value"]);
    auto& features = FeatureMappingManager::Instance();
    features.UpdateRealFeatureValues(utility::JsonToStdString(reply));
    ASSERT_EQ(features.feature_values.size(), 2u);
    EXPECT_EQ(features.feature_values[0]->run_time_guid, "circle-b");
    EXPECT_EQ(features.feature_values[1]->run_time_guid, "circle-a");
    for (const auto& value : features.feature_values) {
        EXPECT_NE(std::dynamic_pointer_cast<FeatureMappingManager::Circle3DFeatureValue>(value), nullptr);
        EXPECT_EQ(value->items.size(), 4u);
    }
    // An empty text counts as no features at all and clears the two circles.
    features.UpdateRealFeatureValues("");
    EXPECT_TRUE(features.feature_values.empty());
}

TEST_F(Kinds, AnInputOutsideItsRangeIsShownClampedAndNothingIsSent) {
    auto whole = std::make_shared<parameter::Int32ValueParameter>("int-input");
    whole->SetName("Count");
    std::get<0>(whole->Value()) = 50;
    // The range reads as in use, from 0 to 10. With a stored value of 50 the property must show
    // 10.
    std::get<1>(whole->Value()) = {true, 0, 10, false};
    auto real = std::make_shared<parameter::DoubleValueParameter>("double-input");
    real->SetName("Gap");
    // For a double the raw number sits one tuple deeper than for an integer. Here -50 lies under
    // the lower bound and must be shown as 0.
    std::get<1>(std::get<0>(real->Value())) = -50.0;
    std::get<1>(real->Value()) = {true, 0.0, 10.0, false};
    BindContractTool([&](Json::Value& tool) {
        tool["input_parameters"].append(Entry(3, whole));
        tool["input_parameters"].append(Entry(4, real));
    });
    ui::QtProperty* count = BindingHost::Find(host_->input_root, "int-input");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(host_->ints.value(count), 10);
    ui::QtProperty* gap = BindingHost::Find(host_->input_root, "double-input");
    ASSERT_NE(gap, nullptr);
    EXPECT_DOUBLE_EQ(host_->doubles.value(gap), 0.0);
    // Clamping changes the shown value, which a handler could take for a user's edit. The
    // components connect their slots after setting value and range, so nothing goes out.
    EXPECT_TRUE(MadeOf<command::UpdateToolParameter>().empty());
}

TEST_F(Kinds, ABooleanOutputGetsNoRow) {
    auto flag = std::make_shared<parameter::BooleanValueParameter>("bool-output");
    flag->SetName("Found");
    BindContractTool([&flag](Json::Value& tool) {
        tool["output_parameters"] = Json::Value(Json::arrayValue);
        tool["output_parameters"].append(Entry(0, flag));
    });
    // A boolean output outside a group is skipped by its component's BuildUI, so the measurement
    // list stays empty.
    EXPECT_EQ(host_->measurement_list->count(), 0);
}

TEST_F(Kinds, OnlyAScriptOutputBuiltBesideAnotherCanBeDeletedAndItsDeletionSendsTheCount) {
    BindContractTool([](Json::Value& tool) {
        // Brings the script count at index 0. It feeds the script output widget instead of the
        // list, so the two numbers added below make exactly two rows.
        tool = ScriptTool(tool);
        for (const int index : {1, 2}) {
            auto output =
                std::make_shared<parameter::DoubleValueParameter>("script-output-" + std::to_string(index));
            output->SetName("Out " + std::to_string(index));
            output->SetScript(true);
            tool["output_parameters"].append(Entry(index, output));
        }
    });
    ASSERT_EQ(host_->measurement_list->count(), 2);
    // The button is decided while a row is built, from the length of the list at that moment: 1
    // for the first row, which disables it, and 2 for the second, which enables it.
    EXPECT_FALSE(host_->Row(0)->GetDeleteButton()->isEnabled());
    EXPECT_TRUE(host_->Row(1)->GetDeleteButton()->isEnabled());
    // Emitting the row's signal takes the place of a click. It reaches the script output widget,
    // which lowers its count and announces it to the count's component.
    emit host_->Row(1)->signalItemDel(host_->Row(1));
    const auto sent = MadeOf<command::UpdateToolParameter>();
    ASSERT_EQ(sent.size(), 1u);
    const Json::Value parameter = SentParameters(sent[0])[0];
    EXPECT_EQ(parameter["run_time_guid"].asString(), "script-count");
    // The count starts at 2 and one output goes, so 1 is sent, under the id of the count and not
    // of the deleted row.
    EXPECT_EQ(parameter["value"].asInt(), 1);
}

TEST_F(Kinds, ParametersWithoutAPlaceGetNoUiAndNothingIsSent) {
    BindContractTool([](Json::Value& tool) {
        // A number on the script page, script text among the inputs.
        auto number = std::make_shared<parameter::DoubleValueParameter>("script-number");
        number->SetName("Gain");
        tool["script_parameters"] = Json::Value(Json::arrayValue);
        // A number has no container for the script role, so ChooseContainer finds nothing and the
        // number gets no property.
        tool["script_parameters"].append(Entry(0, number));
        auto text = std::make_shared<parameter::StringScriptValueParameter>("input-script");
        text->SetName("Script");
        tool["input_parameters"].append(Entry(3, text));
        // An output group without its main value.
        Json::Value headless = tool["output_parameters"][0];
        headless["index"] = 2;
        headless["value"]["run_time_guid"] = "headless-group";
        Json::Value rest(Json::arrayValue);
        // Copies all children except index 0, the main value, and gives them new ids so that they
        // do not repeat those of the group they were taken from.
        for (Json::Value child : headless["value"]["group"]) {
            if (child["index"].asInt() != 0) {
                child["value"]["run_time_guid"] = "headless-" + child["index"].asString();
                rest.append(child);
            }
        }
        headless["value"]["group"] = rest;
        tool["output_parameters"].append(headless);
    });
    EXPECT_EQ(BindingHost::Find(host_->input_root, "input-script"), nullptr);
    EXPECT_TRUE(host_->script_input->Code().isEmpty());
    // These two rows are the contract's own. The group without a main value must not add a third
    // or leave an empty one.
    EXPECT_EQ(host_->measurement_list->count(), 2);
    // Looks at commands of every kind, not just parameter updates.
    EXPECT_TRUE(Made().empty());
}

TEST_F(Kinds, AnEditWithCompanionsOfAToolTheJobNoLongerHoldsIsNotSent) {
    // An edit that changes nothing: it loads the plain contract in place of the script tool and
    // binds it.
    BindContractTool([](Json::Value&) {});
    ui::QtProperty* region = BindingHost::Find(host_->input_root, "45f6ad48-3c81-42b8-b1bc-d621a4898b74");
    ASSERT_NE(region, nullptr);
    // Collapsing the group makes it a companion of every later change.
    emit region->sigExpanded(false);
    Json::Value document = ReadJobContract();
    // The job now holds the tool under another id while the host still shows the old binding, so
    // the companion noted above cannot be found any more.
    document["job_info"]["tools"][0]["value"]["run_time_guid"] = "another-tool";
    ASSERT_TRUE(FrontendProject::Instance().UpdateJobFromJson(document));
    host_->bools.setValue(region, false);
    EXPECT_TRUE(MadeOf<command::UpdateToolParameter>().empty());
    // Deliver gave up before storing, so the box is ticked again as in the model, even though the
    // channel was idle.
    EXPECT_TRUE(host_->bools.value(region));
}

TEST(ParameterModels, ListPositionsFollowTheKeysOrder) {
    auto ints = std::make_shared<parameter::Int32ListOneActiveValueParameter>("ints");
    // The keys go in out of order, so the expected positions 0 to 2 for 5, 7 and 9 can come from
    // sorting alone and not from insertion.
    for (int key : {9, 5, 7}) {
        ints->AddListValue(key, "n" + std::to_string(key), "");
    }
    ints->ActiveListItemByKey(7);
    const Int32ListWithOneActiveParameterUIModel intModel(ints);
    EXPECT_EQ(intModel.positions, (std::map<std::int32_t, std::uint64_t>{{0, 5}, {1, 7}, {2, 9}}));
    // Key 7 is reported as the key itself, not as its position 1.
    EXPECT_TRUE(intModel.has_active);
    EXPECT_EQ(intModel.active_key, 7);

    auto texts = std::make_shared<parameter::StringListOneActiveValueParameter>("texts");
    texts->AddListValue("2", "two", "");
    texts->AddListValue("10", "ten", "");
    const StringListWithOneActiveParameterUIModel textModel(texts);
    // Text keys sort character by character, so "10" comes before "2" although it is the larger
    // number. Position and numeric order must not be mixed up here.
    EXPECT_EQ(textModel.positions, (std::map<std::int32_t, std::string>{{0, "10"}, {1, "2"}}));

    const Int32ListWithOneActiveParameterUIModel empty(
        std::make_shared<parameter::Int32ListOneActiveValueParameter>("empty"));
    EXPECT_FALSE(empty.has_active);
    // With no entries the key is -1, so has_active is the field to ask whether a choice exists.
    EXPECT_EQ(empty.active_key, -1);
}

TEST_F(Kinds, ABoolModelKeepsItsFirstReadingAndWritesItsShownNameAsTheIdentifier) {
    auto flag = std::make_shared<parameter::BooleanValueParameter>("flag");
    flag->SetName("raw name");
    flag->SetShowNameIdentify("Shown");
    flag->Value() = true;
    // The model reads the value while it is constructed. The later change of the parameter to
    // false is not picked up by UpdateParameterToUI, so the model still says true.
    BoolParameterUIModel model(flag);
    flag->Value() = false;
    model.UpdateParameterToUI();
    EXPECT_TRUE(model.value);
    EXPECT_EQ(model.display_name.toStdString(), flag->GetShowName());
    model.UpdateUIToParameter();
    // Writing back stores the shown name as the identifier, so the two are equal afterwards even
    // though they were set up from different texts.
    EXPECT_EQ(flag->GetShowNameIdentify(), flag->GetShowName());
    EXPECT_NE(flag->GetShowNameIdentify(), "raw name");
}

TEST(ParameterModels, APostProcessedDoubleIsShownAndOnlyAValueEditReachesTheRawValue) {
    auto number = std::make_shared<parameter::DoubleValueParameter>("d");
    std::get<1>(std::get<0>(number->Value())) = 1.0;
    // A result of post-processing, switched on and set to 2.5. The model shows it in place of the
    // raw 1.0 but keeps both.
    std::get<2>(number->Value()) = {true, 2.5};
    DoubleParameterUIModel model(number);
    model.UpdateParameterToUI();
    EXPECT_DOUBLE_EQ(model.value, 2.5);
    EXPECT_DOUBLE_EQ(model.raw_value, 1.0);
    model.pin = true;
    // Just the pin was changed. If the write-back copied the shown value as well, the raw 1.0
    // would silently become 2.5.
    model.UpdateUIToParameter();
    EXPECT_DOUBLE_EQ(std::get<1>(std::get<0>(number->Value())), 1.0);
    EXPECT_TRUE(number->IsPin());
    model.value = 3.0;
    // The mark is what lets the write-back touch the raw value; setting model.value by itself does
    // not say that a user edited it.
    model.MarkValueEdited();
    model.UpdateUIToParameter();
    EXPECT_DOUBLE_EQ(std::get<1>(std::get<0>(number->Value())), 3.0);
    // The edit goes to the raw value alone, and the post-processed one stays 2.5.
    EXPECT_DOUBLE_EQ(std::get<1>(std::get<2>(number->Value())), 2.5);
}

}  // namespace
}  // namespace Quorvane::parameter2ui
