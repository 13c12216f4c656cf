/*
 * Checks the register map, the value encoding, the JSON round trip and the frame key scaling of
 * the Modbus output without starting a server. The map tests build a job with ToolsInJob and call
 * UpdateProtocol to create the slots; those that look at values then let CollectResult deliver an
 * image to a Collected. Values may be set after UpdateProtocol because the slots share the tools'
 * parameters, whereas switching an output on or off counts only at the next UpdateProtocol. Image
 * index 0 is register 100, so register 300 is found at index 200.
 */
#include "CommonLib/protocol/ModbusProtocol.h"

#include "CommonLib/protocol/ModbusControlVisitor.h"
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

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::outpro {
namespace {

// A tool with the given number of numeric outputs, named "out<k>".
class OutputsTool : public tools::CommonProfileTool {
public:
    OutputsTool(const std::string& name, std::uint32_t outputs)
        : CommonProfileTool("FF2B4261-4CD2-453F-A197-DD67AD1935AF", utility::UUID::GenerateUUID(), 1) {
        SetName(name);
        for (std::uint32_t k = 0; k < outputs; ++k) {
            GetOutputParameters()[k] =
                tools::ParameterUtility::MakeOutputParameter("out" + std::to_string(k));
            // Only active outputs are mapped, so each starts active and a test switches off the
            // one it wants left out.
            Value(k)->SetActive(true);
        }
    }
    std::int32_t Vek(const ProfileGroup&, const ProfileGroup&) override { return 0; }

    // at() throws for an index the tool lacks, so k must be below the number of outputs given to
    // the constructor.
    std::shared_ptr<parameter::DoubleValueParameter> Value(std::uint32_t k) const {
        return std::dynamic_pointer_cast<parameter::DoubleValueParameter>(
            tools::ParameterUtility::GetOutputValueParameter(GetOutputParameters().at(k)));
    }
    // Writes straight into the parameter's stored value and sets validity and decision separately,
    // so a test can combine them freely, such as infinity with validity 0.
    void Set(std::uint32_t k, double value, std::uint8_t validity, bool decision) {
        auto parameter = Value(k);
        std::get<1>(std::get<2>(parameter->Value())) = value;
        parameter->SetValid(validity);
        parameter->SetQualified(decision);
    }
};

// The running job's tools as the job manager would give them.
using ToolsInJob = testing::ToolsInJob;

// Plays the worker's part: supplies a zeroed image for each frame and keeps what is handed over.
// The sink captures this, so the object must stay alive and in place for as long as the protocol
// may collect.
struct Collected {
    std::vector<std::shared_ptr<ModbusProtocol::ResultTuple>> results;
    void Install(ModbusProtocol& modbus) {
        modbus.image_source = [] {
            auto image = std::make_shared<ModbusProtocol::Image>();
            image->fill(0);
            return image;
        };
        modbus.image_sink = [this](std::shared_ptr<ModbusProtocol::ResultTuple> result) {
            results.push_back(std::move(result));
        };
        modbus.resolution_source = [] { return 0.5; };
    }
    const ModbusProtocol::Image& Last() const { return std::get<2>(*results.back()); }
};

// Display names come from the string tables.
class ModbusMap : public ::testing::Test {
protected:
    void SetUp() override { localization::StringTableManager::StartUp(); }
    void TearDown() override { localization::StringTableManager::ShutDown(); }
};

// Three outputs stay active, A/out0, A/out1 and B/out1, so the values land at 300, 303 and 306 and
// the decisions two registers after each. The inactive output leaves no gap in the addresses.
TEST_F(ModbusMap, OutputsAreMappedThreeRegistersApartFromThreeHundred) {
    auto first = std::make_shared<OutputsTool>("A", 2);
    auto second = std::make_shared<OutputsTool>("B", 2);
    second->Value(0)->SetActive(false);  // not mapped
    ToolsInJob job({first, second});
    ModbusProtocol modbus;
    modbus.UpdateProtocol();
    modbus.UpdateProtocol();  // twice: the same groups
    const auto& groups = modbus.GetMapGroups();
    ASSERT_EQ(groups.size(), 3u);
    const auto& control = groups.at(EMapGroupType_Control).second;
    ASSERT_EQ(control.size(), 2u);
    EXPECT_EQ(control[1].value_type, 4);
    const auto& state = groups.at(EMapGroupType_State).second;
    const std::vector<std::uint32_t> stateAddresses = {100, 101, 102, 103, 107, 111};
    ASSERT_EQ(state.size(), stateAddresses.size());
    for (std::size_t i = 0; i < state.size(); ++i) {
        EXPECT_EQ(state[i].register_index, stateAddresses[i]);
    }
    const auto& results = groups.at(EMapGroupType_MeasureResult).second;
    // Each output has two entries, value then decision. That is why even indexes have type 2 and
    // odd ones type 1, and why index 4 belongs to the third output.
    ASSERT_EQ(results.size(), 6u);
    const std::vector<std::uint32_t> addresses = {300, 302, 303, 305, 306, 308};
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].register_index, addresses[i]) << i;
        EXPECT_EQ(results[i].value_type, i % 2 == 0 ? 2 : 1) << i;
    }
    EXPECT_NE(results[0].show_name.find("A/out0"), std::string::npos) << results[0].show_name;
    EXPECT_NE(results[4].show_name.find("B/out1"), std::string::npos) << results[4].show_name;
    EXPECT_EQ(modbus.GetResultSlots().size(), 3u);
}

TEST_F(ModbusMap, ValuesAndDecisionsAreEncodedInBothWordOrders) {
    struct Case {
        double value;
        std::uint8_t validity;
        bool decision;
        std::uint16_t big[3];     // registers 300, 301, 302 with the high word first
        std::uint16_t little[3];  // with the low word first
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Values are scaled by 1000 and truncated: 1234.5 gives 1234, and -1.5 gives -1, which is
    // 0xFFFFFFFF. 3e6 scales to 3e9, above 2147483647, and is clamped to 0x7FFFFFFF. The code 3 in
    // that case comes from validity 2 and not from the clamping: -3e6 and the infinities are
    // clamped as well, yet with validity 0 they keep their decision of 1. NaN gives 2 even with
    // validity 0.
    const Case cases[] = {
        {1.2345, 0, true, {0, 1234, 1}, {1234, 0, 1}},
        {-0.0015, 0, false, {0xFFFF, 0xFFFF, 0}, {0xFFFF, 0xFFFF, 0}},
        {3e6, 2, true, {0x7FFF, 0xFFFF, 3}, {0xFFFF, 0x7FFF, 3}},
        {-3e6, 0, true, {0x8000, 0, 1}, {0, 0x8000, 1}},
        {inf, 0, true, {0x7FFF, 0xFFFF, 1}, {0xFFFF, 0x7FFF, 1}},
        {-inf, 0, true, {0x8000, 0, 1}, {0, 0x8000, 1}},
        {std::nan(""), 0, true, {0, 0, 2}, {0, 0, 2}},
        {5.0, 1, true, {0, 5000, 2}, {5000, 0, 2}},
        {70.0, 0, false, {1, 4464, 0}, {4464, 1, 0}},
    };
    auto tool = std::make_shared<OutputsTool>("T", 1);
    ToolsInJob job({tool});
    for (const Case& c : cases) {
        for (const bool littleEndian : {false, true}) {
            ModbusProtocol modbus;
            modbus.little_endian = littleEndian;
            modbus.UpdateProtocol();
            Collected collected;
            collected.Install(modbus);
            tool->Set(0, c.value, c.validity, c.decision);
            modbus.CollectResult();
            ASSERT_EQ(collected.results.size(), 1u);
            const auto& image = collected.Last();
            const std::uint16_t* expected = littleEndian ? c.little : c.big;
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(image[200 + i], expected[i])
                    << c.value << " little endian " << littleEndian << " i " << i;
            }
            // A second output would start at index 203, so with a single one mapped this word must
            // stay 0.
            EXPECT_EQ(image[203], 0);
            EXPECT_EQ(std::get<0>(*collected.results.back()), littleEndian);
            EXPECT_DOUBLE_EQ(std::get<1>(*collected.results.back()), 0.5);
        }
    }
}

// The source is first taken away and then made to return null; both times the installed sink must
// not be called. With the source back, the job without outputs still delivers one image, all
// zeros.
TEST_F(ModbusMap, NothingIsHandedOverWithoutBothCallbacksAndAJobWithoutOutputsGivesZeros) {
    ToolsInJob job({});
    ModbusProtocol modbus;
    modbus.UpdateProtocol();
    EXPECT_TRUE(modbus.GetResultSlots().empty());
    EXPECT_TRUE(modbus.GetMapGroups().at(EMapGroupType_MeasureResult).second.empty());
    Collected collected;
    collected.Install(modbus);
    auto source = modbus.image_source;
    modbus.image_source = nullptr;
    modbus.CollectResult();
    EXPECT_TRUE(collected.results.empty());
    modbus.image_source = [] { return std::shared_ptr<ModbusProtocol::Image>(); };
    modbus.CollectResult();
    EXPECT_TRUE(collected.results.empty()) << "a source without an image skips the frame";
    modbus.image_source = source;
    modbus.CollectResult();
    ASSERT_EQ(collected.results.size(), 1u);
    for (auto word : collected.Last()) {
        EXPECT_EQ(word, 0);
    }
}

TEST_F(ModbusMap, OnlyTheFirst250OutputsAreMappedAndNoneLiesPastTheImage) {
    auto tool = std::make_shared<OutputsTool>("Many", 260);
    ToolsInJob job({tool});
    ModbusProtocol modbus;
    modbus.UpdateProtocol();
    ASSERT_EQ(modbus.GetResultSlots().size(), 250u);
    const auto& results = modbus.GetMapGroups().at(EMapGroupType_MeasureResult).second;
    ASSERT_EQ(results.size(), 500u);
    // The last mapped output has index 249, so its value is at register 1047 and its decision at
    // 1049.
    EXPECT_EQ(results.back().register_index, 300u + 3 * 249 + 2);
    for (std::uint32_t k = 0; k < 260; ++k) {
        // Each output's value is its own index, so a word in the image tells which output wrote
        // it.
        tool->Set(k, k, 0, true);
    }
    Collected collected;
    collected.Install(modbus);
    modbus.CollectResult();
    // 249.0 scales to 249000, which is 3 * 65536 + 52392; with the high word first, the second
    // register holds 52392. The next output would leave 250000 & 0xFFFF = 53392 in its place, so
    // the 0 checked below shows that it was skipped.
    EXPECT_EQ(collected.Last()[200 + 3 * 249 + 1], 249000 & 0xFFFF);
    EXPECT_EQ(collected.Last()[200 + 3 * 250 + 1], 0) << "the 251st output is not written";
    ModbusProtocol::Image image{};
    // A slot takes three words. From 1498 it would reach index 1500, one past the end, while from
    // 1497 it just fits.
    EXPECT_FALSE(ModbusProtocol::WriteSlot(image, 1498, 1.0, 0, true, false));
    EXPECT_TRUE(ModbusProtocol::WriteSlot(image, 1497, 1.0, 0, true, false));
}

TEST_F(ModbusMap, ARemovedToolLeavesNoDanglingSlot) {
    auto tool = std::make_shared<OutputsTool>("Gone", 1);
    // Held by pointer so that the job can end, and let go of the tool, before the frame is
    // collected.
    auto job = std::make_unique<ToolsInJob>(std::vector<std::shared_ptr<tools::Tool>>{tool});
    ModbusProtocol modbus;
    modbus.UpdateProtocol();
    tool->Set(0, 2.0, 0, true);
    job.reset();
    tool.reset();
    Collected collected;
    collected.Install(modbus);
    modbus.CollectResult();  // the slot still owns the value parameter
    EXPECT_EQ(collected.Last()[201], 2000);
}

TEST_F(ModbusMap, SettingsAndTheStoredMapSurviveAWriteAndRead) {
    auto tool = std::make_shared<OutputsTool>("T", 1);
    ToolsInJob job({tool});
    ModbusProtocol written;
    // Every setting here differs from its default, so one that is written but not read back would
    // make the second write below differ from the first.
    written.protocol_enable = true;
    written.enable = true;
    written.little_endian = true;
    written.server_port = 1502;
    written.enable_cache = true;
    Json::Value before(Json::objectValue);
    ASSERT_TRUE(written.ConvertToJsonValue(before));
    EXPECT_FALSE(before.isMember("map_groups")) << "no groups before the first rebuild";
    written.UpdateProtocol();
    Json::Value value(Json::objectValue);
    ASSERT_TRUE(written.ConvertToJsonValue(value));
    ModbusProtocol read;
    ASSERT_TRUE(read.ConvertFromJsonValue(value));
    Json::Value again(Json::objectValue);
    ASSERT_TRUE(read.ConvertToJsonValue(again));
    EXPECT_EQ(again, value);
    EXPECT_TRUE(read.GetResultSlots().empty()) << "the slots come from the job, not the file";
    // A loaded control group is never replaced by a rebuild.
    value["map_groups"][0]["show_name"] = "Stored";
    read.ConvertFromJsonValue(value);
    read.UpdateProtocol();
    EXPECT_EQ(read.GetMapGroups().at(EMapGroupType_Control).first, "Stored");
    ModbusProtocol empty;
    // server_port starts at 10051, so the 0 shows that reading overwrites the default instead of
    // keeping it.
    ASSERT_TRUE(empty.ConvertFromJsonValue(Json::Value(Json::objectValue)));
    EXPECT_EQ(empty.server_port, 0u) << "a missing key reads as 0";
}

TEST(ModbusHandOver, TheEntryKeyIsScaledAndOrderedAsThePlcReadsIt) {
    struct Case {
        FrameKey raw;
        double resolution;
        bool little_endian;
        FrameKey expected;
    };
    // The time 3 * 20 gives 60. The positions are -3 * 4 / 2 = -6 and 3 * 4 / 8 = 1.5, truncated
    // to 1; a resolution of 0 or NaN gives 0, and 1e-9 pushes the result past 64 bits, where it
    // stops at the maximum. Without little endian the words of each value change places, so a
    // frame of 1 moves to the top word.
    const Case cases[] = {
        {{1, 0, 0}, 1.0, true, {1, 0, 0}},
        {{1, 0, 0}, 1.0, false, {0x0001000000000000ULL, 0, 0}},
        {{0, 3, -3}, 2.0, true, {0, 60, -6}},
        {{0, 0, 3}, 8.0, true, {0, 0, 1}},
        {{0, 0, 5}, 0.0, true, {0, 0, 0}},
        {{0, 0, 5}, std::nan(""), true, {0, 0, 0}},
        {{0, 0, std::numeric_limits<std::int64_t>::max() / 4},
         1e-9,
         true,
         {0, 0, std::numeric_limits<std::int64_t>::max()}},
        {{0x1111222233334444ULL, 0, 0}, 1.0, false, {0x4444333322221111ULL, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModbusControlVisitor::EntryKey(c.raw, c.resolution, c.little_endian), c.expected)
            << std::get<2>(c.raw) << " / " << c.resolution;
    }
}

}  // namespace
}  // namespace Quorvane::outpro
