/*
 * Turns the raw bytes of one Modbus TCP request into an action, and a control write into the
 * request to post. Both steps are plain functions that keep no state: the first looks at the bytes
 * alone, the second at that action plus the sensor state its caller has just sampled. Neither
 * sends a reply.
 */
#include "CommonLib/protocol/ModbusRequest.h"

namespace Quorvane::outpro {
namespace {

constexpr std::size_t kHeader = 7;  // transaction, protocol, length, unit
// Header 7, function code 1 and two 16-bit fields: 7 + 1 + 2 + 2 = 12.
constexpr std::size_t kMinimumRequest = 12;
constexpr std::uint8_t kReadInputRegisters = 4;
constexpr std::uint8_t kWriteSingleRegister = 6;
constexpr std::uint8_t kWriteMultipleRegisters = 16;

// Modbus sends the high byte first: {1, 44} gives 256 + 44 = 300. The caller checks that both
// bytes exist.
std::uint16_t Word(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

}  // namespace

ModbusRequestAction ClassifyModbusRequest(const std::uint8_t* request, std::size_t length) {
    ModbusRequestAction action;
    if (request == nullptr || length < kMinimumRequest) {
        return action;
    }
    action.kind = ModbusRequestAction::Kind::Answer;
    const std::uint8_t function = request[kHeader];
    const std::uint16_t address = Word(request + kHeader + 1);
    if (function == kWriteSingleRegister && address == 0) {
        action.kind = ModbusRequestAction::Kind::ControlWrite;
        action.control_code = Word(request + kHeader + 3);
    } else if (function == kWriteMultipleRegisters && address == 0) {
        // Count (2 bytes) and byte count (1) follow the address; the values
        // are read only as far as both the byte count and the request reach.
        constexpr std::size_t values = kHeader + 6;
        // The first value ends at byte 13 + 2 = 15, beyond the 12 checked so far.
        if (length < values + 2) {
            return action;  // libmodbus answers it with an exception
        }
        const std::uint16_t count = Word(request + kHeader + 3);
        const std::uint8_t byteCount = request[kHeader + 5];
        action.kind = ModbusRequestAction::Kind::ControlWrite;
        action.control_code = Word(request + values);
        if (count >= 2 && byteCount >= 4 && length >= values + 4) {
            action.job_index = Word(request + values + 2);
        }
    } else if (function == kReadInputRegisters && address >= 300) {
        // Tested before the 100 branch, which would otherwise take these addresses too.
        action.kind = ModbusRequestAction::Kind::TakeEntry;
    } else if (function == kReadInputRegisters && address >= 100) {
        action.kind = ModbusRequestAction::Kind::RefreshState;
        action.acknowledges = address == 100;
    }
    return action;
}

ModbusControlDecision DecideModbusControl(const ModbusRequestAction& action, bool playing,
                                          std::uint32_t currentJobIndex, bool requestInProgress) {
    ModbusControlDecision decision;
    // A write that arrives while a request is in progress is discarded, not queued for later.
    if (action.kind != ModbusRequestAction::Kind::ControlWrite || requestInProgress) {
        return decision;
    }
    switch (action.control_code) {
        case 1:
            decision.kind = playing ? ModbusControlDecision::Kind::None : ModbusControlDecision::Kind::Play;
            break;
        case 0:
            decision.kind = playing ? ModbusControlDecision::Kind::Stop : ModbusControlDecision::Kind::None;
            break;
        case 2:
            // Function 6 carries no job index, so code 2 written that way changes nothing.
            if (action.job_index && *action.job_index != currentJobIndex) {
                decision.kind = ModbusControlDecision::Kind::SwitchJob;
                decision.job_index = *action.job_index;
            }
            break;
        default:
            break;
    }
    return decision;
}

}  // namespace Quorvane::outpro
