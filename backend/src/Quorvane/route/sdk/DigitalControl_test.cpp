#include "Quorvane/route/sdk/DigitalControl.h"

#include "CommonLib/protocol/DigitalBufferMapImp.h"
#include "CommonLib/protocol/DigitalControlVisitor.h"
#include "Quorvane/route/sdk/OutputControlTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

namespace Quorvane::route {
namespace {

using testing::OutputControlRig;

constexpr const char* kDigitalCmdGuid = "C1876429-CE69-43AC-A365-B34EDD852B19";

// A digital line's visitor as the desktop program would make it.
DigitalControlVisitor LineVisitor(std::uint8_t channel, bool enable, std::uint32_t triggerEvent) {
    DigitalControlVisitor visitor;
    visitor.protocol_enable = enable;
    visitor.channel = channel;
    visitor.settings.enable = enable;
    visitor.settings.trigger_event = triggerEvent;
    visitor.notify_config_finished = false;
    return visitor;
}

void Apply(DigitalControlVisitor visitor) {
    testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_ReConstruction);
}

class DigitalOutputOnHead : public ::testing::Test {
protected:
    std::shared_ptr<outpro::DigitalProtocol> Line(std::uint8_t channel) const {
        return rig_.Protocol<outpro::DigitalProtocol>(outpro::EProtocolType_Digital,
                                                      static_cast<outpro::EThernetSubType>(channel));
    }
    int Pulses(std::uint32_t index) {
        const auto outputs = rig_.Camera().Outputs();
        const auto found = outputs.find(index);
        return found == outputs.end() ? 0 : found->second.pulses;
    }

    OutputControlRig rig_;
    std::shared_ptr<outpro::testing::OutputsTool> tool_ =
        std::make_shared<outpro::testing::OutputsTool>("T", std::vector<std::uint64_t>{11});
    outpro::testing::ToolsInJob job_{{tool_}};
};

TEST_F(DigitalOutputOnHead, BothChannelsFireIndependentlyOnTheirOwnDecisions) {
    for (const std::uint8_t channel : {3, 4}) {
        auto visitor = LineVisitor(channel, true, 0);
        visitor.send_selection = {{11, true}};
        visitor.settings.assert_on =
            channel == 3 ? outpro::DigitalProtocol::kAllPass : outpro::DigitalProtocol::kAnyFailOrInvalid;
        Apply(visitor);
        Line(channel)->UpdateProtocol();
    }
    ASSERT_TRUE(g_digital1_imp_ && g_digital2_imp_);
    tool_->Set(0, 1.0, true);
    Line(3)->CollectResult();
    Line(4)->CollectResult();
    ASSERT_TRUE(OutputControlRig::Eventually([&] { return Pulses(0) == 1; }));
    tool_->Set(0, 1.0, false);
    Line(3)->CollectResult();
    Line(4)->CollectResult();
    Line(4)->CollectResult();
    ASSERT_TRUE(OutputControlRig::Eventually([&] { return Pulses(1) == 2; }));
    EXPECT_EQ(Pulses(0), 1) << "channel 3 fired on channel 4's decision";
    const auto outputs = rig_.Camera().Outputs();
    EXPECT_EQ(outputs.at(0).fifo_writes, 1);
    EXPECT_EQ(outputs.at(1).fifo_writes, 2);
    EXPECT_EQ(outputs.at(1).enabled, 1);
    EXPECT_EQ(outputs.at(1).event, 0);
}

TEST_F(DigitalOutputOnHead, ScheduledOutputProgramsTheRemainingDelay) {
    auto visitor = LineVisitor(3, true, 0);
    visitor.send_selection = {{11, true}};
    visitor.settings.scheduled_enable = true;
    visitor.settings.scheduled_type = 0;
    visitor.settings.scheduled_time_value = 100;
    Apply(visitor);
    Line(3)->UpdateProtocol();
    tool_->Set(0, 1.0, true);
    rig_.Camera().time_stamp = 11000;
    const std::uint64_t stamps[] = {10000, 5000};  // 1000 and 6000 ticks back
    for (const std::uint64_t stamp : stamps) {
        ProtocolFrameKey::Set(FrameKey{1, stamp, 0});
        Line(3)->CollectResult();
    }
    ASSERT_TRUE(OutputControlRig::Eventually([&] { return Pulses(0) == 2; }));
    EXPECT_EQ(rig_.Camera().Outputs().at(0).delays, (std::vector<std::uint64_t>{80, 1}));
    EXPECT_EQ(rig_.Camera().Outputs().at(0).delay_enabled, 1);
    EXPECT_EQ(rig_.Camera().Outputs().at(0).delay_standard, 0);

    // Switched off: the next outputs carry no computed delay.
    visitor.settings.scheduled_enable = false;
    Apply(visitor);
    Line(3)->CollectResult();
    ASSERT_TRUE(OutputControlRig::Eventually([&] { return Pulses(0) == 3; }));
    EXPECT_EQ(rig_.Camera().Outputs().at(0).delays.size(), 2u);
    EXPECT_EQ(rig_.Camera().Outputs().at(0).delay_enabled, 0);
}

TEST_F(DigitalOutputOnHead, HardwareEventsStopTheThreadAndAContinuousLevelTakesNoWidth) {
    struct Case {
        const char* what;
        std::uint32_t trigger_event;
        std::uint32_t signal;
        int event;  // what the line's event is set to
        int width;
    };
    const Case cases[] = {
        {"exposure begin, pulse", 1, 0, 1, 500},
        {"exposure end, level", 2, 1, 2, -1},
        {"alignment state, not aligned", 3, 0, 3, 500},  // released by the alignment output
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Apply(LineVisitor(4, true, 0));
        ASSERT_TRUE(g_digital2_imp_);
        ASSERT_TRUE(Line(4)->output_hook);
        rig_.Camera().Forget();
        auto visitor = LineVisitor(4, true, c.trigger_event);
        visitor.settings.signal = c.signal;
        Apply(visitor);
        EXPECT_FALSE(g_digital2_imp_) << "the thread still runs";
        EXPECT_FALSE(Line(4)->output_hook);
        const auto outputs = rig_.Camera().Outputs();
        EXPECT_EQ(outputs.at(1).event, c.event);
        EXPECT_EQ(outputs.at(1).mode, c.trigger_event == 3 ? 0 : static_cast<int>(c.signal));
        EXPECT_EQ(outputs.at(1).width, c.width);
        EXPECT_EQ(outputs.count(0), 0u) << "the other line was touched";
    }
}

TEST_F(DigitalOutputOnHead, DisablingAWaitingLineJoinsItsThread) {
    Apply(LineVisitor(3, true, 0));
    ASSERT_TRUE(g_digital1_imp_);
    // Long enough for the thread to be waiting on the empty queue.
    std::this_thread::sleep_for(DigitalBufferMapImp::kWait * 2);
    Apply(LineVisitor(3, false, 0));
    EXPECT_FALSE(g_digital1_imp_);
    EXPECT_FALSE(Line(3)->protocol_enable);
    EXPECT_FALSE(Line(3)->output_hook);
    EXPECT_EQ(rig_.Camera().Outputs().at(0).enabled, 0);
}

TEST_F(DigitalOutputOnHead, AChannelWithoutALineIsRefused) {
    Apply(LineVisitor(2, true, 0));
    EXPECT_FALSE(g_digital1_imp_);
    EXPECT_FALSE(g_digital2_imp_);
    EXPECT_TRUE(rig_.Camera().Outputs().empty());
}

TEST_F(DigitalOutputOnHead, TheRequestIsAppliedDirectlyAndAnsweredWithTheChannelsProtocol) {
    testing::ControlDriver driver(rig_.Hub(), rig_.Layout(), rig_.Peers());
    driver.Handle<DigitalControlVisitor>([](DigitalControlVisitor& visitor) {
        testing::WalkVisitor(visitor, EModuleTyp_Core | EModuleTyp_ReConstruction);
    });
    driver.Handle<SendDigitalControlResultToFrontend>(
        [](SendDigitalControlResultToFrontend& visitor) { testing::WalkVisitor(visitor, EModuleTyp_Core); });
    struct Case {
        const char* what;
        std::uint8_t channel;
        bool answered;
    };
    for (const Case& c : {Case{"channel 4", 4, true}, Case{"channel 2, which has no line", 2, false}}) {
        SCOPED_TRACE(c.what);
        Json::Value request = testing::DesktopRequest(kDigitalCmdGuid, 47, "DigitalControlCmd", "REQ-D");
        request["enable"] = true;
        request["channel"] = c.channel;
        request["trigger_event"] = 2;
        request["pulsed_width"] = 777;
        request["param_enable_send"][0]["id"] = 11;
        request["param_enable_send"][0]["enable_send"] = true;
        // Beyond 32 bits: comes back unchanged.
        request["scheduled_time_value"] = Json::UInt64(5000000000ULL);
        request["scheduled_encoder_value"] = Json::UInt64(4294967296ULL);
        driver.Request(utility::JsonToStdString(request));
        ASSERT_TRUE(driver.RunUntilReplied());
        const Json::Value& reply = driver.Replies().back();
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-D");
        EXPECT_EQ(reply["guid"].asString(), kDigitalCmdGuid);
        if (!c.answered) {
            EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
            continue;
        }
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        Json::Value state;
        ASSERT_TRUE(utility::ParseJsonText(reply["protocol_serialize_string"].asString(), state));
        EXPECT_EQ(state["protocol_sub_type"].asUInt(), 4u);
        EXPECT_TRUE(state["protocol_enable"].asBool());
        EXPECT_EQ(state["pulsed_width"].asUInt(), 777u);
        EXPECT_EQ(state["scheduled_time_value"].asUInt64(), 5000000000ULL);
        EXPECT_EQ(state["scheduled_encoder_value"].asUInt64(), 4294967296ULL);
        EXPECT_TRUE(state["param_enable_send"][0]["enable_send"].asBool());
        EXPECT_EQ(rig_.Camera().Outputs().at(1).event, 2);
    }
}

}  // namespace
}  // namespace Quorvane::route
