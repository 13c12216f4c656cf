/*
 * Checks the two decision steps without a socket or a server. The first test feeds hand-built
 * request bytes to the classifier and compares the fields of the resulting action; the second
 * builds actions directly and checks what they lead to in a given sensor state. Both are tables,
 * so a new rule needs just a new row.
 */
#include "CommonLib/protocol/ModbusRequest.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quorvane::outpro {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A TCP request: header (transaction 1, protocol 0, length, unit 1) and the PDU.
Bytes Request(const Bytes& pdu) {
    // The length field counts the unit byte as well as the PDU: a 5-byte PDU gives 6, and 12 bytes
    // in total.
    Bytes bytes = {0, 1, 0, 0, 0, static_cast<std::uint8_t>(pdu.size() + 1), 1};
    bytes.insert(bytes.end(), pdu.begin(), pdu.end());
    return bytes;
}

TEST(ModbusRequestClassification, EachRequestIsReadOnlyAsFarAsItsBytesReach) {
    using Kind = ModbusRequestAction::Kind;
    // Expected values for one request; code, job and acknowledges keep their defaults where the
    // kind does not use them.
    struct Case {
        const char* name;
        Bytes bytes;
        Kind kind;
        std::uint16_t code;
        std::optional<std::uint16_t> job;
        bool acknowledges;
    };
    // Addresses are two bytes, high first: {1, 44} is 300 and {6, 64} is 1600. The short row has 7
    // + 3 = 10 bytes, under the minimum of 12. A function 16 request needs 15 bytes for its first
    // value and 17 for its second, which is why the row with byte count 200 but 15 bytes yields a
    // code and no job.
    const Case cases[] = {
        {"too short", Request({4, 0, 100}), Kind::Drop, 0, std::nullopt, false},
        {"nothing", {}, Kind::Drop, 0, std::nullopt, false},
        {"read results", Request({4, 1, 44, 0, 3}), Kind::TakeEntry, 0, std::nullopt, false},
        {"read beyond the table", Request({4, 6, 64, 0, 1}), Kind::TakeEntry, 0, std::nullopt, false},
        {"read state at 100", Request({4, 0, 100, 0, 15}), Kind::RefreshState, 0, std::nullopt, true},
        {"read state at 101", Request({4, 0, 101, 0, 2}), Kind::RefreshState, 0, std::nullopt, false},
        {"read below 100", Request({4, 0, 99, 0, 2}), Kind::Answer, 0, std::nullopt, false},
        {"holding read", Request({3, 0, 0, 0, 2}), Kind::Answer, 0, std::nullopt, false},
        {"single write", Request({6, 0, 0, 0, 1}), Kind::ControlWrite, 1, std::nullopt, false},
        {"single write elsewhere", Request({6, 0, 1, 0, 1}), Kind::Answer, 0, std::nullopt, false},
        {"multiple write", Request({16, 0, 0, 0, 2, 4, 0, 2, 0, 7}), Kind::ControlWrite, 2, 7, false},
        {"multiple write of one", Request({16, 0, 0, 0, 1, 2, 0, 2}), Kind::ControlWrite, 2, std::nullopt,
         false},
        {"byte count beyond the bytes", Request({16, 0, 0, 0, 2, 200, 0, 2}), Kind::ControlWrite, 2,
         std::nullopt, false},
        {"byte count too small", Request({16, 0, 0, 0, 2, 2, 0, 2, 0, 7}), Kind::ControlWrite, 2,
         std::nullopt, false},
        {"multiple write without values", Request({16, 0, 0, 0, 2}), Kind::Answer, 0, std::nullopt, false},
        {"unknown function", Request({43, 14, 1, 0, 0}), Kind::Answer, 0, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const ModbusRequestAction action = ClassifyModbusRequest(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(action.kind, c.kind) << c.name;
        EXPECT_EQ(action.control_code, c.code) << c.name;
        EXPECT_EQ(action.job_index, c.job) << c.name;
        EXPECT_EQ(action.acknowledges, c.acknowledges) << c.name;
    }
}

TEST(ModbusRequestClassification, ControlDecisionsFollowTheSensorsState) {
    using D = ModbusControlDecision::Kind;
    // Stands in for the classifier; leaving out the job gives what function 6 would produce.
    const auto write = [](std::uint16_t code, std::optional<std::uint16_t> job = std::nullopt) {
        ModbusRequestAction action;
        action.kind = ModbusRequestAction::Kind::ControlWrite;
        action.control_code = code;
        action.job_index = job;
        return action;
    };
    struct Case {
        ModbusRequestAction action;
        bool playing;
        std::uint32_t job;
        bool in_progress;
        D expected;
    };
    // Codes 1 and 0 act just when they change the playing state, and code 2 when it names a job
    // other than the current one. The in-progress rows repeat writes that would otherwise act.
    const Case cases[] = {
        {write(1), false, 0, false, D::Play},
        {write(1), true, 0, false, D::None},
        {write(0), true, 0, false, D::Stop},
        {write(0), false, 0, false, D::None},
        {write(1), false, 0, true, D::None},
        {write(2, 3), false, 0, false, D::SwitchJob},
        {write(2, 3), false, 3, false, D::None},
        {write(2), false, 0, false, D::None},
        {write(2, 3), false, 0, true, D::None},
        {write(5, 3), false, 0, false, D::None},
        {ModbusRequestAction{}, false, 0, false, D::None},
    };
    for (const Case& c : cases) {
        const auto decision = DecideModbusControl(c.action, c.playing, c.job, c.in_progress);
        EXPECT_EQ(decision.kind, c.expected) << c.action.control_code << " playing " << c.playing;
        // The job index has a meaning for SwitchJob alone, and that row always carries one to
        // dereference.
        if (decision.kind == D::SwitchJob) {
            EXPECT_EQ(decision.job_index, *c.action.job_index);
        }
    }
}

}  // namespace
}  // namespace Quorvane::outpro
