/*
 * Checks the rules that fire a digital line, the position a firing frame hands on, and the JSON
 * round trip of the settings. The rule cases call Combine directly with fixed readings. The other
 * tests put test tools into a job and, where frames are evaluated, install hooks that record the
 * positions, so no worker or queue is needed.
 */
#include "CommonLib/protocol/DigitalProtocol.h"

#include "CommonLib/protocol/ProtocolTestSupport.h"
#include "Quorvane/parameter/StringTableManager.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Quorvane::outpro {
namespace {

using DigitalReading = IoOutputProtocol::Reading;

const DigitalReading kPass{0, true, 1.0};
const DigitalReading kFail{0, false, 1.0};
// Both invalid readings carry a true decision, so a rule that looked at the decision alone would
// take them for passes and break the cases below.
const DigitalReading kNoValue{1, true, std::nan("")};
const DigitalReading kOverflow{2, true, 9.0};
// Only the validity code makes a value invalid here.
const DigitalReading kNaNPassing{0, true, std::nan("")};

// Pass and fail appear in both orders because a rule that kept only the last reading would still
// get one of them right: fail then pass would wrongly fire under all pass.
TEST(DigitalRules, TheRuleCombinesTheSelectedOutputsInOrder) {
    struct Case {
        const char* what;
        std::uint32_t rule;
        std::vector<DigitalReading> readings;
        bool fires;
    };
    const Case cases[] = {
        {"all pass: every output passes", 0, {kPass, kPass}, true},
        {"all pass: one fails after a pass", 0, {kPass, kFail}, false},
        {"all pass: one fails before a pass", 0, {kFail, kPass}, false},
        {"all pass: an invalid one", 0, {kPass, kOverflow}, false},
        {"any pass: fail then pass", 1, {kFail, kPass}, true},
        {"any pass: none passes", 1, {kFail, kNoValue}, false},
        {"any fail or invalid: one invalid among passes", 2, {kPass, kNoValue, kPass}, true},
        {"any fail or invalid: all pass", 2, {kPass, kPass}, false},
        {"any valid: every output invalid", 3, {kNoValue, kOverflow}, false},
        {"any valid: a failing valid one", 3, {kNoValue, kFail}, true},
        {"unknown rule 4", 4, {kPass, kFail}, false},
        {"all pass: a NaN whose state is valid passes by its decision", 0, {kNaNPassing, kPass}, true},
        {"no selected output, all pass", 0, {}, false},
        {"no selected output, any fail", 2, {}, false},
    };
    for (const Case& c : cases) {
        // Adds the case's text to a failure message, which would otherwise not tell which round of
        // the loop failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DigitalProtocol::Combine(c.rule, c.readings), c.fires);
    }
}

// Gives each test a freshly started string table and shuts it down afterwards, so no test depends
// on the one before.
class DigitalOutput : public ::testing::Test {
protected:
    void SetUp() override { localization::StringTableManager::StartUp(); }
    void TearDown() override { localization::StringTableManager::ShutDown(); }
};

TEST_F(DigitalOutput, AFiringFrameHandsOnItsTimeOrEncoderPosition) {
    auto tool = std::make_shared<testing::OutputsTool>("T", std::vector<std::uint64_t>{10, 20});
    testing::ToolsInJob job({tool});
    DigitalProtocol three(3);
    DigitalProtocol four(4);
    std::vector<std::int64_t> handedThree;
    std::vector<std::int64_t> handedFour;
    // Time 5000 and encoder position -40 differ in size and sign, so handing on the wrong one
    // shows at once.
    const FrameKey key{1, 5000, -40};
    for (auto [protocol, handed] : {std::pair{&three, &handedThree}, std::pair{&four, &handedFour}}) {
        protocol->UpdateProtocol();
        // Before C++20 a lambda cannot capture a structured binding by name, hence the init
        // capture that copies the pointer.
        protocol->output_hook = [handed = handed](std::shared_ptr<DigitalProtocol::Position> position) {
            handed->push_back(std::get<0>(*position));
        };
        protocol->frame_key_hook = [key] { return std::make_shared<FrameKey>(key); };
    }
    // The two channels keep their own rules and selections.
    three.send_selection = {{10, true}, {20, true}};
    four.send_selection = {{20, true}};
    four.settings.assert_on = DigitalProtocol::kAnyFailOrInvalid;
    four.settings.scheduled_type = 1;
    // Both outputs pass. Channel 3 needs all of them and fires; channel 4 selects only output 20
    // and waits for a fail, so it stays silent.
    tool->Set(0, 1.0, true);
    tool->Set(1, 2.0, true);
    three.CollectResult();
    four.CollectResult();
    EXPECT_EQ(handedThree, std::vector<std::int64_t>{5000});
    EXPECT_TRUE(handedFour.empty());
    // Output 20 now fails. Channel 3 keeps its single entry, while channel 4 fires and hands on
    // -40 because its scheduled type is 1.
    tool->Set(1, 2.0, false);
    three.CollectResult();
    four.CollectResult();
    EXPECT_EQ(handedThree, std::vector<std::int64_t>{5000});
    EXPECT_EQ(handedFour, std::vector<std::int64_t>{-40});
    // Any trigger event but 0 leaves the line to the hardware.
    four.settings.trigger_event = 1;
    four.CollectResult();
    // Output 20 still fails and would satisfy the rule, so the unchanged count shows that the
    // trigger event alone holds the line back.
    EXPECT_EQ(handedFour.size(), 1u);
}

// Output 99 belongs to no tool in the job and must yield no reading at all. Were it reported as an
// invalid one, this rule would fire and the count would rise to 1.
TEST_F(DigitalOutput, StaleSelectionsNeverFire) {
    DigitalProtocol protocol(3);
    protocol.send_selection = {{99, true}};
    int handed = 0;
    protocol.output_hook = [&](std::shared_ptr<DigitalProtocol::Position>) { ++handed; };
    protocol.frame_key_hook = [] { return std::make_shared<FrameKey>(0, 0, 0); };
    protocol.settings.assert_on = DigitalProtocol::kAnyFailOrInvalid;
    testing::ToolsInJob job({});
    protocol.UpdateProtocol();
    protocol.CollectResult();
    EXPECT_EQ(handed, 0);
}

TEST_F(DigitalOutput, StoredSettingsReadBack) {
    auto tool = std::make_shared<testing::OutputsTool>("T", std::vector<std::uint64_t>{6});
    testing::ToolsInJob job({tool});
    DigitalProtocol protocol(4);
    protocol.UpdateProtocol();
    protocol.send_selection[6] = true;
    protocol.settings.signal = 1;
    // Needs more than 32 bits, so a narrowing on either side of the round trip would change it.
    protocol.settings.scheduled_time_value = 5000000000ULL;
    protocol.settings.invert_output_signal = true;
    protocol.settings.trigger_event = 3;
    Json::Value value;
    ASSERT_TRUE(protocol.ConvertToJsonValue(value));
    EXPECT_EQ(value["protocol_type"].asUInt(), 2u);
    EXPECT_EQ(value["protocol_sub_type"].asUInt(), 4u);
    EXPECT_EQ(value["channel"].asUInt(), 4u);
    EXPECT_FALSE(value.isMember("is_none"));
    // Starts as channel 3, so the 4 expected below can only come from the JSON value.
    DigitalProtocol read(3);
    ASSERT_TRUE(read.ConvertFromJsonValue(value));
    EXPECT_EQ(read.channel, 4);
    EXPECT_EQ(read.settings.signal, 1u);
    EXPECT_EQ(read.settings.scheduled_time_value, 5000000000ULL);
    EXPECT_TRUE(read.settings.invert_output_signal);
    EXPECT_EQ(read.settings.trigger_event, 3u);
    // Not set above, so this shows that a default is written and read back as well.
    EXPECT_EQ(read.settings.pulsed_width_max, 2097151u);
    EXPECT_EQ(read.send_selection, (std::map<std::uint64_t, bool>{{6, true}}));
    // The JSON library's conversions: a flag reads as 1, a negative count
    // throws.
    Json::Value odd = value;
    odd["pulsed_width"] = true;
    ASSERT_TRUE(read.ConvertFromJsonValue(odd));
    EXPECT_EQ(read.settings.pulsed_width, 1u);
    odd["signal"] = -1;
    EXPECT_THROW(read.ConvertFromJsonValue(odd), Json::LogicError);
}

}  // namespace
}  // namespace Quorvane::outpro
