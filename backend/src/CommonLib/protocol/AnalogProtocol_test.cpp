/*
 * Checks the scaling to DA codes, what CollectResult gives to its hook, the JSON round trip and
 * the rebuilding of the selection. The scaling tests call ValueCode directly and need no job; the
 * others run in a fixture and put tools with numbered outputs into a job. AnalogHanded takes the
 * place of the real hooks: it records the pairs and supplies a fixed frame key. Unless a case sets
 * its own ranges, expected codes follow from the default settings, 243.75 codes per milliamp above
 * code 100.
 */
#include "CommonLib/protocol/AnalogProtocol.h"

#include "CommonLib/protocol/ProtocolTestSupport.h"
#include "Quorvane/parameter/StringTableManager.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace Quorvane::outpro {
namespace {

// The pairs handed to the analog worker, with the frame key it would give.
struct AnalogHanded {
    std::vector<AnalogProtocol::CodeAndPosition> codes;
    // The tests expect 1000 for scheduled type 0 and -250 for type 1, so a pair shows which
    // position was taken.
    FrameKey key{7, 1000, -250};
    // Both hooks capture this object, so it must stay alive and in place for as long as the
    // protocol collects results.
    void Install(AnalogProtocol& protocol) {
        protocol.output_hook = [this](std::shared_ptr<AnalogProtocol::CodeAndPosition> code) {
            codes.push_back(*code);
        };
        protocol.frame_key_hook = [this] { return std::make_shared<FrameKey>(key); };
    }
};

// The string tables run for the whole test body, so protocols and tools created in it are gone
// again before the shutdown.
class AnalogOutput : public ::testing::Test {
protected:
    void SetUp() override { localization::StringTableManager::StartUp(); }
    void TearDown() override { localization::StringTableManager::ShutDown(); }
};

TEST(AnalogCodes, ValuesScaleFromTheDataRangeToTheDaCodesAndAreClamped) {
    struct Case {
        const char* what;
        double value;
        std::optional<std::uint32_t> code;
    };
    // Values beyond an end get that end's code: 250 is clamped to 100, which is 16 mA above the
    // bottom, and 100 + 16 x 243.75 = 4000. Infinity is clamped likewise, while NaN has no place
    // in the range and gives no code.
    const Case cases[] = {
        {"bottom of the data range", -100.0, 100},
        {"middle", 0.0, 2050},
        {"top", 100.0, 4000},
        {"above the range", 250.0, 4000},
        {"below the range", -1e9, 100},
        {"infinite", std::numeric_limits<double>::infinity(), 4000},
        {"not a number", std::nan(""), std::nullopt},
    };
    const AnalogProtocol protocol;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares optionals, so an expected nullopt is not met by code 0.
        EXPECT_EQ(protocol.ValueCode(c.value), c.code);
    }
}

// Zero lies at 0 + 100 in a reversed data range 100..-100: slope 16 / -200,
// 4 mA + 8 mA, 100 + 8 x 243.75 = 2050.
TEST(AnalogCodes, RangesAndTheCodeOfZero) {
    struct Case {
        const char* what;
        std::int32_t data_min;
        std::int32_t data_max;
        std::int16_t ad_min;
        std::int16_t ad_max;
        float current_min;
        std::optional<std::uint32_t> code_of_zero;
    };
    // With ad_min -8000 a milliamp is 12000 / 16 = 750 codes, and zero gives -8000 + 8 x 750 =
    // -2000, clamped to 0. With the codes reversed it is 4000 - 8 x 243.75 = 2050, the same as in
    // the normal order because zero is the middle of the range.
    const Case cases[] = {
        {"equal data-scale ends", 5, 5, 100, 4000, 4.0F, std::nullopt},
        {"minimum above its maximum", 100, -100, 100, 4000, 4.0F, 2050},
        {"codes below zero are clamped to 0", -100, 100, -8000, 4000, 4.0F, 0},
        {"code range reversed", -100, 100, 4000, 100, 4.0F, 2050},
        {"current range starting below the span", -100, 100, 100, 4000, -1e30F, 0},
        // The bottom of the data range at 3.6 mA: 100 + 243.75 x (3.6 - 4), below the 4 mA code.
        {"current range from 3.6 mA", 0, 200, 100, 4000, 3.6F, 2},
        {"current not a number", -100, 100, 100, 4000, std::nanf(""), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new protocol for each case, so current_range_max, which no case sets, stays at 20 mA.
        AnalogProtocol protocol;
        protocol.settings.data_scale_min = c.data_min;
        protocol.settings.data_scale_max = c.data_max;
        protocol.settings.ad_min = c.ad_min;
        protocol.settings.ad_max = c.ad_max;
        protocol.settings.current_range_min = c.current_min;
        EXPECT_EQ(protocol.ValueCode(0.0), c.code_of_zero);
    }
}

TEST_F(AnalogOutput, EachFrameHandsOnTheCodeOfTheLastSelectedLiveOutput) {
    auto tool = std::make_shared<testing::OutputsTool>("T", std::vector<std::uint64_t>{4, 9, 12});
    testing::ToolsInJob job({tool});
    AnalogProtocol protocol;
    protocol.UpdateProtocol();
    EXPECT_EQ(protocol.send_selection, (std::map<std::uint64_t, bool>{{4, false}, {9, false}, {12, false}}));
    // The default is true and would stop CollectResult early; cleared so that the empty result
    // below comes from the selection alone.
    protocol.settings.is_none = false;
    AnalogHanded handed;
    handed.Install(protocol);
    // The three values scale to 100, 2050 and 4000, so the code handed on tells which output
    // decided.
    tool->Set(0, -100.0, true);
    tool->Set(1, 0.0, false);
    tool->Set(2, 100.0, true);

    protocol.CollectResult();
    EXPECT_TRUE(handed.codes.empty()) << "nothing selected";
    // Id 12 is live but not selected, and 77 is selected but belongs to no output. That leaves 4
    // and 9, and 9 gives 2050.
    protocol.send_selection = {{4, true}, {9, true}, {12, false}, {77, true}};
    protocol.CollectResult();
    // The decision plays no part; the larger id decides; a stale id is skipped.
    ASSERT_EQ(handed.codes.size(), 1u);
    EXPECT_EQ(handed.codes.back(), (AnalogProtocol::CodeAndPosition{2050, 1000}));

    // Only the position may change with the type; the code stays 2050.
    protocol.settings.scheduled_type = 1;
    protocol.CollectResult();
    EXPECT_EQ(handed.codes.back(), (AnalogProtocol::CodeAndPosition{2050, -250})) << "encoder position";
    EXPECT_EQ(protocol.LastCode(), 2050u);
}

TEST_F(AnalogOutput, InvalidValuesGiveTheInvalidCurrentOrHoldTheLastCode) {
    auto tool = std::make_shared<testing::OutputsTool>("T", std::vector<std::uint64_t>{1});
    testing::ToolsInJob job({tool});
    AnalogProtocol protocol;
    protocol.UpdateProtocol();
    protocol.send_selection[1] = true;
    protocol.settings.is_none = false;
    AnalogHanded handed;
    handed.Install(protocol);
    // This first valid frame sets the held code to 4000, which the holding cases below expect.
    tool->Set(0, 100.0, true);
    protocol.CollectResult();
    struct Case {
        const char* what;
        double value;
        std::uint8_t validity;
        bool invalid;
        float invalid_current;
        std::uint32_t code;
    };
    // The overflow case has an ordinary number on purpose: taken as valid, 5.0 would give 100 +
    // 8.4 x 243.75, so 2147, and not the held 4000.
    const Case cases[] = {
        {"no value, holding", std::nan(""), 1, false, 4.0F, 4000},
        {"overflow, holding", 5.0, 2, false, 4.0F, 4000},
        {"NaN with a valid state, holding", std::nan(""), 0, false, 4.0F, 4000},
        {"no value, invalid current 4 mA", std::nan(""), 1, true, 4.0F, 100},
        // Fault currents outside 4 to 20 mA: 100 + 243.75 x (3.6 - 4) and 100 + 243.75 x 17.
        {"no value, invalid current 3.6 mA", std::nan(""), 1, true, 3.6F, 2},
        {"no value, invalid current 21 mA", std::nan(""), 1, true, 21.0F, 4243},
        {"NaN with a valid state, invalid current", std::nan(""), 0, true, 4.0F, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        protocol.settings.invalid = c.invalid;
        protocol.settings.invalid_value = c.invalid_current;
        tool->Set(0, c.value, true, c.validity);
        // The count is compared as well as the code, because a held code must be handed on anew
        // and not just left standing.
        const std::size_t before = handed.codes.size();
        protocol.CollectResult();
        ASSERT_EQ(handed.codes.size(), before + 1) << "handed on again";
        EXPECT_EQ(handed.codes.back().first, c.code);
        // Back to the top before the next case.
        tool->Set(0, 100.0, true);
        // Makes 4000 the held code again, so a case does not depend on the one before it, which
        // may have left 2 or 4243.
        protocol.CollectResult();
    }
}

TEST_F(AnalogOutput, NothingIsHandedOnWithoutSelectionTriggerOrHooks) {
    auto tool = std::make_shared<testing::OutputsTool>("T", std::vector<std::uint64_t>{1});
    testing::ToolsInJob job({tool});
    struct Case {
        const char* what;
        bool is_none;
        std::uint32_t trigger_event;
        bool hooks;
    };
    // In each case one condition alone stops the output, while the selection would allow it. For
    // the case without hooks the call itself is the check: calling an empty std::function would
    // throw std::bad_function_call.
    const Case cases[] = {
        {"is_none", true, 0, true},
        {"a trigger event", false, 2, true},
        {"no hooks", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalogProtocol protocol;
        protocol.UpdateProtocol();
        protocol.send_selection[1] = true;
        protocol.settings.is_none = c.is_none;
        protocol.settings.trigger_event = c.trigger_event;
        AnalogHanded handed;
        if (c.hooks) {
            handed.Install(protocol);
        }
        protocol.CollectResult();
        EXPECT_TRUE(handed.codes.empty());
    }
}

TEST_F(AnalogOutput, StoredSettingsReadBackAndIsNoneFollowsTheSelection) {
    auto tool = std::make_shared<testing::OutputsTool>("T", std::vector<std::uint64_t>{3, 8});
    testing::ToolsInJob job({tool});
    AnalogProtocol protocol;
    protocol.UpdateProtocol();
    protocol.protocol_enable = true;
    // The values set here differ from the defaults, so a setting left out of the round trip does
    // not compare equal by chance.
    protocol.settings.data_scale_min = -7;
    protocol.settings.current_range_max = 18.5F;
    protocol.settings.ad_min = -3;
    protocol.settings.da_val = 1234;
    protocol.settings.scheduled_enable = true;
    protocol.settings.is_none = false;  // written from the selection instead
    Json::Value value;
    ASSERT_TRUE(protocol.ConvertToJsonValue(value));
    // True although the stored flag is false, because neither of the two outputs is selected.
    EXPECT_TRUE(value["is_none"].asBool());
    EXPECT_EQ(value["map_groups"][0]["group_values"].size(), 2u);
    EXPECT_EQ(value["map_groups"][0]["group_values"][1]["param_id"].asUInt64(), 8u);

    AnalogProtocol read;
    ASSERT_TRUE(read.ConvertFromJsonValue(value));
    EXPECT_TRUE(read.protocol_enable);
    EXPECT_EQ(read.settings.data_scale_min, -7);
    EXPECT_FLOAT_EQ(read.settings.current_range_max, 18.5F);
    EXPECT_EQ(read.settings.ad_min, -3);
    EXPECT_EQ(read.settings.da_val, 1234);
    EXPECT_TRUE(read.settings.scheduled_enable);
    EXPECT_TRUE(read.settings.is_none);
    EXPECT_EQ(read.send_selection, protocol.send_selection);
    EXPECT_EQ(read.GetMapGroups().at(EMapGroupType_MeasureResult).second.size(), 2u);

    // A repeated id keeps its last flag; a key missing reads as 0.
    Json::Value odd = value;
    // The array holds ids 3 and 8 at indexes 0 and 1, so writing index 2 appends a second entry
    // for id 3.
    odd["param_enable_send"][2]["id"] = 3;
    odd["param_enable_send"][2]["enable_send"] = true;
    odd.removeMember("ad_max");
    AnalogProtocol oddRead;
    ASSERT_TRUE(oddRead.ConvertFromJsonValue(odd));
    // A missing key gives 0 and not the default of 4000 that a new protocol starts with.
    EXPECT_EQ(oddRead.settings.ad_max, 0);
    EXPECT_TRUE(oddRead.send_selection.at(3));

    // A value of another JSON kind is the JSON library's error.
    for (const char* key : {"ad_max", "invalid_value", "scheduled_type"}) {
        Json::Value wrong = value;
        // The string "4000" is not converted to a number, and -1 is a number but out of range for
        // asUInt. The key is compared as std::string, since comparing two char pointers would
        // compare addresses.
        wrong[key] = key == std::string("scheduled_type") ? Json::Value(-1) : Json::Value("4000");
        AnalogProtocol wrongRead;
        EXPECT_THROW(wrongRead.ConvertFromJsonValue(wrong), Json::LogicError) << key;
    }
}

TEST_F(AnalogOutput, ARebuildKeepsChoicesAndListsNewOutputsUnselected) {
    auto first = std::make_shared<testing::OutputsTool>("A", std::vector<std::uint64_t>{1, 2});
    AnalogProtocol protocol;
    {
        // Ends with this scope, so the second job below holds tool B only.
        testing::ToolsInJob job({first});
        protocol.UpdateProtocol();
    }
    protocol.send_selection[2] = true;
    auto second = std::make_shared<testing::OutputsTool>("B", std::vector<std::uint64_t>{2, 5});
    testing::ToolsInJob job({second});
    protocol.UpdateProtocol();
    // Id 2 is in both tools and keeps its choice. Id 1 stays listed although its tool is gone, and
    // 5 is new and starts unselected.
    EXPECT_EQ(protocol.send_selection, (std::map<std::uint64_t, bool>{{1, false}, {2, true}, {5, false}}));
    // Unlike the selection, the references cover live outputs only, here 2 and 5.
    EXPECT_EQ(protocol.GetValueRefs().size(), 2u);
    EXPECT_EQ(protocol.GetValueRefs().count(1), 0u) << "a removed output is no longer live";
}

}  // namespace
}  // namespace Quorvane::outpro
