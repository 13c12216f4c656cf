#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace Quorvane::outpro {

// What the Modbus server makes of one received request beyond answering it,
// read from the raw bytes of a TCP request (7-byte header, function code,
// then the function's fields). Every field is read only when the request
// holds its bytes.
struct ModbusRequestAction {
    enum class Kind {
        Drop,          // shorter than 12 bytes: no answer
        Answer,        // only the answer
        ControlWrite,  // a write starting at holding register 0
        TakeEntry,     // an input-register read from 300 on
        RefreshState,  // an input-register read starting at 100-299
    };
    Kind kind = Kind::Drop;
    // ControlWrite: the value written to register 0, and with function 16
    // of at least two registers the value written to register 1.
    std::uint16_t control_code = 0;
    std::optional<std::uint16_t> job_index;
    // RefreshState: the read starts exactly at 100 (acknowledges "Finished").
    bool acknowledges = false;
};

ModbusRequestAction ClassifyModbusRequest(const std::uint8_t* request, std::size_t length);

// The hub request a control write asks for, given the sensor's state.
struct ModbusControlDecision {
    enum class Kind { None, Play, Stop, SwitchJob };
    Kind kind = Kind::None;
    std::uint32_t job_index = 0;
};

ModbusControlDecision DecideModbusControl(const ModbusRequestAction& action, bool playing,
                                          std::uint32_t currentJobIndex, bool requestInProgress);

}  // namespace Quorvane::outpro
