#pragma once

#include "CommonLib/protocol/ModbusProtocol.h"
#include "Quorvane/core/IModuleVisitor.h"
#include "Quorvane/records/LightPoint.h"

#include <cstdint>

namespace Quorvane {

// The frame key the protocols report for the frame being collected: the core
// module sets it, by its scan mode, right before it collects the frame's
// results (all zero where neither profiles nor clouds are scanned). Core
// module's thread only.
class ProtocolFrameKey {
public:
    static void Set(const FrameKey& key);
    static FrameKey Get();
};

// Switches the Modbus TCP output on or off in the core module: copies the
// settings into the current job's Modbus protocol and the application
// settings, starts, restarts (port changed) or stops the server worker, and
// installs or clears the protocol's image source and sink.
class ModbusControlVisitor : public IModuleVisitor {
public:
    ModbusControlVisitor() : IModuleVisitor(EModuleTyp_Core) {}

    void PreUpdate() override;
    void FixedUpdate() override {}
    void PostUpdate() override {}
    EModuleTyp GetNexVekModule() override { return EModuleTyp_None; }

    // The key as the PLC reads it: position = encoder x 4 / resolution
    // truncated (0 for a resolution of 0 or not finite, saturated beyond 64
    // bits), time = time stamp x 20 (wrapping); the four words of each value
    // reversed unless little endian.
    static FrameKey EntryKey(const FrameKey& raw, double resolution, bool littleEndian);
    // The image sink: queues the entry for the worker while a client is
    // connected, keeping only the newest unless the cache is on.
    static void HandOver(const std::shared_ptr<outpro::ModbusProtocol::ResultTuple>& result);

    bool enable = false;
    bool enable_cache = false;
    std::int32_t server_port = 10051;
    bool little_endian = false;
    bool notify_config_finished = true;
    bool notify_all_stopped = false;
};

// Stops the Modbus worker, if one runs; the core module calls it when it
// shuts down, before the modules the worker reads go.
void StopModbusWorker();

}  // namespace Quorvane
