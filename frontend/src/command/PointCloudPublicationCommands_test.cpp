// Point-cloud, matching and signal publications: what each passes to the
// hub, read exactly, and what an unreadable publication leaves out.

#include "command/PointCloudPublicationCommands.h"

#include "command/PrimitiveObject.h"
#include "command/PublicationTesting.h"
#include "command/RecordingCommandModels.h"
#include "common/desktop/TextUtility.h"

#include "Quorvane/parameter/ParameterFactory.h"

#include <gtest/gtest.h>
#include <json/value.h>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;

using testing::DeliverPublication;

class NullEditors : public IRealTimeParameterEditors {
public:
    bool ApplyRealTimeParameter(const std::string&, const Json::Value&) override { return false; }
};

class CloudSteps : public ::testing::Test {
protected:
    void SetUp() override {
        auto& hub = ui::UISignalsAndSlots::Instance();
        auto keep = [this](QMetaObject::Connection connection) { connections_.push_back(connection); };
        keep(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdatePointCloudRawInfo, &hub,
            [this](std::shared_ptr<std::string> raw) { raws_.push_back(raw); }, Qt::DirectConnection));
        keep(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdatePcToolReGenPointCloudRawInfo, &hub,
            [this](std::shared_ptr<std::string> raw) { regenerated_.push_back(raw); }, Qt::DirectConnection));
        keep(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdatePointScanFramePeriodInfo, &hub,
            [this](std::shared_ptr<FramePeriodInfo> info) { periods_.push_back(info); },
            Qt::DirectConnection));
        keep(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdateToolPrimitivs, &hub,
            [this](const primitive::PrimitiveObject& object) {
                primitives_.push_back(object.id.toStdString());
            },
            Qt::DirectConnection));
        keep(QObject::connect(
            &hub, &ui::UISignalsAndSlots::UpdateTemplateMatchingOutputParameter, &hub,
            [this](std::map<size_t, std::shared_ptr<parameter::Parameter>> params) {
                outputs_.push_back(params);
            },
            Qt::DirectConnection));
        keep(QObject::connect(
            &hub, &ui::UISignalsAndSlots::DebugExternalSignal, &hub,
            [this](std::vector<DebugExternalSignalPulseTypePtr> pulses) { pulses_.push_back(pulses); },
            Qt::DirectConnection));
    }
    void TearDown() override {
        for (const auto& connection : connections_) {
            QObject::disconnect(connection);
        }
        CommandModels::SetParameterEditors(nullptr);
    }

    testing::CommandFamilyScope scope_;
    std::vector<QMetaObject::Connection> connections_;
    std::vector<std::shared_ptr<std::string>> raws_;
    std::vector<std::shared_ptr<std::string>> regenerated_;
    std::vector<std::shared_ptr<FramePeriodInfo>> periods_;
    std::vector<std::string> primitives_;
    std::vector<std::map<size_t, std::shared_ptr<parameter::Parameter>>> outputs_;
    std::vector<std::vector<DebugExternalSignalPulseTypePtr>> pulses_;
};

TEST_F(CloudSteps, PointCloudsTravelAsTheSharedMessage) {
    ScanPointCloudTransmissionCmd cloud;
    DeliverPublication(cloud, "\x92\xa1g\xa1r", NET_SUB_PACK);
    ASSERT_EQ(raws_.size(), 1u);
    EXPECT_EQ(raws_[0].get(), cloud.GetReplyText().get());
    ScanReGenPointCloundTransmissionCmd regenerated;
    DeliverPublication(regenerated, "bytes", NET_SUB_PACK);
    ASSERT_EQ(regenerated_.size(), 1u);
    EXPECT_EQ(*regenerated_[0], "bytes");
    // A JSON publication of these classes is not taken.
    ScanPointCloudTransmissionCmd json;
    json.AppendStep(NET_SUB);
    json.SetReplyText(std::make_shared<std::string>("{}"));
    json.RunLogic();
    EXPECT_FALSE(json.IsNeedUpdateUI());
    EXPECT_EQ(raws_.size(), 1u);
}

TEST_F(CloudSteps, ProgressIsReadExactly) {
    ScanPointCloudProgressCmd command;
    DeliverPublication(
        command,
        R"({"max_row": 200, "cur_row": 50, "max_len": 100.0, "cur_len": 25.0, "droped_profile": 0,
                         "trigger_drop": 3, "sample_count": 50, "frame_time": 12.5})");
    ASSERT_EQ(periods_.size(), 1u);
    const FramePeriodInfo& info = *periods_[0];
    EXPECT_EQ(info.max_row, 200u);
    EXPECT_EQ(info.cur_row, 50u);
    EXPECT_EQ(info.max_len, 100.0);
    EXPECT_EQ(info.cur_len, 25.0);
    EXPECT_EQ(info.droped_profile, 0u);
    EXPECT_EQ(info.trigger_drop, 3u);
    EXPECT_EQ(info.sample_count, 50u);
    EXPECT_EQ(info.frame_time, 12.5);

    ScanPointCloudProgressCmd partial;
    DeliverPublication(partial, R"({"max_row": 7})");
    ASSERT_EQ(periods_.size(), 2u);
    EXPECT_EQ(periods_[1]->trigger_drop, 0u);
    EXPECT_EQ(periods_[1]->max_row, 7u);
    for (const char* text : {"not json", R"({"cur_row": -1})", R"({"frame_time": "slow"})"}) {
        ScanPointCloudProgressCmd ignored;
        DeliverPublication(ignored, text);
    }
    EXPECT_EQ(periods_.size(), 2u);
}

TEST_F(CloudSteps, MatchingPrimitivesOrAClearing) {
    PointCloudModelMatchingCmd drawn;
    DeliverPublication(
        drawn,
        R"({"primitive_batch": "{\"version\": \"1.0.0\", \"tool_run_time_guid\": \"m1\", \"primitives\": []}"})");
    EXPECT_EQ(primitives_, std::vector<std::string>{"m1"});
    for (const char* text : {"{}", "not json", R"({"primitive_batch": 5})", R"({"primitive_batch": "{x"})"}) {
        scope_.models.trace->Clear();
        PointCloudModelMatchingCmd cleared;
        DeliverPublication(cleared, text);
        const auto events = scope_.Events();
        EXPECT_NE(std::find(events.begin(), events.end(), "ClearToolPrimitives"), events.end()) << text;
    }
    EXPECT_EQ(primitives_.size(), 1u);
}

TEST_F(CloudSteps, MatchingOutputsKeyedWithoutGaps) {
    // Two real parameters around one of an unknown type and one that does not read.
    Json::Value list(Json::arrayValue);
    for (std::int32_t type : {2, 999, 3}) {
        Json::Value element(Json::objectValue);
        element["type"] = type;
        if (auto made = parameter::ParameterFactory::CreateParameterFromType(type)) {
            made->ConvertToJsonValue(element);
        }
        list.append(element);
        if (type == 999) {
            Json::Value unreadable(Json::objectValue);
            unreadable["type"] = 3;
            list.append(unreadable);
        }
    }
    Json::Value publication(Json::objectValue);
    publication["output_result_batch"] = utility::JsonToStdString(list);
    const std::string batch = utility::JsonToStdString(publication);
    PointCloudModelMatchingResultCmd withoutEditors;
    DeliverPublication(withoutEditors, batch);
    EXPECT_TRUE(outputs_.empty());

    CommandModels::SetParameterEditors(std::make_shared<NullEditors>());
    PointCloudModelMatchingResultCmd unknownTypes;
    DeliverPublication(unknownTypes, batch);
    ASSERT_EQ(outputs_.size(), 1u);
    ASSERT_EQ(outputs_[0].size(), 2u);
    EXPECT_EQ(outputs_[0].count(0), 1u);
    EXPECT_EQ(outputs_[0].count(1), 1u);
    PointCloudModelMatchingResultCmd notText;
    DeliverPublication(notText, R"({"output_result_batch": [1]})");
    EXPECT_EQ(outputs_.size(), 1u);
}

TEST_F(CloudSteps, SignalPulsesInArrayOrder) {
    DebugExternalSignalCmd command;
    DeliverPublication(
        command, R"({"signals": [{"timestamp": 100, "signal": true}, {"timestamp": -1, "signal": false}]})");
    ASSERT_EQ(pulses_.size(), 1u);
    ASSERT_EQ(pulses_[0].size(), 2u);
    EXPECT_EQ(pulses_[0][0]->first, 100u);
    EXPECT_TRUE(pulses_[0][0]->second);
    EXPECT_EQ(pulses_[0][1]->first, 18446744073709551615u);
    EXPECT_FALSE(pulses_[0][1]->second);
    for (const char* text :
         {R"({"signals": {}})", "{}", "x", R"({"signals": [{"timestamp": "1", "signal": true}]})"}) {
        DebugExternalSignalCmd ignored;
        DeliverPublication(ignored, text);
    }
    EXPECT_EQ(pulses_.size(), 1u);

    // Absent members read as 0 and false.
    DebugExternalSignalCmd partial;
    DeliverPublication(partial, R"({"signals": [{"signal": true}, {"timestamp": 7}, {}]})");
    ASSERT_EQ(pulses_.size(), 2u);
    ASSERT_EQ(pulses_[1].size(), 3u);
    EXPECT_EQ(pulses_[1][0]->first, 0u);
    EXPECT_TRUE(pulses_[1][0]->second);
    EXPECT_EQ(pulses_[1][1]->first, 7u);
    EXPECT_FALSE(pulses_[1][1]->second);
    EXPECT_EQ(pulses_[1][2]->first, 0u);
    EXPECT_FALSE(pulses_[1][2]->second);
}

}  // namespace
}  // namespace Quorvane::command
