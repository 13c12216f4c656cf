#include "Quorvane/route/sdk/AnalogControl.h"

#include "CommonLib/protocol/AnalogControlVisitor.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/route/sdk/OutputControlTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

namespace Quorvane::route {
namespace {

using testing::OutputControlRig;

constexpr const char* kAnalogCmdGuid = "C4B72140-7F4C-428E-81AE-58C480591B97";

class AnalogOutputOnHead : public ::testing::Test {
protected:
    AnalogOutputOnHead() { TrackStatisManager::Instance().analog_output_ready = 0; }

    AnalogControlVisitor Visitor(bool enable) const {
        AnalogControlVisitor visitor;
        visitor.protocol_enable = enable;
        visitor.settings.is_none = false;
        visitor.send_selection = {{21, true}};
        visitor.notify_config_finished = false;
        return visitor;
    }
    static void Apply(AnalogControlVisitor visitor) {
        testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_ReConstruction);
    }
    std::shared_ptr<outpro::AnalogProtocol> Analog() const {
        return rig_.Protocol<outpro::AnalogProtocol>(outpro::EProtocolType_Analog,
                                                     outpro::EThernetSubType_Analog);
    }
    // One frame measuring value at the frame key.
    void Frame(double value, const FrameKey& key = FrameKey{0, 0, 0}) {
        tool_->Set(0, value, true);
        ProtocolFrameKey::Set(key);
        Analog()->CollectResult();
    }
    static bool Registered() {
        // A key already registered is not taken again.
        auto& recon = ReConstructionLightLineModule::Instance();
        const bool fresh = recon.RegisterUpdateCallback(ReConstructionLightLineModule::PreUpdateCallback,
                                                        AnalogControlVisitor::kDaCallbackKey, [] {});
        if (fresh) {
            recon.UnReigsterUpdateCallback(ReConstructionLightLineModule::PreUpdateCallback,
                                           AnalogControlVisitor::kDaCallbackKey);
        }
        return !fresh;
    }

    OutputControlRig rig_;
    std::shared_ptr<outpro::testing::OutputsTool> tool_ =
        std::make_shared<outpro::testing::OutputsTool>("T", std::vector<std::uint64_t>{21});
    outpro::testing::ToolsInJob job_{{tool_}};
};

TEST_F(AnalogOutputOnHead, WithoutAScheduleTheNewestCodeIsWrittenEachLoop) {
    auto visitor = Visitor(true);
    visitor.settings.enable_da = true;
    visitor.settings.da_val = 1234;
    Apply(visitor);
    Analog()->UpdateProtocol();
    EXPECT_TRUE(Registered());
    EXPECT_EQ(rig_.Camera().Analog().codes, std::vector<std::int32_t>{1234}) << "the manual code at once";
    EXPECT_EQ(rig_.Camera().Analog().delay_enabled, 0);
    Frame(-100.0);
    Frame(0.0);
    Frame(100.0);
    AnalogControlVisitor::WriteNextCode();
    AnalogControlVisitor::WriteNextCode();  // nothing left
    EXPECT_EQ(rig_.Camera().Analog().codes, (std::vector<std::int32_t>{1234, 4000}));
    Frame(0.0);
    AnalogControlVisitor::WriteNextCode();
    EXPECT_EQ(rig_.Camera().Analog().codes.back(), 2050);
}

TEST_F(AnalogOutputOnHead, AScheduledCodeWaitsForTheDaReportAndComesOutAfterItsDelay) {
    auto visitor = Visitor(true);
    visitor.settings.scheduled_enable = true;
    visitor.settings.scheduled_type = 0;
    visitor.settings.scheduled_time_value = 100;
    Apply(visitor);
    Analog()->UpdateProtocol();
    EXPECT_EQ(rig_.Camera().Analog().delay_enabled, 1);
    EXPECT_EQ(rig_.Camera().Outputs().at(AnalogControlVisitor::kDaIoIndex).delay_standard, 0);
    rig_.Camera().time_stamp = 11000;
    Frame(0.0, FrameKey{1, 10000, 0});
    Frame(100.0, FrameKey{2, 4000, 0});
    AnalogControlVisitor::WriteNextCode();
    EXPECT_TRUE(rig_.Camera().Analog().codes.empty()) << "written before the previous code came out";
    auto& ready = TrackStatisManager::Instance().analog_output_ready;
    ready = 1;
    AnalogControlVisitor::WriteNextCode();
    AnalogControlVisitor::WriteNextCode();
    EXPECT_EQ(rig_.Camera().Analog().codes, std::vector<std::int32_t>{2050});
    EXPECT_EQ(rig_.Camera().Analog().delays, std::vector<std::uint32_t>{80});
    EXPECT_EQ(ready.load(), 0u);
    ready = 1;
    AnalogControlVisitor::WriteNextCode();
    EXPECT_EQ(rig_.Camera().Analog().codes.back(), 4000);
    EXPECT_EQ(rig_.Camera().Analog().delays.back(), 0u) << "a moment already passed";
}

TEST_F(AnalogOutputOnHead, AnEncoderScheduleUsesTheResolutionHandedToTheOutputs) {
    auto visitor = Visitor(true);
    visitor.settings.scheduled_enable = true;
    visitor.settings.scheduled_type = 1;
    visitor.settings.scheduled_encoder_value = 200;
    Apply(visitor);
    Analog()->UpdateProtocol();
    event::EventManager::Instance().resolution_callbacks(2.0);
    EXPECT_EQ(AnalogControlVisitor::Resolution(), 2.0);
    rig_.Camera().encoder_stamp = 1150;
    Frame(0.0, FrameKey{1, 0, 1000});
    TrackStatisManager::Instance().analog_output_ready = 1;
    AnalogControlVisitor::WriteNextCode();
    EXPECT_EQ(rig_.Camera().Analog().delays, std::vector<std::uint32_t>{250});
}

TEST_F(AnalogOutputOnHead, DisablingWritesZeroDropsTheQueueAndStopsTheCallback) {
    Apply(Visitor(true));
    Analog()->UpdateProtocol();
    Frame(100.0);
    Apply(Visitor(false));
    EXPECT_FALSE(Registered());
    EXPECT_EQ(rig_.Camera().Analog().codes, std::vector<std::int32_t>{0});
    EXPECT_EQ(rig_.Camera().Analog().delay_enabled, 0);
    EXPECT_FALSE(Analog()->protocol_enable);
    EXPECT_FALSE(Analog()->output_hook);
    AnalogControlVisitor::WriteNextCode();
    EXPECT_EQ(rig_.Camera().Analog().codes, std::vector<std::int32_t>{0}) << "a queued code survived";
    // The resolution no longer reaches the output.
    event::EventManager::Instance().resolution_callbacks(8.0);
    EXPECT_NE(AnalogControlVisitor::Resolution(), 8.0);
}

TEST_F(AnalogOutputOnHead, TheRequestIsAppliedDirectlyAndAnsweredWithTheAnalogProtocol) {
    testing::ControlDriver driver(rig_.Hub(), rig_.Layout(), rig_.Peers());
    driver.Handle<AnalogControlVisitor>([](AnalogControlVisitor& visitor) {
        testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_ReConstruction);
    });
    driver.Handle<SendAnalogControlResultToFrontend>(
        [](SendAnalogControlResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    Json::Value request = testing::DesktopRequest(kAnalogCmdGuid, 48, "AnalogControlCmd", "REQ-A");
    request["enable"] = true;
    request["data_scale_min"] = -50;
    request["current_range_max"] = 19.5;
    request["enable_da"] = true;
    request["da_val"] = 321;
    request["param_enable_send"][0]["id"] = 21;
    request["param_enable_send"][0]["enable_send"] = true;
    driver.Request(utility::JsonToStdString(request));
    ASSERT_TRUE(driver.RunUntilReplied());
    const Json::Value& reply = driver.Replies().back();
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-A");
    EXPECT_EQ(reply["guid"].asString(), kAnalogCmdGuid);
    EXPECT_FALSE(reply.isMember("da_val")) << "the request's keys came back";
    Json::Value state;
    ASSERT_TRUE(utility::ParseJsonText(reply["protocol_serialize_string"].asString(), state));
    EXPECT_EQ(state["protocol_type"].asUInt(), 3u);
    EXPECT_TRUE(state["protocol_enable"].asBool());
    EXPECT_EQ(state["data_scale_min"].asInt(), -50);
    EXPECT_DOUBLE_EQ(state["current_range_max"].asDouble(), 19.5);
    EXPECT_FALSE(state["is_none"].asBool());
    EXPECT_EQ(rig_.Camera().Analog().codes, std::vector<std::int32_t>{321});
    Apply(Visitor(false));
}

}  // namespace
}  // namespace Quorvane::route
