// Raw Modbus TCP requests as a PLC sends them, through the server's request
// handling: where the first whole request of the received bytes ends, what
// each asks of the sensor beyond the answer, the control decision it leads
// to, and the registers the worker writes for it.

#include "CommonLib/protocol/ModbusRequest.h"
#include "CommonLib/protocol/ModebusBufferMapImp.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

Quorvane::ModebusBufferMapImp& Server() {
    // Listens on an ephemeral loopback port that nothing connects to, so
    // only the calls below use its state.
    static Quorvane::ModebusBufferMapImp server("127.0.0.1", 0, [] {
        Quorvane::ModebusBufferMapImp::Hooks hooks;
        hooks.take_entry = [] {
            auto entry = std::make_shared<Quorvane::ModebusBufferMapImp::Entry>();
            std::get<0>(*entry).fill(7);
            return entry;
        };
        hooks.playing = [] { return false; };
        hooks.job_index = [] { return 1U; };
        hooks.request_in_progress = [] { return false; };
        hooks.job_run_count = [] { return 5ULL; };
        hooks.request_play = [](bool) {};
        hooks.request_switch_job = [](std::uint32_t) {};
        return hooks;
    }());
    return server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Quorvane::outpro::ModbusRequestAction;
    using Worker = Quorvane::ModebusBufferMapImp;
    const std::size_t whole = Worker::CompleteRequestBytes(data, size);
    if (whole != Worker::kMalformed && whole != 0 &&
        (whole > size || whole > Worker::kMaxRequestBytes || whole < 8)) {
        std::abort();
    }
    const ModbusRequestAction action = Quorvane::outpro::ClassifyModbusRequest(data, size);
    if (size < 12 && action.kind != ModbusRequestAction::Kind::Drop) {
        std::abort();
    }
    if (action.job_index && action.kind != ModbusRequestAction::Kind::ControlWrite) {
        std::abort();
    }
    const auto decision = Quorvane::outpro::DecideModbusControl(action, size % 2 == 0, 3, false);
    if (decision.kind == Quorvane::outpro::ModbusControlDecision::Kind::SwitchJob &&
        (!action.job_index || *action.job_index == 3)) {
        std::abort();
    }
    // Guard words around the table catch a write past its end.
    std::array<std::uint16_t, Quorvane::ModebusBufferMapImp::kInputCount + 2> registers{};
    registers.front() = 0xBEEF;
    registers.back() = 0xBEEF;
    const bool answered = Server().HandleRequest(data, static_cast<int>(size), registers.data() + 1);
    if (answered != (action.kind != ModbusRequestAction::Kind::Drop) || registers.front() != 0xBEEF ||
        registers.back() != 0xBEEF) {
        std::abort();
    }
    return 0;
}
