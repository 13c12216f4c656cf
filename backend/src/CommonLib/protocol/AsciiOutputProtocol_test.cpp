/*
 * Runs the Ethernet and serial ASCII outputs against small jobs made of test tools and checks the
 * update from the job, the string per frame and the way through JSON and back. AsciiSent takes the
 * worker's place by installing both callbacks and recording what CollectResult hands over.
 * Settings are changed on a copy and put back with SetSettings, and UpdateProtocol must have run
 * before a result can be found by its id.
 */
#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "CommonLib/protocol/SerialPortAsciiProtocol.h"

#include "CommonLib/protocol/ProtocolTestSupport.h"
#include "Quorvane/Tools/framework/CommonProfileTool.h"
#include "Quorvane/Tools/framework/ParameterUtility.h"
#include "Quorvane/Tools/framework/ToolJobAccess.h"
#include "Quorvane/parameter/GroupParameter.h"
#include "Quorvane/parameter/NumberValueParameter.h"
#include "Quorvane/parameter/StringTableManager.h"
#include "common/runtime/UUID.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

namespace Quorvane::outpro {
namespace {

using AsciiTool = testing::OutputsTool;
using AsciiJob = testing::ToolsInJob;

// Strings handed to the worker, with the frame key it would give.
struct AsciiSent {
    std::vector<std::string> strings;
    // Read anew for each string, so a test may also change it after Install.
    FrameKey key{0, 0, 0};
    // Both callbacks capture this, so the recorder must outlive the last CollectResult of the
    // protocol it is installed in.
    void Install(AsciiOutputProtocol& protocol) {
        protocol.send_callback = [this](std::shared_ptr<std::string> text) { strings.push_back(*text); };
        protocol.frame_key_source = [this] { return std::make_shared<FrameKey>(key); };
    }
};

class AsciiProtocols : public ::testing::Test {
protected:
    // The string table has to be up before a protocol updates, because the group and stamp names
    // are looked up as local text.
    void SetUp() override { localization::StringTableManager::StartUp(); }
    void TearDown() override { localization::StringTableManager::ShutDown(); }
};

std::vector<std::string> Patterns(const AsciiOutputProtocol& protocol, EMapGroupType type) {
    std::vector<std::string> patterns;
    // at() throws when the group is missing, so that case fails the test instead of passing as an
    // empty list.
    for (const auto& pattern : protocol.GetCustomGroups().at(type).second) {
        patterns.push_back(pattern.replace_pattern);
    }
    return patterns;
}

// Three active outputs and one inactive one meet a send list that knows only id 9 and an id of no
// output, 77.
TEST_F(AsciiProtocols, UpdateBuildsReferencesGroupsAndSendList) {
    auto tool = std::make_shared<AsciiTool>("T", std::vector<std::uint64_t>{4, 9, 12});
    auto inactive = std::make_shared<AsciiTool>("Off", std::vector<std::uint64_t>{20});
    // An inactive output gets no reference, so id 20 must not turn up below.
    inactive->Value(0)->SetActive(false);
    AsciiJob job({tool, inactive});

    EthernetAsciiProtocol ethernet;
    AsciiOutputSettings settings = ethernet.GetSettings();
    settings.send_list = {{9, true}, {77, true}};
    ethernet.SetSettings(settings);
    ethernet.UpdateProtocol();

    const auto refs = ethernet.GetResultRefs();
    EXPECT_EQ(refs->size(), 3U);
    EXPECT_EQ(refs->count(20), 0U);
    // 9 keeps its flag, 4 and 12 are added switched off, 20 is left out and 77 stays although the
    // job has no such output.
    const std::map<std::uint64_t, bool> sends{{4, false}, {9, true}, {12, false}, {77, true}};
    EXPECT_EQ(ethernet.GetSettings().send_list, sends);
    const auto& measurements = ethernet.GetMapGroups().at(EMapGroupType_MeasureResult).second;
    ASSERT_EQ(measurements.size(), 3U);
    EXPECT_EQ(measurements[1].param_id, 9U);
    // The name also carries a localized prefix, so only the tool's part of it is looked for.
    EXPECT_NE(measurements[1].show_name.find("T/"), std::string::npos);
    EXPECT_EQ(Patterns(ethernet, EMapGroupType_MeasureValue),
              (std::vector<std::string>{"%value[4]", "%value[9]", "%value[12]"}));
    EXPECT_EQ(Patterns(ethernet, EMapGroupType_MeasureDecision),
              (std::vector<std::string>{"%decision[4]", "%decision[9]", "%decision[12]"}));
    EXPECT_EQ(Patterns(ethernet, EMapGroupType_Stamp),
              (std::vector<std::string>{"%encoder", "%time", "%frame"}));

    // Read back without custom groups: the next update restores all three.
    Json::Value stored;
    ASSERT_TRUE(ethernet.ConvertToJsonValue(stored));
    // Both group keys are taken out so that the loaded object starts without choice lists, as the
    // check for an empty map confirms.
    stored.removeMember("custom_groups");
    stored.removeMember("map_groups");
    EthernetAsciiProtocol loaded;
    ASSERT_TRUE(loaded.ConvertFromJsonValue(stored));
    EXPECT_TRUE(loaded.GetMapGroups().empty());
    loaded.UpdateProtocol();
    // The three are the values, the decisions and the stamps.
    EXPECT_EQ(loaded.GetCustomGroups().size(), 3U);
    EXPECT_EQ(Patterns(loaded, EMapGroupType_Stamp).size(), 3U);
}

// One key and one measurement go through both outputs, so a difference in the strings comes from
// how each output reports the key.
TEST_F(AsciiProtocols, StampsFollowEachOutputsConversion) {
    auto tool = std::make_shared<AsciiTool>("T", std::vector<std::uint64_t>{3});
    // The value 1.5 appears as V1500 in the strings below and the passed decision as D1.
    tool->Set(0, 1.5, true);
    AsciiJob job({tool});

    EthernetAsciiProtocol ethernet;
    SerialPortAsciiProtocol serial;
    ethernet.resolution_source = [] { return 0.5; };
    // The casts give both elements one pointer type, without which the braced list has no type to
    // loop over.
    for (AsciiOutputProtocol* protocol :
         {static_cast<AsciiOutputProtocol*>(&ethernet), static_cast<AsciiOutputProtocol*>(&serial)}) {
        AsciiOutputSettings settings = protocol->GetSettings();
        settings.format = 1;
        settings.send_list = {{3, true}};
        protocol->SetSettings(settings);
        // The update supplies the reference for id 3 and leaves its send flag on.
        protocol->UpdateProtocol();
    }
    // Nothing goes out before the worker installs its callbacks.
    ethernet.CollectResult();

    AsciiSent fromEthernet;
    AsciiSent fromSerial;
    fromEthernet.key = fromSerial.key = FrameKey{2, 100, 1000};
    fromEthernet.Install(ethernet);
    fromSerial.Install(serial);
    ethernet.CollectResult();
    serial.CollectResult();
    // With a resolution of 0.5 the Ethernet output converts the stamps to T2000 and E8000, while
    // the serial output shows the key's 100 and 1000 as they are.
    EXPECT_EQ(fromEthernet.strings, (std::vector<std::string>{"T2000,E8000,M3,V1500,D1\r\n"}));
    EXPECT_EQ(fromSerial.strings, (std::vector<std::string>{"T100,E1000,M3,V1500,D1\r\n"}));

    // Polling: no string per frame, commands still answered.
    AsciiOutputSettings polling = ethernet.GetSettings();
    // For the Ethernet output this field is the operating mode, and 1 stops the string per frame;
    // for the serial output the same field holds the baud rate.
    polling.operate_or_rate = 1;
    ethernet.SetSettings(polling);
    ethernet.CollectResult();
    EXPECT_EQ(fromEthernet.strings.size(), 1U);
    std::string reply;
    // The command is passed with its termination. The reply has the measurement but no stamps, and
    // it works without another update because SetSettings leaves the references alone.
    ethernet.CollectResultCmdString("result,3\r\n", reply);
    EXPECT_EQ(reply, "OK,M3,V1500,D1\r\n");

    // Nothing to send sends no termination either.
    AsciiOutputSettings none = serial.GetSettings();
    // No update follows, since it would put id 3 back into the list, though switched off.
    none.send_list.clear();
    serial.SetSettings(none);
    serial.CollectResult();
    EXPECT_EQ(fromSerial.strings.size(), 1U);
}

// No job is set up and no update runs, so the JSON holds only what the test itself sets and the
// defaults.
TEST_F(AsciiProtocols, JsonKeysOfBothOutputs) {
    EthernetAsciiProtocol ethernet;
    ethernet.protocol_enable = true;
    // Three different ports, so that two of them swapped in the JSON would show in the comparison.
    ethernet.control_port = 3001;
    ethernet.data_port = 3002;
    ethernet.health_port = 3003;
    AsciiOutputSettings settings = ethernet.GetSettings();
    settings.enable = true;
    settings.operate_or_rate = 1;
    settings.format = 2;
    settings.delimiter = ";";
    settings.send_list = {{5, true}, {6, false}};
    ethernet.SetSettings(settings);
    Json::Value stored;
    ASSERT_TRUE(ethernet.ConvertToJsonValue(stored));
    EXPECT_EQ(stored["operate"].asUInt(), 1U);
    EXPECT_EQ(stored["format_string"][2]["string"].asString(),
              "F%frame,T%time,E%encoder,%value[0],%decision[0]");
    EXPECT_EQ(stored["param_enable_send"][0]["id"].asUInt64(), 5U);
    // The choice lists were never built, and empty ones leave no key behind.
    EXPECT_FALSE(stored.isMember("map_groups"));

    EthernetAsciiProtocol loaded;
    ASSERT_TRUE(loaded.ConvertFromJsonValue(stored));
    Json::Value again;
    ASSERT_TRUE(loaded.ConvertToJsonValue(again));
    // Comparing the whole value also covers keys that are not checked one by one, such as the
    // ports.
    EXPECT_EQ(again, stored);

    // One format string changes only key 0; a repeated id takes its last flag.
    Json::Value partial = stored;
    partial["format_string"] = Json::Value(Json::arrayValue);
    // append returns the new element, so its "string" can be set in the same statement.
    partial["format_string"].append(Json::Value(Json::objectValue))["string"] = "x";
    partial["param_enable_send"].append(Json::Value(Json::objectValue));
    // Index 2 is the element just appended; it names id 5 a second time, now switched off.
    partial["param_enable_send"][2]["id"] = 5;
    partial["param_enable_send"][2]["enable_send"] = false;
    // A number where text belongs is read as an empty string and does not keep the earlier ";".
    partial["delimiter_string"] = 7;
    ASSERT_TRUE(loaded.ConvertFromJsonValue(partial));
    const AsciiOutputSettings read = loaded.GetSettings();
    EXPECT_EQ(read.format_strings.at(0), "x");
    EXPECT_EQ(read.format_strings.at(2), "F%frame,T%time,E%encoder,%value[0],%decision[0]");
    EXPECT_FALSE(read.send_list.at(5));
    EXPECT_EQ(read.delimiter, "");

    // The serial output stores a rate and ignores Ethernet-only keys.
    SerialPortAsciiProtocol serial;
    Json::Value serialStored;
    ASSERT_TRUE(serial.ConvertToJsonValue(serialStored));
    EXPECT_EQ(serialStored["rate"].asUInt(), 115200U);
    EXPECT_FALSE(serialStored.isMember("operate"));
    EXPECT_FALSE(serialStored.isMember("control_port"));
    EXPECT_EQ(serialStored["format_string"][2]["string"].asString(), "T%time, %value[0], %decision[0]");
    // Had the serial output read this key, its second settings field would end up as 1 and not as
    // the 9600 set below.
    serialStored["operate"] = 1;
    serialStored["data_port"] = 9;
    serialStored["rate"] = 9600;
    ASSERT_TRUE(serial.ConvertFromJsonValue(serialStored));
    EXPECT_EQ(serial.GetSettings().operate_or_rate, 9600U);
}

}  // namespace
}  // namespace Quorvane::outpro
