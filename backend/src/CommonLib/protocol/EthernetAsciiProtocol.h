#pragma once

#include "CommonLib/protocol/AsciiOutputProtocol.h"

#include <cstdint>
#include <functional>

namespace Quorvane::outpro {

// The Ethernet ASCII output's model (type 0, sub-type 2): strings and
// commands for the TCP clients of the server worker.
class EthernetAsciiProtocol : public AsciiOutputProtocol {
public:
    EthernetAsciiProtocol();

    std::uint32_t health_port = 2000;
    std::uint32_t data_port = 2000;
    std::uint32_t control_port = 2000;
    // The encoder resolution of the motion calibration in use.
    std::function<double()> resolution_source;

protected:
    FrameKey ReportedKey(const FrameKey& raw) const override;
    bool Streams(const AsciiOutputSettings& settings) const override { return settings.operate_or_rate != 1; }
    const char* ModeKey() const override { return "operate"; }
    void WriteExtraKeys(Json::Value& value) const override;
    void ReadExtraKeys(const Json::Value& value) override;
};

}  // namespace Quorvane::outpro
