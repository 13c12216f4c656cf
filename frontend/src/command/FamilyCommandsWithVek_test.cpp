// The command families against the real backend on the simulated head, in a
// private network namespace: the logic module sends each request, the
// router runs the GUI step, and recording models take what the sensor answered.

#include "command/CommandTestSupport.h"
#include "command/RecordingCommandModels.h"
#include "command/VekLogicTesting.h"
#include "common/desktop/TextUtility.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/GuiTesting.h"
#include "shell/LogicModule.h"
#include "shell/MetaTypes.h"
#include "shell/UICmdRouter.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <functional>

namespace Quorvane::command {
namespace {

using namespace std::chrono_literals;
using namespace CommandObjectType;
using Events = std::vector<std::string>;

const std::string kExposureModel = "1CEE22EE-8554-4B2A-91E3-FD7D4F7581EF";
const std::string kUniformModel = "8DE3972F-0246-4E1E-8900-34E89B51AB22";
const std::string kSubSamplingModel = "C5D2B36F-8BB2-41AA-B2CC-DD9E618B23DA";
const std::string kTriggerModel = "483FCF6A-4072-4717-9276-84635F68A332";
const std::string kSwitchActiveDeviceGuid = "8D4CE154-E047-4535-975B-75C737A003E7";
const std::string kScanModeModel = "3576AAC7-1247-4BA6-A038-A80EBCE98714";
const std::string kJobStateModel = "AD2054D4-2B14-4EF2-8C46-11965964DAF7";
const std::string kPlayStateModel = "BE69CBCC-76D9-45E8-95DD-923DFA1F7731";
// Children of the play-state model: the event code, the step button's flag and the run state.
constexpr int kPlayEventChild = 0;
constexpr int kStepEnabledChild = 5;
constexpr int kRunningChild = 8;
constexpr int kPlayEvent = 4;
// The digital line the simulated head has.
constexpr std::uint8_t kDigitalChannel = 4;

class FamiliesWithVek : public ::testing::Test {
protected:
    void SetUp() override {
        ui::RegisterHubMetaTypes();
        CommandFactory::SetTestFamilies(testing::RegisterTestFamilies);
        const auto desc = testing::DescribeAnnouncedVek(vek_, device_id_);
        ASSERT_TRUE(desc) << vek_.Log();
        scope_ = std::make_unique<testing::CommandFamilyScope>();
        scope_->models.create_unknown = true;
        // The scan-mode and job-state models hold one integer, as the program's do.
        for (const auto& [guid, target] :
             {std::pair<std::string, std::int32_t*>{kScanModeModel, &scope_->models.scan_mode},
              std::pair<std::string, std::int32_t*>{kJobStateModel, &scope_->models.job_state}}) {
            scope_->models.AddScanModel(guid);
            scope_->models.scan_models[guid]->on_apply = [target = target](const Json::Value& model) {
                if (model["value"]["value"].isInt()) {
                    *target = model["value"]["value"].asInt();
                }
            };
        }
        ASSERT_TRUE(testing::StartLogicWithVek(desc)) << vek_.Log();
    }
    void TearDown() override {
        testing::StopLogicWithVek();
        scope_.reset();
        CommandFactory::SetTestFamilies(nullptr);
    }

    // Sends on the exclusive channel and runs the router until the command has finished.
    bool Run(const std::shared_ptr<VekCommand>& command) {
        if (!CommandManager::Instance().CheckChannelIdle(NET_WRITE, true, "")) {
            ADD_FAILURE() << "the exclusive channel is busy before " << command->GetName();
            return false;
        }
        CommandManager::Instance().SendCommand(command, CommandManager::kLogicRoute);
        return testing::WaitFor(
            [&] {
                ui::UICmdRouter::Instance().ProcessCommands();
                return command->GetLastStep() == FINISHED;
            },
            60s);
    }
    template <class T>
    std::shared_ptr<T> Make(const char* guid) {
        return std::dynamic_pointer_cast<T>(CommandFactory::Instance().CreateCommandByGuid(guid));
    }
    bool Has(const std::string& event) const {
        const Events events = scope_->Events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    static std::string Answer(const VekCommand& command) {
        const auto reply = command.GetReplyText();
        return (reply ? *reply : std::string("no answer")) + " / " + command.GetFailureText();
    }
    Json::Value Project() {
        auto request = std::dynamic_pointer_cast<testing::TestRequestCommand>(
            CommandFactory::Instance().CreateCommandByGuid(testing::kProjectGetGuid));
        request->extra_keys["language_info"] = 38;
        EXPECT_TRUE(Run(request)) << vek_.Log();
        Json::Value project;
        utility::ParseJsonText(request->project_info, project);
        return project;
    }
    // The sensor either took the change, and the models hold its answer, or
    // (where a refusal is allowed) refused it, and the refusal is a failure
    // that changes nothing.
    void ExpectAnswerApplied(const VekCommand& command, const std::string& model,
                             bool refusalAllowed = true) {
        SCOPED_TRACE(Answer(command));
        if (!refusalAllowed) {
            ASSERT_FALSE(command.IsFailed());
        }
        if (command.IsFailed()) {
            EXPECT_FALSE(command.GetFailureText().empty());
            EXPECT_FALSE(Has("SensorParamChanged"));
            EXPECT_TRUE(scope_->models.saved);
            return;
        }
        EXPECT_TRUE(Has("UpdateScanSetting " + model));
        EXPECT_TRUE(Has("SensorParamChanged"));
        EXPECT_FALSE(scope_->models.saved);
    }
    // What the models took last, by GUID (null when none took anything).
    Json::Value Taken(const std::string& guid) {
        const auto found = scope_->models.scan_models.find(guid);
        return found == scope_->models.scan_models.end() ? Json::Value() : found->second->last;
    }
    std::string TakenGuids() const {
        std::string guids;
        for (const auto& [guid, model] : scope_->models.scan_models) {
            guids += guid + (model->last.isNull() ? " (none) " : " ");
        }
        return guids;
    }

    testing::DesktopVek vek_;
    std::string device_id_;
    std::unique_ptr<testing::CommandFamilyScope> scope_;
};

// Child `index` of the play-state model as an integer (flags read 0 or 1).
int PlayChild(const Json::Value& model, int index) {
    const Json::Value& value = model["value"]["group"][index]["value"]["value"];
    return value.isBool() ? (value.asBool() ? 1 : 0) : value.isInt() ? value.asInt() : -1;
}

TEST_F(FamiliesWithVek, ScanSettingsPlayAndJobStateComeBackIntoTheModels) {
    Project();
    struct SettingCase {
        const char* name;
        std::function<std::shared_ptr<VekCommand>()> make;
        std::string model;
    };
    const std::vector<SettingCase> cases{
        {"uniform spacing",
         [this] {
             auto command = Make<ScanUniformCmd>(ScanUniformCmd::kGuid);
             command->SetUniform(true);
             return command;
         },
         kUniformModel},
        {"sub-sampling",
         [this] {
             auto command = Make<SubSamplingCmd>(SubSamplingCmd::kGuid);
             command->SetSubSampling(true);
             return command;
         },
         kSubSamplingModel},
    };
    for (const SettingCase& row : cases) {
        SCOPED_TRACE(row.name);
        scope_->models.trace->Clear();
        scope_->models.saved = true;
        const auto command = row.make();
        ASSERT_TRUE(Run(command)) << vek_.Log();
        ExpectAnswerApplied(*command, row.model);
    }

    // The exposure and trigger models as the sensor handed them over, sent
    // back with a new single exposure time and as they are.
    const Json::Value exposure = Taken(kExposureModel);
    ASSERT_FALSE(exposure.isNull()) << TakenGuids();
    Json::Value changed = exposure;
    Json::Value& single = changed["value"]["group"][1]["value"]["group"][0]["value"]["value"];
    ASSERT_TRUE(single.isInt()) << utility::JsonToStdString(changed);
    const int newExposure = single.asInt() + 37;
    single = newExposure;
    scope_->models.trace->Clear();
    scope_->models.saved = true;
    const auto exposureCmd = Make<ScanExposureCmd>(ScanExposureCmd::kGuid);
    exposureCmd->SetParameterText(utility::JsonToStdString(changed));
    ASSERT_TRUE(Run(exposureCmd)) << vek_.Log();
    // The simulated head's camera takes the exposure.
    ExpectAnswerApplied(*exposureCmd, kExposureModel, false);
    EXPECT_EQ(Taken(kExposureModel)["value"]["group"][1]["value"]["group"][0]["value"]["value"], newExposure);

    const Json::Value trigger = Taken(kTriggerModel);
    ASSERT_FALSE(trigger.isNull()) << TakenGuids();
    scope_->models.trace->Clear();
    scope_->models.saved = true;
    const auto triggerCmd = Make<ScanTriggerSourceCmd>(ScanTriggerSourceCmd::kGuid);
    triggerCmd->SetParameterText(utility::JsonToStdString(trigger));
    ASSERT_TRUE(Run(triggerCmd)) << vek_.Log();
    ExpectAnswerApplied(*triggerCmd, kTriggerModel);

    // A stationary alignment on the flat belt (the job's alignment model as
    // the sensor handed it over) ends with its models and frees the channel.
    const Json::Value alignment = Taken("4A0014C8-EBF4-467C-9829-D57D6CE5940B");
    ASSERT_FALSE(alignment.isNull()) << TakenGuids();
    scope_->models.trace->Clear();
    auto align = Make<ScanAlignmentCmd>(ScanAlignmentCmd::kGuid);
    align->SetParameterText(utility::JsonToStdString(alignment));
    ASSERT_TRUE(Run(align)) << vek_.Log();
    const Events events = scope_->Events();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const std::string& event) {
        return event.rfind("UpdateScanSetting", 0) == 0;
    })) << Answer(*align);
    EXPECT_TRUE(CommandManager::Instance().CheckChannelIdle(NET_WRITE, false, ""));

    // Scan mode and job state: one integer each, written as the sensor writes
    // an integer parameter (the exposure time's form, without its range).
    Json::Value integer = Taken(kExposureModel)["value"]["group"][1]["value"]["group"][0]["value"];
    ASSERT_TRUE(integer.isObject());
    integer.removeMember("range");
    const auto model = [&integer](const std::string& guid, int value) {
        Json::Value text(Json::objectValue);
        text["guid"] = guid;
        text["value"] = integer;
        text["value"]["value"] = value;
        return utility::JsonToStdString(text);
    };
    // Video (0) hides the tool primitives, Profile (1) shows them.
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        scope_->models.trace->Clear();
        auto command = Make<ScanModelCmd>(ScanModelCmd::kGuid);
        command->SetScanModel(model(kScanModeModel, mode));
        ASSERT_TRUE(Run(command)) << vek_.Log();
        EXPECT_FALSE(command->IsFailed()) << Answer(*command);
        EXPECT_EQ(scope_->models.scan_mode, mode) << Answer(*command);
        EXPECT_TRUE(Has(std::string("ShowToolPrimitives ") + (mode == 1 ? "true" : "false")))
            << Answer(*command);
    }
    // Play and stop: the play-state model as the sensor publishes it (a
    // request without a model changes nothing and is answered with it), then
    // the play event twice, from whichever state the head is in (it may
    // already run live after start-up). The answer is the play-back machine's
    // published state, so the step button, which the request leaves alone,
    // follows it.
    scope_->models.trace->Clear();
    auto current = Make<PlayStateCmd>(PlayStateCmd::kGuid);
    current->SetPlayState("{}");
    ASSERT_TRUE(Run(current)) << vek_.Log();
    ASSERT_FALSE(current->IsFailed()) << Answer(*current);
    EXPECT_TRUE(Has("UpdateProjectSetting " + kPlayStateModel)) << Answer(*current);
    Json::Value playState = scope_->models.global_models[kPlayStateModel]->last;
    const int runningAtStart = PlayChild(playState, kRunningChild);
    ASSERT_TRUE(runningAtStart == 0 || runningAtStart == 1) << utility::JsonToStdString(playState);
    for (const int running : {1 - runningAtStart, runningAtStart}) {
        SCOPED_TRACE(running == 1 ? "play" : "stop");
        Json::Value request = playState;
        request["value"]["group"][kPlayEventChild]["value"]["value"] = kPlayEvent;
        request["value"]["group"][kRunningChild]["value"]["value"] = running;
        scope_->models.trace->Clear();
        auto play = Make<PlayStateCmd>(PlayStateCmd::kGuid);
        play->SetPlayState(utility::JsonToStdString(request));
        ASSERT_TRUE(Run(play)) << vek_.Log();
        ASSERT_FALSE(play->IsFailed()) << Answer(*play);
        EXPECT_TRUE(Has("UpdateProjectSetting " + kPlayStateModel)) << Answer(*play);
        playState = scope_->models.global_models[kPlayStateModel]->last;
        EXPECT_EQ(PlayChild(playState, kRunningChild), running) << utility::JsonToStdString(playState);
        EXPECT_EQ(PlayChild(playState, kPlayEventChild), kPlayEvent) << utility::JsonToStdString(playState);
        // Running live, the machine takes the step button away; stopped, it gives it back.
        EXPECT_EQ(PlayChild(playState, kStepEnabledChild), running == 1 ? 0 : 1)
            << utility::JsonToStdString(playState);
        EXPECT_TRUE(CommandManager::Instance().CheckChannelIdle(NET_WRITE, false, ""));
    }

    // Job state 3 hides them whatever the scan mode.
    scope_->models.trace->Clear();
    auto job = Make<JobStateCmd>(JobStateCmd::kGuid);
    job->SetJobState(model(kJobStateModel, 3));
    ASSERT_TRUE(Run(job)) << vek_.Log();
    EXPECT_EQ(scope_->models.job_state, 3) << Answer(*job);
    EXPECT_TRUE(Has("ShowToolPrimitives false")) << Answer(*job);
    EXPECT_FALSE(Has("NotifyActiveToolRuntimeGuid '' true"));
}

TEST_F(FamiliesWithVek, SystemSettingsUpgradeLayoutAndOutputsRoundTrip) {
    Project();
    auto sdk = Make<SdkServerSettingCmd>(SdkServerSettingCmd::kGuid);
    SdkServerSettingCmd::Settings settings;
    settings.server_enable = true;
    settings.scan_data_enable = true;
    settings.control_port = 10161;
    settings.data_port = 10162;
    settings.notify_port = 10163;
    sdk->SetSettings(settings);
    ASSERT_TRUE(Run(sdk)) << vek_.Log();
    EXPECT_TRUE(Has("SdkServerEnableStateNotify 1 1 0 10161 10162 10163"))
        << ::testing::PrintToString(scope_->Events());

    for (const bool on : {true, false}) {
        auto startup = Make<StartupRuningCmd>(StartupRuningCmd::kGuid);
        startup->SetRuningStartUp(on);
        ASSERT_TRUE(Run(startup)) << vek_.Log();
        EXPECT_TRUE(Has(std::string("UpdataStartupRuningState ") + (on ? "true" : "false")));
    }

    for (const std::uint8_t action : {UpgradeCmd::kStartUpgrade, UpgradeCmd::kCancelUpgrade}) {
        auto upgrade = Make<UpgradeCmd>(UpgradeCmd::kGuid);
        upgrade->SetAction(action, false);
        ASSERT_TRUE(Run(upgrade)) << vek_.Log();
        // The simulated sensor may refuse to upgrade; the answer names the action either way.
        EXPECT_TRUE(Has("UpgradeRequestNotify 1 " + std::to_string(action)) ||
                    Has("UpgradeRequestNotify 0 " + std::to_string(action)))
            << Answer(*upgrade);
    }

    auto layout = Make<SystemLayoutCmd>(SystemLayoutCmd::kGuid);
    // The sensor alone: no sensor is added, so nothing is converted.
    layout->SetLayout({}, false, "");
    ASSERT_TRUE(Run(layout)) << vek_.Log();
    EXPECT_TRUE(Has("ApplyLayoutRequestNotify true")) << Answer(*layout);

    // The Modbus output switched on at a port of its own: the sensor answers
    // with the protocols' state, which holds the new port and reaches the
    // desktop program's protocol models.
    scope_->models.trace->Clear();
    auto modbus = Make<ModbusControlCmd>(ModbusControlCmd::kGuid);
    modbus->SetSettings(true, false, 10152, false);
    ASSERT_TRUE(Run(modbus)) << vek_.Log();
    ASSERT_FALSE(modbus->IsFailed()) << Answer(*modbus);
    EXPECT_TRUE(Has("protocol list")) << Answer(*modbus);
    EXPECT_TRUE(Has("UpdateModbusOutputProtocol")) << Answer(*modbus);
    ASSERT_TRUE(scope_->models.protocol_list.isArray()) << Answer(*modbus);
    EXPECT_NE(utility::JsonToStdString(scope_->models.protocol_list).find("10152"), std::string::npos)
        << utility::JsonToStdString(scope_->models.protocol_list);

    // A digital line switched on with a new pulse width: the sensor answers
    // with the line's protocol, which reaches the line's model and signal.
    scope_->models.trace->Clear();
    auto digital = Make<DigitalControlCmd>(DigitalControlCmd::kGuid);
    DigitalControlCmd::Output line;
    line.channel = kDigitalChannel;
    line.enable = true;
    line.pulsed_width = 37;
    line.pulsed_width_min = 1;
    line.pulsed_width_max = 1000;
    digital->SetOutput(line);
    ASSERT_TRUE(Run(digital)) << vek_.Log();
    ASSERT_FALSE(digital->IsFailed()) << Answer(*digital);
    const std::string channel = std::to_string(kDigitalChannel);
    for (const std::string& event : {"digital output " + channel, "UpdateDigitalOutputProtocol " + channel,
                                     std::string("SensorParamChanged")}) {
        EXPECT_TRUE(Has(event)) << event << ": " << Answer(*digital);
    }
    EXPECT_TRUE(digital->GetOutput().enable) << Answer(*digital);
    EXPECT_EQ(digital->GetOutput().pulsed_width, 37u) << Answer(*digital);
    EXPECT_FALSE(scope_->models.output_protocol.isNull()) << Answer(*digital);
}

}  // namespace
}  // namespace Quorvane::command
