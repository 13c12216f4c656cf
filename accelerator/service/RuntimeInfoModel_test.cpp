#include "accelerator/service/RuntimeInfoModel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Accelerator {
namespace {

// A run-time message built from its members, so each case changes one.
std::string RuntimeText(std::map<std::string, std::string> overrides, const std::string& dropped = "") {
    std::map<std::string, std::string> members = {
        {"MemroyTotal", "16384"},
        {"MemroyAvailable", "8192.5"},
        {"MemroyUtilisation", "0.5"},
        {"Visible", R"([{"SN":"S1","Series":"V7","Version":"2.6","IPAddr":"192.168.1.20"}])"},
        {"Accelerated", R"([{"SN":"S1","Series":"V7","Version":"2.6","IPAddr":"192.168.1.20",)"
                        R"("ANetworkInterfaceName":"eth0","ANetworkInterfaceIP":"192.168.1.10"}])"},
        {"Exception", "[]"},
        {"CpuUtilisation", "[0.25, 0.5]"},
        {"CpuSpeed", "[3600, 2400]"},
        {"NetResource",
         R"([{"ANetworkInterfaceName":"eth0","ANetworkInterfaceIP":"192.168.1.10","CurrentBandWidth":1e9,)"
         R"("BytesReceivedPerSec":100,"BytesSentPerSec":200,"BytesTotalPerSec":300,"PacketOutboundDiscarded":1,)"
         R"("PacketOutboundErrors":2,"PacketReceivedDiscarded":3,"PacketReceivedErrors":4}])"},
    };
    for (auto& [key, value] : overrides) {
        members[key] = value;
    }
    std::string text = "{";
    for (const auto& [key, value] : members) {
        if (key == dropped) {
            continue;
        }
        if (text.size() > 1) {
            text += ",";
        }
        text += "\"" + key + "\":" + value;
    }
    return text + "}";
}

TEST(RuntimeInfoModelTest, ReadsEveryMember) {
    RuntimeInfoModel model;
    ASSERT_TRUE(model.Json2Model(RuntimeText({})));
    EXPECT_EQ(model.memory_total, 16384);
    EXPECT_EQ(model.memory_available, 8192.5);
    EXPECT_EQ(model.memory_utilisation, 0.5);
    ASSERT_EQ(model.visible.size(), 1u);
    EXPECT_EQ(model.visible[0].sn, "S1");
    EXPECT_EQ(model.visible[0].series, "V7");
    EXPECT_EQ(model.visible[0].version, "2.6");
    EXPECT_EQ(model.visible[0].ip_addr, "192.168.1.20");
    ASSERT_EQ(model.accelerated.count("S1"), 1u);
    EXPECT_EQ(model.accelerated.at("S1")->a_inf.name, "eth0");
    EXPECT_EQ(model.accelerated.at("S1")->a_inf.ip, "192.168.1.10");
    EXPECT_EQ(model.accelerated.at("S1")->s_info.ip_addr, "192.168.1.20");
    EXPECT_TRUE(model.exception.empty());
    EXPECT_EQ(model.cpu_utilisation, (std::vector<double>{0.25, 0.5}));
    EXPECT_EQ(model.cpu_speed, (std::vector<std::int64_t>{3600, 2400}));
    ASSERT_EQ(model.net_resource.size(), 1u);
    const ANetResource& net = model.net_resource[0];
    EXPECT_EQ(net.a_inf.name, "eth0");
    EXPECT_EQ(net.current_band_width, 1e9);
    EXPECT_EQ(net.bytes_received_per_sec, 100);
    EXPECT_EQ(net.bytes_sent_per_sec, 200);
    EXPECT_EQ(net.bytes_total_per_sec, 300);
    EXPECT_EQ(net.packet_outbound_discarded, 1u);
    EXPECT_EQ(net.packet_outbound_errors, 2u);
    EXPECT_EQ(net.packet_received_discarded, 3u);
    EXPECT_EQ(net.packet_received_errors, 4u);

    // Copies share the detailed records.
    const RuntimeInfoModel copy = model;
    EXPECT_EQ(copy.accelerated.at("S1").get(), model.accelerated.at("S1").get());
}

TEST(RuntimeInfoModelTest, AMissingKeyKeepsWhatWasReadBeforeIt) {
    RuntimeInfoModel model;
    EXPECT_FALSE(model.Json2Model(RuntimeText({}, "CpuSpeed")));
    EXPECT_EQ(model.memory_total, 16384);
    EXPECT_EQ(model.visible.size(), 1u);
    EXPECT_EQ(model.cpu_utilisation.size(), 2u);
    EXPECT_TRUE(model.cpu_speed.empty());
    EXPECT_TRUE(model.net_resource.empty());
}

TEST(RuntimeInfoModelTest, ARepeatedSerialNumberKeepsTheLaterElement) {
    RuntimeInfoModel model;
    ASSERT_TRUE(model.Json2Model(RuntimeText(
        {{"Exception",
          R"([{"SN":"S2","Series":"a","Version":"1","IPAddr":"1.1.1.1","ANetworkInterfaceName":"first",)"
          R"("ANetworkInterfaceIP":"x"},{"SN":"S2","Series":"b","Version":"2","IPAddr":"2.2.2.2",)"
          R"("ANetworkInterfaceName":"second","ANetworkInterfaceIP":"y"}])"}})));
    ASSERT_EQ(model.exception.size(), 1u);
    EXPECT_EQ(model.exception.at("S2")->a_inf.name, "second");
    EXPECT_EQ(model.exception.at("S2")->s_info.series, "b");
}

TEST(RuntimeInfoModelTest, ReadingTwiceAppendsListsAndKeepsMaps) {
    RuntimeInfoModel model;
    ASSERT_TRUE(model.Json2Model(RuntimeText({})));
    ASSERT_TRUE(model.Json2Model(RuntimeText({})));
    EXPECT_EQ(model.visible.size(), 2u);
    EXPECT_EQ(model.cpu_speed.size(), 4u);
    EXPECT_EQ(model.accelerated.size(), 1u);
}

struct RuntimeCase {
    const char* name;
    std::map<std::string, std::string> overrides;
    std::string dropped;
    bool accepted;
};

class RuntimeCases : public ::testing::TestWithParam<RuntimeCase> {};

TEST_P(RuntimeCases, AcceptsOrRefuses) {
    RuntimeInfoModel model;
    EXPECT_EQ(model.Json2Model(RuntimeText(GetParam().overrides, GetParam().dropped)), GetParam().accepted);
}

const char* const kOneVisible = R"({"SN":%s,"Series":"V","Version":"1","IPAddr":"1.2.3.4"})";

std::string VisibleWithSn(const std::string& sn) {
    char text[160];
    std::snprintf(text, sizeof(text), kOneVisible, sn.c_str());
    return std::string("[") + text + "]";
}

INSTANTIATE_TEST_SUITE_P(
    Members, RuntimeCases,
    ::testing::Values(
        RuntimeCase{"EmptyCpuSpeed", {{"CpuSpeed", "[]"}}, "", true},
        RuntimeCase{"FractionCpuSpeed", {{"CpuSpeed", "[1.5]"}}, "", false},
        RuntimeCase{"TextCpuSpeed", {{"CpuSpeed", R"(["15"])"}}, "", false},
        RuntimeCase{"CpuSpeedBeyondSigned", {{"CpuSpeed", "[9223372036854775808]"}}, "", false},
        RuntimeCase{"CpuSpeedLargestSigned", {{"CpuSpeed", "[9223372036854775807]"}}, "", true},
        RuntimeCase{"CpuSpeedBoolean", {{"CpuSpeed", "[true]"}}, "", false},
        RuntimeCase{"CpuUtilisationAsText", {{"CpuUtilisation", R"(["0.25"])"}}, "", true},
        RuntimeCase{"CpuUtilisationNotNumber", {{"CpuUtilisation", R"(["high"])"}}, "", false},
        RuntimeCase{"MemoryNotMemroy", {{"MemoryTotal", "1"}}, "MemroyTotal", false},
        RuntimeCase{"MemoryAsText", {{"MemroyTotal", R"("2048")"}}, "", true},
        RuntimeCase{"SnAsNumber", {{"Visible", VisibleWithSn("42")}}, "", true},
        RuntimeCase{"SnAsObject", {{"Visible", VisibleWithSn("{}")}}, "", false},
        RuntimeCase{
            "NegativeCounter",
            {{"NetResource",
              R"([{"ANetworkInterfaceName":"e","ANetworkInterfaceIP":"i","CurrentBandWidth":1,)"
              R"("BytesReceivedPerSec":1,"BytesSentPerSec":1,"BytesTotalPerSec":1,"PacketOutboundDiscarded":0,)"
              R"("PacketOutboundErrors":0,"PacketReceivedDiscarded":0,"PacketReceivedErrors":-1}])"}},
            "",
            false},
        RuntimeCase{"VisibleNull", {{"Visible", "null"}}, "", false},
        RuntimeCase{"VisibleObject", {{"Visible", "{}"}}, "", false},
        RuntimeCase{"VisibleNullElement", {{"Visible", "[null]"}}, "", false},
        RuntimeCase{"AcceleratedNotArray", {{"Accelerated", R"("S1")"}}, "", false},
        RuntimeCase{"AllListsEmpty",
                    {{"Visible", "[]"},
                     {"Accelerated", "[]"},
                     {"CpuUtilisation", "[]"},
                     {"CpuSpeed", "[]"},
                     {"NetResource", "[]"}},
                    "",
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RuntimeInfoModelTest, ZeroCounterAndNumberTextsAreTaken) {
    RuntimeInfoModel model;
    ASSERT_TRUE(model.Json2Model(RuntimeText({{"Visible", VisibleWithSn("42")}})));
    EXPECT_EQ(model.visible.at(0).sn, "42");
    EXPECT_EQ(model.net_resource.at(0).packet_outbound_discarded, 1u);
}

TEST(RuntimeInfoModelTest, ARefusalPrintsTheMessageWithoutTheExceptionsName) {
    RuntimeInfoModel model;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(model.Json2Model("[]"));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("RuntimeInfoModel::Json2Model ", 0), 0u) << printed;
    EXPECT_GT(printed.size(), std::string("RuntimeInfoModel::Json2Model ").size()) << "the message follows";
    EXPECT_EQ(printed.find("JSON Exception"), std::string::npos) << printed;
    EXPECT_NE(printed.back(), '\n') << "no line break";
}

TEST(RuntimeInfoModelTest, RefusesDocumentsThatAreNoObject) {
    for (const std::string text : {"[]", "[{}]", "not json", "", "{", "null", "42"}) {
        RuntimeInfoModel model;
        EXPECT_FALSE(model.Json2Model(text)) << text;
    }
}

}  // namespace
}  // namespace Accelerator
