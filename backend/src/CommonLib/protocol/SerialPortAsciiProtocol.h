#pragma once

#include "CommonLib/protocol/AsciiOutputProtocol.h"

namespace Quorvane::outpro {

// The serial ASCII output's model (type 1, sub-type 1): a string every frame
// with the raw stamp; the second settings field is the baud rate.
class SerialPortAsciiProtocol : public AsciiOutputProtocol {
public:
    SerialPortAsciiProtocol();

protected:
    FrameKey ReportedKey(const FrameKey& raw) const override { return raw; }
    bool Streams(const AsciiOutputSettings&) const override { return true; }
    const char* ModeKey() const override { return "rate"; }
    void WriteExtraKeys(Json::Value&) const override {}
    void ReadExtraKeys(const Json::Value&) override {}
};

}  // namespace Quorvane::outpro
