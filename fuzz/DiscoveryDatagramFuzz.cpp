// A datagram on the discovery port: its framing, the message text and the
// publisher records the receive loop builds from it, and the text a relay
// sends on.

#include "Quorvane/transport/Discovery.h"
#include "Quorvane/transport/Publisher.h"
#include "Quorvane/transport/TransportMsgs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace Transport::v1;

template <class Record>
void ReadRecord(const DiscoveryMsg& msg) {
    if (!CarriesRecord(msg, static_cast<const Record*>(nullptr))) {
        return;
    }
    Record record;
    record.SetFromDiscovery(msg);
    DiscoveryMsg announced;
    announced.process_uuid = record.PUuid();
    announced.type = DiscoveryMsg::Type::Advertise;
    record.FillDiscovery(announced);
    std::string text;
    announced.SerializeToString(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DiscoveryMsg msg;
    std::string reason;
    if (!ReadDiscoveryDatagram(reinterpret_cast<const char*>(data), size, msg, reason)) {
        return 0;
    }
    ReadRecord<MessagePublisher>(msg);
    ReadRecord<ServicePublisher>(msg);
    // What a relay forwards must read back as the same kind of message.
    std::string forwarded;
    if (msg.SerializeToString(forwarded)) {
        DiscoveryMsg again;
        if (!again.ParseFromString(forwarded) || again.type != msg.type) {
            std::abort();
        }
    }
    return 0;
}
