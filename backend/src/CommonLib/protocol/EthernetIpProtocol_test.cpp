/*
 * Checks the EtherNet/IP and PROFINET outputs side by side, since both lay out results as a 4-byte
 * value followed by a decision byte. The tests put made-up tools in a job, let UpdateProtocol
 * build the map from them, and then look at the map offsets or at the image that CollectResult
 * hands to a sink. The last test needs no job, because its map groups come from stored JSON.
 */
#include "CommonLib/protocol/EthernetIpProtocol.h"
#include "CommonLib/protocol/ProfinetProtocol.h"
#include "CommonLib/protocol/ProtocolTestSupport.h"
#include "Quorvane/parameter/StringTableManager.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::outpro {
namespace {

// Each test starts and shuts down its own string table, so none depends on what another one left
// behind.
class ByteImageMaps : public ::testing::Test {
protected:
    void SetUp() override { localization::StringTableManager::StartUp(); }
    void TearDown() override { localization::StringTableManager::ShutDown(); }
};

// Lists the offsets in map order, two per output: first the value, then its decision. A missing
// result group makes at() throw, which fails the test instead of returning an empty list.
template <class Protocol>
std::vector<std::uint32_t> ResultOffsets(const Protocol& protocol) {
    std::vector<std::uint32_t> offsets;
    for (const auto& entity : protocol.GetMapGroups().at(EMapGroupType_MeasureResult).second) {
        offsets.push_back(entity.register_index);
    }
    return offsets;
}

TEST_F(ByteImageMaps, OutputsLieFiveBytesApartFromEachProtocolsBase) {
    testing::ToolsInJob job({std::make_shared<testing::OutputsTool>("A", std::vector<std::uint64_t>{1, 2})});
    EthernetIpProtocol eip;
    eip.UpdateProtocol();
    // Output 1 has its value at 100 and its decision at 104; output 2 follows 5 bytes later at 105
    // and 109. PROFINET shows the same pattern from 0.
    EXPECT_EQ(ResultOffsets(eip), (std::vector<std::uint32_t>{100, 104, 105, 109}));
    ProfinetProtocol pnet;
    pnet.UpdateProtocol();
    EXPECT_EQ(ResultOffsets(pnet), (std::vector<std::uint32_t>{0, 4, 5, 9}));
    // State and control entries must match in both protocols. Offsets 2 and 18 are also where the
    // EtherNet/IP sink writes the first and last part of the frame key, so moving them means
    // changing both places.
    for (const MapGroups* groups : {&eip.GetMapGroups(), &pnet.GetMapGroups()}) {
        const auto& state = groups->at(EMapGroupType_State).second;
        ASSERT_EQ(state.size(), 5U);
        EXPECT_EQ(state[2].register_index, 2U);
        EXPECT_EQ(state[4].register_index, 18U);
        EXPECT_EQ(state[4].value_type, 3);
        EXPECT_EQ(groups->at(EMapGroupType_Control).second.at(0).value_type, 0);
    }
}

// The map lists only what a frame carries: 64 results fill the assembly,
// 60 the PROFINET measurement submodule.
TEST_F(ByteImageMaps, TheMapsStopAtWhatTheImagesCarry) {
    // 70 outputs exceed both limits, so each map has to cut the list. They are created with id 0,
    // and the loop gives them the distinct ids 1 to 70.
    auto tool = std::make_shared<testing::OutputsTool>("A", std::vector<std::uint64_t>(70, 0));
    for (std::uint64_t k = 0; k < 70; ++k) {
        tool->GetOutputParameters()[k]->SetId(k + 1);
    }
    testing::ToolsInJob job({tool});
    EthernetIpProtocol eip;
    eip.UpdateProtocol();
    EXPECT_EQ(eip.GetResultSlots().size(), 64U);
    // The 64th result starts at 100 + 63 x 5 = 415, and its decision at 419 is the last byte of
    // the 420-byte image.
    EXPECT_EQ(ResultOffsets(eip).back(), 419U);
    ProfinetProtocol pnet;
    pnet.UpdateProtocol();
    EXPECT_EQ(pnet.GetResultSlots().size(), 60U);
    // The 60th result starts at 59 x 5 = 295 and ends with its decision at 299.
    EXPECT_EQ(ResultOffsets(pnet).back(), 299U);
}

// One output's input and the five bytes expected from each protocol; byte_order is applied to the
// EtherNet/IP side only.
struct EncodingCase {
    double value;
    std::uint8_t validity;
    bool decision;
    std::uint32_t byte_order;
    std::vector<std::uint8_t> eip_bytes;   // 100-104
    std::vector<std::uint8_t> pnet_bytes;  // 0-4, always big endian
};

TEST_F(ByteImageMaps, ValuesAndDecisionsAreEncodedInTheChosenByteOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values are sent as signed 32-bit thousandths: 1.2345 gives 1234, or 0x04D2, and -0.001 gives
    // -1, all bits set. 1e12 does not fit and is held at 0x7FFFFFFF, while NaN is sent as 0. The
    // last byte is 1 or 0 for the decision at validity 0, but validity 1 and NaN turn it into 2
    // and validity 2 into 3, even though the decision is true in those rows.
    const EncodingCase cases[] = {
        {1.2345, 0, true, 0, {0xD2, 0x04, 0x00, 0x00, 1}, {0x00, 0x00, 0x04, 0xD2, 1}},
        {1.2345, 0, false, 1, {0x00, 0x00, 0x04, 0xD2, 0}, {0x00, 0x00, 0x04, 0xD2, 0}},
        {-0.001, 1, true, 0, {0xFF, 0xFF, 0xFF, 0xFF, 2}, {0xFF, 0xFF, 0xFF, 0xFF, 2}},
        {1e12, 2, true, 0, {0xFF, 0xFF, 0xFF, 0x7F, 3}, {0x7F, 0xFF, 0xFF, 0xFF, 3}},
        {nan, 0, true, 0, {0, 0, 0, 0, 2}, {0, 0, 0, 0, 2}},
    };
    for (const EncodingCase& c : cases) {
        auto tool = std::make_shared<testing::OutputsTool>("A", std::vector<std::uint64_t>{1});
        tool->Set(0, c.value, c.decision, c.validity);
        testing::ToolsInJob job({tool});
        EthernetIpProtocol eip;
        eip.byte_order = c.byte_order;
        eip.resolution_source = [] { return 2.5; };
        eip.UpdateProtocol();
        std::shared_ptr<EthernetIpProtocol::ResultTuple> eipResult;
        // make_shared zero-fills the array, so bytes that no slot writes read as 0; the check of
        // image[0] below relies on that.
        eip.image_source = [] { return std::make_shared<EthernetIpProtocol::Image>(); };
        eip.image_sink = [&](std::shared_ptr<EthernetIpProtocol::ResultTuple> r) {
            eipResult = std::move(r);
        };
        eip.CollectResult();
        ASSERT_TRUE(eipResult);
        EXPECT_EQ(std::get<0>(*eipResult), c.byte_order != 0);
        EXPECT_EQ(std::get<1>(*eipResult), 2.5);
        const auto& image = std::get<2>(*eipResult);
        EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + 100, image.begin() + 105), c.eip_bytes)
            << c.value;
        EXPECT_EQ(image[0], 0);  // state bytes stay for the worker

        ProfinetProtocol pnet;
        pnet.UpdateProtocol();
        std::shared_ptr<ProfinetProtocol::Image> made;
        std::shared_ptr<ProfinetProtocol::Image> sunk;
        // Keeps a second pointer to the image it returns, so the test can tell whether the sink
        // got that same object.
        pnet.image_source = [&] { return made = std::make_shared<ProfinetProtocol::Image>(); };
        pnet.image_sink = [&](std::shared_ptr<ProfinetProtocol::Image> i) { sunk = std::move(i); };
        pnet.CollectResult();
        ASSERT_TRUE(sunk);
        EXPECT_EQ(sunk, made);  // the image itself, no copy
        EXPECT_EQ(std::vector<std::uint8_t>(sunk->begin(), sunk->begin() + 5), c.pnet_bytes) << c.value;
    }
}

// Covers a source without a sink first, then a sink whose source returns null. The shared counter
// stays at 0 only if the source is not asked in the first case and the sink is not called in the
// second.
TEST_F(ByteImageMaps, NothingIsCollectedWithoutBothCallbacks) {
    testing::ToolsInJob job({std::make_shared<testing::OutputsTool>("A", std::vector<std::uint64_t>{1})});
    EthernetIpProtocol eip;
    eip.UpdateProtocol();
    int calls = 0;
    eip.image_source = [&] {
        ++calls;
        return std::make_shared<EthernetIpProtocol::Image>();
    };
    eip.CollectResult();
    EXPECT_EQ(calls, 0);
    eip.image_sink = [&](std::shared_ptr<EthernetIpProtocol::ResultTuple>) { ++calls; };
    eip.image_source = [] { return std::shared_ptr<EthernetIpProtocol::Image>(); };
    eip.CollectResult();  // no image: nothing sunk
    EXPECT_EQ(calls, 0);
}

// Comparing text avoids a mismatch in number types: a parsed 1 is a signed JSON integer, while one
// written from a std::uint32_t is unsigned, yet both print as 1. Object members are kept sorted by
// key, so their order in the source does not matter.
std::string Text(const Json::Value& value) {
    return Json::FastWriter().write(value);
}

// Settings stored before these outputs had their own classes read back as
// they were written.
TEST_F(ByteImageMaps, StoredSettingsReadBackUnchanged) {
    Json::Value stored;
    Json::Reader().parse(R"({"protocol_type":0,"protocol_sub_type":7,"protocol_enable":true,
        "protocol_name":"line-4","enable":true,"byte_order":1,
        "map_groups":[{"group_type":0,"show_name":"Control","group_values":[
          {"show_name":"Command","value_type_show":"8-bit","value_type":0,"register_index":0}]}]})",
                         stored);
    EthernetIpProtocol eip;
    ASSERT_TRUE(eip.ConvertFromJsonValue(stored));
    EXPECT_TRUE(eip.enable);
    EXPECT_EQ(eip.byte_order, 1U);
    EXPECT_EQ(eip.protocol_name, "line-4");
    Json::Value written;
    // UpdateProtocol is not called before writing, so the map groups in the output can only be the
    // ones read from the stored text.
    ASSERT_TRUE(eip.ConvertToJsonValue(written));
    EXPECT_EQ(Text(written), Text(stored));

    // The same settings serve for PROFINET once the sub-type is changed and the two EtherNet/IP
    // members are removed; if that class wrote either member, the texts would differ.
    stored["protocol_sub_type"] = 6;
    stored.removeMember("enable");
    stored.removeMember("byte_order");
    ProfinetProtocol pnet;
    ASSERT_TRUE(pnet.ConvertFromJsonValue(stored));
    Json::Value pnetWritten;
    ASSERT_TRUE(pnet.ConvertToJsonValue(pnetWritten));
    EXPECT_EQ(Text(pnetWritten), Text(stored));
}

}  // namespace
}  // namespace Quorvane::outpro
