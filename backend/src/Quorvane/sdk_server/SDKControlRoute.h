#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Quorvane {

class ISDkControlInfo;
class SDKClientRequstNotify;

// What one control packet turned out to be.
struct SdkControlDecodeResult {
    enum class Status {
        Accepted,        // request holds the record
        NoBody,          // no complete string, or no readable version and GUID
        WrongVersion,    // guid is set
        UnknownControl,  // guid is set
        BadArguments,    // guid is set
    };
    Status status = Status::NoBody;
    // The control GUID as sent; only a well-formed GUID text is kept, so
    // nothing else is ever echoed to the notify clients.
    std::string guid;
    std::shared_ptr<SDKClientRequstNotify> request;
};

// Turns the packets of the control server into request records for the hub.
// A packet is outside input: every length and value is checked against the
// bytes that remain and the range its record field takes, and nothing it
// holds can throw out of here.
class SDKControlRoute {
public:
    using RequestSink = std::function<void(std::shared_ptr<SDKClientRequstNotify>)>;

    static SdkControlDecodeResult DecodeControl(const std::string& packet, const std::string& version);
    // Decodes the packet and posts an accepted request to the hub. A request
    // with another version, an unknown GUID or arguments that do not decode
    // is answered on the notify channel with its rejection code; a packet
    // without a readable GUID is logged and dropped.
    static void RouteControl(const std::string& packet, const std::string& version);

    // Where accepted requests go; the hub when none is set (tests set one).
    static void SetRequestSink(RequestSink sink);
};

}  // namespace Quorvane
