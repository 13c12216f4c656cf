#pragma once

#include "CommonLib/protocol/AsciiOutputControlVisitor.h"

#include <memory>
#include <string>

namespace Quorvane {

namespace outpro {
class SerialPortAsciiProtocol;
}

// Switches the serial ASCII output on or off in the core module: copies the
// settings into the current job's protocol, starts, restarts (baud rate
// changed) or stops the serial worker, and installs the protocol's callbacks.
class SerialPortAsciiControlVisitor : public AsciiOutputControlVisitor {
public:
    void PreUpdate() override;

    // The visitor that re-applies the protocol's stored settings with enable.
    static std::shared_ptr<SerialPortAsciiControlVisitor> FromProtocol(
        const outpro::SerialPortAsciiProtocol& protocol, bool enable);
    // The result sink: queues the string for the worker, counted.
    static void HandOver(std::shared_ptr<std::string> text);
};

// Stops the serial ASCII worker, if one runs (core module shutdown).
void StopSerialPortAsciiWorker();

}  // namespace Quorvane
