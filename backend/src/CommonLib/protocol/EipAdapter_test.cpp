/*
 * Drives the adapter with hand-built EtherNet/IP frames handed straight to its public handlers, so
 * no socket is opened and no production thread runs. A request is built from the inside out: an
 * Open becomes Forward Open data, Cip adds service and path, Unconnected wraps that as an
 * SendRRData body, and Exchange passes the frame to HandleEncapsulation and returns the reply. The
 * fixture registers a session first, because the later requests carry its handle. Its callbacks
 * record connection events and written assemblies, which the tests compare along with the reply
 * bytes and the assembly buffers.
 */
#include "CommonLib/protocol/EipAdapter.h"

#include "CommonLib/protocol/EipWire.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::outpro {
namespace {

using Bytes = std::vector<std::uint8_t>;
using eipwire::Put;
using Kind = EipAdapter::ConnectionKind;

// Reads a little-endian value byte by byte, so neither host byte order nor alignment matters: ED
// FE read as 16 bits gives 0xFEED. Bytes past the end count as zero, so a short reply gives a
// smaller value instead of an out-of-range read.
template <class T>
T Get(const Bytes& in, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T) && at + i < in.size(); ++i) {
        value |= static_cast<std::uint64_t>(in[at + i]) << (8 * i);
    }
    return static_cast<T>(value);
}

// Builds the 24-byte header (2 + 2 + 4 + 16) and the body. The length field counts the body alone,
// and the 16 zero bytes cover status, sender context and options.
Bytes Frame(std::uint16_t command, std::uint32_t session, const Bytes& body) {
    Bytes frame;
    Put<std::uint16_t>(frame, command);
    Put<std::uint16_t>(frame, static_cast<std::uint16_t>(body.size()));
    Put<std::uint32_t>(frame, session);
    frame.insert(frame.end(), 16, 0);
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

// The path length is sent in 16-bit words, so the path must have an even number of bytes: the four
// bytes of kConnectionManager give 2. An odd path would be counted one byte short and its last
// byte taken for data.
Bytes Cip(std::uint8_t service, const Bytes& path, const Bytes& data = {}) {
    Bytes cip{service, static_cast<std::uint8_t>(path.size() / 2)};
    cip.insert(cip.end(), path.begin(), path.end());
    cip.insert(cip.end(), data.begin(), data.end());
    return cip;
}

// Logical segments: 0x20 names an 8-bit class and 0x24 an 8-bit instance, so this is class 6,
// instance 1.
const Bytes kConnectionManager{0x20, 0x06, 0x24, 0x01};
const Bytes kZeroKey{0x34, 0x04, 0, 0, 0, 0, 0, 0, 0, 0};

// What a Forward Open asks for; the defaults open the exclusive owner.
struct Open {
    bool large = false;
    Bytes key;
    // The assembly the adapter consumes (O->T); it goes into the path as one byte, so it must stay
    // below 256.
    std::uint32_t consumed = 150;
    // Connection sizes include the class-1 overhead: 38 is the 32 output bytes plus a 2-byte
    // sequence count and a 4-byte run/idle header.
    std::uint16_t o_t_size = 38;
    // The 420 input bytes plus the 2-byte sequence count; this direction has no run/idle header.
    std::uint16_t t_o_size = 422;
    // Connection type as encoded in the parameters: 0 null, 1 multicast, 2 point to point.
    unsigned o_t_type = 2;
    unsigned t_o_type = 2;
    // The low four bits are the transport class, so 0x01 is class 1 and 0xA3 is class 3.
    std::uint8_t transport = 0x01;
    // In microseconds, so 20 ms.
    std::uint32_t rpi = 20000;
    std::uint16_t serial = 1;
    // Needs an even length, since its data segment counts 16-bit words.
    Bytes config_data;
    std::uint8_t config = 151;
    std::optional<Bytes> path;  // in place of the assembly path
};

// The owner's request with serial `serial`, changed by `change`.
Open Asking(std::uint16_t serial, const std::function<void(Open&)>& change = {}) {
    Open open;
    open.serial = serial;
    if (change) {
        change(open);
    }
    return open;
}
// A heartbeat connection (input only 152, listen only 153).
Open Heartbeat(std::uint32_t consumed, std::uint16_t serial, const std::function<void(Open&)>& change = {}) {
    // The heartbeat values are set before `change` runs, so a case can still override them, as the
    // null heartbeat does with size 0. The size of 6 is the sequence count and run/idle header
    // with no data behind them.
    return Asking(serial, [&](Open& open) {
        open.consumed = consumed;
        open.o_t_size = 6;
        if (change) {
            change(open);
        }
    });
}

// Lays out the request in wire order: timing, identifiers, connection triad, time-out multiplier,
// both directions' interval and parameters, transport, then the path.
Bytes ForwardOpenData(const Open& open) {
    Bytes data{0x0A, 0x0E};
    // The O->T identifier is left zero because the target picks it; the reply returns it at offset
    // 4.
    Put<std::uint32_t>(data, 0);
    Put<std::uint32_t>(data, 0x7000 + open.serial);  // T->O identifier
    // Serial, vendor and originator serial form the triad that identifies the connection. A
    // Forward Close must repeat all three, so the vendor and originator values here have to match
    // those in the closing requests.
    Put<std::uint16_t>(data, open.serial);
    Put<std::uint16_t>(data, 0x1234);
    Put<std::uint32_t>(data, 0xCAFE);
    data.push_back(2);
    data.insert(data.end(), 3, 0);
    // Both forms carry type, priority and size, at different bit positions. In the small form type
    // 2 and size 38 give 0x4000 | 0x0800 | 0x26 = 0x4826; its size field has only 9 bits, so a
    // size above 511 would spill into the flags and needs the large form.
    const auto parameters = [&](std::uint16_t size, unsigned type) {
        Put<std::uint32_t>(data, open.rpi);
        if (open.large) {
            Put<std::uint32_t>(data, (type << 29) | (2U << 26) | size);
        } else {
            Put<std::uint16_t>(data, static_cast<std::uint16_t>((type << 13) | (2U << 10) | size));
        }
    };
    parameters(open.o_t_size, open.o_t_type);
    parameters(open.t_o_size, open.t_o_type);
    data.push_back(open.transport);
    // The electronic key, when there is one, has to come before the application path.
    Bytes path = open.key;
    // Order carries the meaning: the configuration instance of the assembly class first, then the
    // consumed and the produced connection point (0x2C), the latter always input 100.
    const Bytes points{0x20, 0x04, 0x24, open.config, 0x2C, static_cast<std::uint8_t>(open.consumed),
                       0x2C, 100};
    const Bytes& named = open.path ? *open.path : points;
    path.insert(path.end(), named.begin(), named.end());
    if (!open.config_data.empty()) {
        // A simple data segment: 0x80, the length in words, then the configuration bytes.
        path.push_back(0x80);
        path.push_back(static_cast<std::uint8_t>(open.config_data.size() / 2));
        path.insert(path.end(), open.config_data.begin(), open.config_data.end());
    }
    data.push_back(static_cast<std::uint8_t>(path.size() / 2));
    data.insert(data.end(), path.begin(), path.end());
    return data;
}

class EipAdapterRequests : public ::testing::Test {
protected:
    EipAdapterRequests()
        : adapter_({0xFEED, 43, 1, 2, 3, 123456789U, "Sensor3d"},
                   {[this](std::uint32_t output, std::uint32_t, EipAdapter::IoEvent event) {
                        // Anything but Opened is recorded as closed, a time-out included.
                        events_.push_back(std::to_string(output) +
                                          (event == EipAdapter::IoEvent::Opened ? " opened" : " closed"));
                    },
                    [this](std::uint32_t instance) { written_.push_back(instance); }, nullptr}) {
        adapter_.CreateAssembly(100, input_.data(), input_.size());
        adapter_.CreateAssembly(150, output_.data(), output_.size());
        adapter_.CreateAssembly(151, config_.data(), config_.size());
        // The two heartbeat assemblies hold no data, so they have a null buffer and size 0.
        adapter_.CreateAssembly(152, nullptr, 0);
        adapter_.CreateAssembly(153, nullptr, 0);
        // No connection point uses 154, so it is reachable by explicit services alone.
        adapter_.CreateAssembly(154, explicit_.data(), explicit_.size());
        adapter_.AddConnectionPoint(Kind::ExclusiveOwner, 150, 100, 151);
        adapter_.AddConnectionPoint(Kind::InputOnly, 152, 100, 151);
        adapter_.AddConnectionPoint(Kind::ListenOnly, 153, 100, 151);
        local_.sin_family = AF_INET;
        local_.sin_addr.s_addr = htonl(0x7F000001);
        peer_ = local_;
        // Register Session with protocol version 1 and no option flags. The adapter stores the new
        // handle through handle_; session_ is the copy from the reply's header, which later frames
        // send back.
        Bytes registered = Exchange(Frame(0x65, 0, {1, 0, 0, 0}));
        session_ = Get<std::uint32_t>(registered, 4);
    }

    // handle_ goes in by reference and so persists between calls, as a TCP session's would. The
    // close flag is dropped, so these tests judge the reply alone.
    Bytes Exchange(const Bytes& frame) {
        bool close = false;
        return adapter_.HandleEncapsulation(handle_, frame.data(), frame.size(), peer_, local_, close);
    }
    // A CIP request as unconnected data; the CIP reply.
    Bytes Unconnected(const Bytes& cip) {
        Bytes body;
        Put<std::uint32_t>(body, 0);
        Put<std::uint16_t>(body, 10);
        Put<std::uint16_t>(body, 2);
        Put<std::uint32_t>(body, 0);  // null address item
        Put<std::uint16_t>(body, 0xB2);
        Put<std::uint16_t>(body, static_cast<std::uint16_t>(cip.size()));
        body.insert(body.end(), cip.begin(), cip.end());
        const Bytes reply = Exchange(Frame(0x6F, session_, body));
        // The CIP reply starts at 40: the 24-byte header, then interface handle 4, time-out 2,
        // item count 2, null item 4 and the data item's type and length 4. An error reply without
        // a body comes back as empty.
        return reply.size() >= 40 ? Bytes(reply.begin() + 40, reply.end()) : Bytes{};
    }
    Bytes ForwardOpen(const Open& open) {
        return Unconnected(Cip(open.large ? 0x5B : 0x54, kConnectionManager, ForwardOpenData(open)));
    }
    // A CIP reply starts with service, reserved byte, general status and the number of extra
    // status words. The extended status exists only when that count is above zero; otherwise this
    // gives 0.
    static std::uint16_t Extended(const Bytes& reply) {
        return reply.size() >= 6 && reply[3] > 0 ? Get<std::uint16_t>(reply, 4) : 0;
    }

    // The buffers and records are declared before adapter_, so they are destroyed after it. Keep
    // that order: the adapter holds pointers to the buffers, and its callbacks write to the
    // records.
    std::array<std::uint8_t, 420> input_{};
    std::array<std::uint8_t, 32> output_{};
    std::array<std::uint8_t, 10> config_{};
    std::array<std::uint8_t, 32> explicit_{};
    std::vector<std::string> events_;
    std::vector<std::uint32_t> written_;
    EipAdapter adapter_;
    sockaddr_in local_{};
    sockaddr_in peer_{};
    std::uint32_t handle_ = 0;
    std::uint32_t session_ = 0;
};

TEST_F(EipAdapterRequests, ForwardOpenAcceptsTheKeysThatMatchAndRefusesTheRestWithTheirStatus) {
    // After the segment and format bytes come vendor, device type, product code and revision,
    // little endian: ED FE is 0xFEED, 2B 00 is 43, then product 1 and revision 2.3, as in the
    // fixture's identity.
    const Bytes exactKey{0x34, 0x04, 0xED, 0xFE, 0x2B, 0x00, 0x01, 0x00, 0x02, 0x03};
    // The top bit of the major revision asks for compatibility: 0x82 is major 2 with that bit set.
    // Minor 1 is accepted by a 2.3 device, while minor 5 in newerMinor is refused.
    const Bytes compatibleKey{0x34, 0x04, 0xED, 0xFE, 0x2B, 0x00, 0x01, 0x00, 0x82, 0x01};
    const Bytes otherVendor{0x34, 0x04, 0x01, 0x00, 0x2B, 0x00, 0x01, 0x00, 0x02, 0x03};
    const Bytes otherType{0x34, 0x04, 0xED, 0xFE, 0x0C, 0x00, 0x01, 0x00, 0x02, 0x03};
    const Bytes newerMinor{0x34, 0x04, 0xED, 0xFE, 0x2B, 0x00, 0x01, 0x00, 0x82, 0x05};
    const Bytes otherFormat{0x34, 0x05, 0, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* what;
        Open open;
        std::uint8_t status;
        std::uint16_t extended;
    } cases[] = {
        {"the zero key", Asking(1, [](Open& o) { o.key = kZeroKey; }), 0, 0},
        {"the exact key, large", Asking(2, [&](Open& o) { o.key = exactKey, o.large = true; }), 0, 0},
        {"a compatible key", Asking(3, [&](Open& o) { o.key = compatibleKey; }), 0, 0},
        {"another vendor", Asking(4, [&](Open& o) { o.key = otherVendor; }), 0x01, 0x0114},
        {"another device type", Asking(5, [&](Open& o) { o.key = otherType; }), 0x01, 0x0115},
        {"a newer minor revision", Asking(6, [&](Open& o) { o.key = newerMinor; }), 0x01, 0x0116},
        {"a key of another format", Asking(7, [&](Open& o) { o.key = otherFormat; }), 0x01, 0x0315},
    };
    for (const auto& c : cases) {
        // Each accepted one is closed again, so the owner is free for the next.
        const Bytes reply = ForwardOpen(c.open);
        ASSERT_GE(reply.size(), 4U) << c.what;
        // A reply repeats the service with the top bit set, so 0x54 is answered by 0xD4 and 0x5B
        // by 0xDB.
        EXPECT_EQ(reply[0], (c.open.large ? 0x5B : 0x54) | 0x80) << c.what;
        EXPECT_EQ(reply[2], c.status) << c.what;
        EXPECT_EQ(Extended(reply), c.extended) << c.what;
        if (c.status == 0) {
            // 4 bytes of reply header, 8 of identifiers, 8 of triad, 8 of actual packet intervals
            // and 2 closing bytes.
            ASSERT_EQ(reply.size(), 30U) << c.what;
            EXPECT_EQ(Get<std::uint32_t>(reply, 8), 0x7000U + c.open.serial) << "the originator's T->O id";
            // The triad must equal the one opened, or the connection would stay and the next
            // accepted key would meet a busy owner. The two zeros are an empty path and a reserved
            // byte.
            Bytes close{0x0A, 0x0E};
            Put<std::uint16_t>(close, c.open.serial);
            Put<std::uint16_t>(close, 0x1234);
            Put<std::uint32_t>(close, 0xCAFE);
            close.insert(close.end(), {0, 0});
            EXPECT_EQ(Unconnected(Cip(0x4E, kConnectionManager, close))[2], 0) << c.what;
        } else {
            // The refusal carries the connection triad back.
            ASSERT_EQ(reply.size(), 16U) << c.what;
            // The triad follows the 4-byte header and the one extended status word: serial at 6,
            // vendor at 8, originator serial at 10.
            EXPECT_EQ(Get<std::uint16_t>(reply, 6), c.open.serial) << c.what;
            EXPECT_EQ(Get<std::uint32_t>(reply, 10), 0xCAFEU) << c.what;
        }
    }
    EXPECT_EQ(adapter_.OpenConnections(), 0U);
}

TEST_F(EipAdapterRequests, ForwardOpenRefusesWhatTheConnectionPointsCannotServe) {
    Open owner;
    // This owner stays open during the whole table; the first two cases depend on it.
    ASSERT_EQ(ForwardOpen(owner)[2], 0);
    // Some rows also fix the order of the checks. The repeated connection gives 0x0100 although
    // the owner is taken as well, and the wrong output size gives 0x0109, not the 0x0106 of a
    // second owner.
    const struct {
        const char* what;
        Open open;
        std::uint16_t extended;
    } cases[] = {
        {"a second owner", Asking(2), 0x0106},
        {"the same connection again", owner, 0x0100},
        {"a wrong output size", Asking(3, [](Open& o) { o.o_t_size = 20; }), 0x0109},
        {"a wrong input size", Heartbeat(152, 3, [](Open& o) { o.t_o_size = 400; }), 0x0109},
        {"an unknown assembly", Asking(4, [](Open& o) { o.consumed = 99; }), 0x0117},
        {"multicast input", Heartbeat(152, 5, [](Open& o) { o.t_o_type = 1; }), 0x0108},
        {"a null heartbeat", Heartbeat(152, 5, [](Open& o) { o.o_t_type = 0, o.o_t_size = 0; }), 0x0108},
        {"class 0", Heartbeat(152, 6, [](Open& o) { o.transport = 0x00; }), 0x0103},
        {"a packet interval of 0", Heartbeat(152, 7, [](Open& o) { o.rpi = 0; }), 0x0111},
        {"configuration data of another size",
         Heartbeat(152, 8,
                   [](Open& o) {
                       // Two bytes against the 10 of assembly 151.
                       o.config_data = {1, 2};
                   }),
         0x0118},
        {"another configuration instance", Heartbeat(152, 9, [](Open& o) { o.config = 154; }), 0x0118},
    };
    for (const auto& c : cases) {
        const Bytes reply = ForwardOpen(c.open);
        ASSERT_GE(reply.size(), 6U) << c.what;
        EXPECT_EQ(reply[2], 0x01) << c.what;
        EXPECT_EQ(Extended(reply), c.extended) << c.what;
    }
    // Only the first owner is left: no refused request may leave a connection behind.
    EXPECT_EQ(adapter_.OpenConnections(), 1U);
}

TEST_F(EipAdapterRequests, AListenOnlyConnectionNeedsAnotherOneOnItsInput) {
    const Open listenOnly = Heartbeat(153, 2);
    EXPECT_EQ(Extended(ForwardOpen(listenOnly)), 0x0119);
    // Ten bytes, exactly the size of assembly 151, so they are accepted and copied into config_.
    const Open inputOnly = Heartbeat(152, 3, [](Open& o) { o.key = kZeroKey, o.config_data = Bytes(10, 7); });
    ASSERT_EQ(ForwardOpen(inputOnly)[2], 0);
    EXPECT_EQ(config_[0], 7) << "the configuration data";
    // The very request refused above now succeeds, since input 100 has a connection to listen to.
    EXPECT_EQ(ForwardOpen(listenOnly)[2], 0);
    // The earlier refusal must not have raised an event.
    EXPECT_EQ(events_, (std::vector<std::string>{"152 opened", "153 opened"}));
}

TEST_F(EipAdapterRequests, ExplicitServicesAnswerWithTheObjectsOrTheStandardStatus) {
    // The expected data follows from the fixture: the serial 123456789 is 0x075BCD15, sent as 15
    // CD 5B 07, and the assembly class counts the six assemblies created there. The open request
    // counter is 0 because this test sends no Forward Open. The time-out 0x0E11 is 3601 s, one
    // past the limit, and the overlong path claims 9 words with only one present.
    const struct {
        const char* what;
        Bytes request;
        std::uint8_t status;
        Bytes data;  // empty: not checked
    } cases[] = {
        {"identity, all", Cip(0x01, {0x20, 0x01, 0x24, 0x01}), 0, {0xED, 0xFE, 43,   0,   1,    0,
                                                                   2,    3,    0x30, 0,   0x15, 0xCD,
                                                                   0x5B, 0x07, 8,    'S', 'e',  'n',
                                                                   's',  'o',  'r',  '3', 'd'}},
        {"identity revision", Cip(0x0E, {0x20, 0x01, 0x24, 0x01, 0x30, 0x04}), 0, {2, 3}},
        {"identity state", Cip(0x0E, {0x20, 0x01, 0x24, 0x01, 0x30, 0x08}), 0, {3}},
        {"identity class revision", Cip(0x0E, {0x20, 0x01, 0x24, 0x00, 0x30, 0x01}), 0, {1, 0}},
        {"message router, all",
         Cip(0x01, {0x20, 0x02, 0x24, 0x01}),
         0,
         {6, 0, 1, 0, 2, 0, 4, 0, 6, 0, 0xF5, 0, 0xF6, 0, 16, 0}},
        {"assembly 150 size", Cip(0x0E, {0x20, 0x04, 0x24, 150, 0x30, 0x04}), 0, {32, 0}},
        {"assembly class instances", Cip(0x0E, {0x20, 0x04, 0x24, 0x00, 0x30, 0x03}), 0, {6, 0}},
        {"connection manager open requests", Cip(0x0E, {0x20, 0x06, 0x24, 0x01, 0x30, 0x01}), 0, {0, 0}},
        {"TCP/IP inactivity time-out", Cip(0x0E, {0x20, 0xF5, 0x24, 0x01, 0x30, 13}), 0, {120, 0}},
        {"TCP/IP physical link",
         Cip(0x0E, {0x20, 0xF5, 0x24, 0x01, 0x30, 4}),
         0,
         {2, 0, 0x20, 0xF6, 0x24, 1}},
        {"TCP/IP address", Cip(0x0E, {0x20, 0xF5, 0x24, 0x01, 0x30, 5}), 0, {}},
        {"Ethernet link flags", Cip(0x0E, {0x20, 0xF6, 0x24, 0x01, 0x30, 2}), 0, {0x0F, 0, 0, 0}},
        {"an unknown attribute", Cip(0x0E, {0x20, 0x01, 0x24, 0x01, 0x30, 99}), 0x14, {}},
        {"an unknown class", Cip(0x0E, {0x20, 0x64, 0x24, 0x01, 0x30, 1}), 0x05, {}},
        {"an unknown instance", Cip(0x0E, {0x20, 0x01, 0x24, 0x02, 0x30, 1}), 0x05, {}},
        {"an unknown assembly", Cip(0x0E, {0x20, 0x04, 0x24, 99, 0x30, 3}), 0x05, {}},
        {"a multiple service packet", Cip(0x0A, {0x20, 0x02, 0x24, 0x01}), 0x08, {}},
        {"set the vendor", Cip(0x10, {0x20, 0x01, 0x24, 0x01, 0x30, 1}, {1, 0}), 0x0E, {}},
        {"set the input assembly", Cip(0x10, {0x20, 0x04, 0x24, 100, 0x30, 3}, Bytes(420, 0)), 0x0E, {}},
        {"set assembly 154 short", Cip(0x10, {0x20, 0x04, 0x24, 154, 0x30, 3}, Bytes(31, 0)), 0x13, {}},
        {"set assembly 154 long", Cip(0x10, {0x20, 0x04, 0x24, 154, 0x30, 3}, Bytes(33, 0)), 0x15, {}},
        {"set a time-out past an hour",
         Cip(0x10, {0x20, 0xF5, 0x24, 0x01, 0x30, 13}, {0x11, 0x0E}),
         0x09,
         {}},
        {"get without an attribute", Cip(0x0E, {0x20, 0x01, 0x24, 0x01}), 0x04, {}},
        {"a path longer than the request", {0x0E, 0x09, 0x20, 0x01}, 0x26, {}},
        {"a bad segment", Cip(0x0E, {0x20, 0x01, 0x91, 0x00}), 0x04, {}},
        {"a key of another device",
         Cip(0x0E, {0x34, 0x04, 1, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x01, 0x24, 0x01, 0x30, 1}),
         0x25,
         {}},
    };
    for (const auto& c : cases) {
        const Bytes reply = Unconnected(c.request);
        ASSERT_GE(reply.size(), 4U) << c.what;
        EXPECT_EQ(reply[0], c.request[0] | 0x80) << c.what;
        EXPECT_EQ(reply[2], c.status) << c.what;
        // Service data starts at offset 4, as none of the successful replies here carries extra
        // status words.
        if (!c.data.empty()) {
            EXPECT_EQ(Bytes(reply.begin() + 4, reply.end()), c.data) << c.what;
        }
    }
}

// The identity's reset closes every connection and answers success; type 1
// also puts the inactivity time-out back to 120 s; other types are refused.
TEST_F(EipAdapterRequests, TheIdentityResetClosesEveryConnection) {
    const Bytes identity{0x20, 0x01, 0x24, 0x01};
    const Bytes inactivity{0x20, 0xF5, 0x24, 0x01, 0x30, 13};
    // Reads the inactivity time-out back through the same explicit path, its value being the first
    // data of the reply.
    const auto timeout = [&] { return Get<std::uint16_t>(Unconnected(Cip(0x0E, inactivity)), 4); };
    // Set away from the default of 120 first, so that keeping it and restoring it can be told
    // apart.
    ASSERT_EQ(Unconnected(Cip(0x10, inactivity, {30, 0}))[2], 0);
    ASSERT_EQ(ForwardOpen(Open{})[2], 0);
    // No data byte means reset type 0.
    EXPECT_EQ(Unconnected(Cip(0x05, identity))[2], 0);
    EXPECT_EQ(events_, (std::vector<std::string>{"150 opened", "150 closed"}));
    EXPECT_EQ(timeout(), 30) << "type 0 keeps the settings";

    ASSERT_EQ(ForwardOpen(Open{})[2], 0) << "the connection point is free again";
    EXPECT_EQ(Unconnected(Cip(0x05, identity, {2}))[2], 0x20);
    // Two bytes are too much data, refused with 0x15 even though the first is a valid type.
    EXPECT_EQ(Unconnected(Cip(0x05, identity, {0, 0}))[2], 0x15);
    EXPECT_EQ(events_.size(), 3U) << "a refused reset closes nothing";
    EXPECT_EQ(Unconnected(Cip(0x05, identity, {1}))[2], 0);
    EXPECT_EQ(events_, (std::vector<std::string>{"150 opened", "150 closed", "150 opened", "150 closed"}));
    EXPECT_EQ(timeout(), 120);
}

TEST_F(EipAdapterRequests, ExplicitWritesReachTheAssembliesUnlessAConnectionFeedsThem) {
    // Attribute 3 of an assembly is its data.
    const Bytes control{0x20, 0x04, 0x24, 150, 0x30, 3};
    Bytes start(32, 0);
    start[0] = 1;
    EXPECT_EQ(Unconnected(Cip(0x10, control, start))[2], 0);
    EXPECT_EQ(output_[0], 1);
    // An explicit write raises the same callback as data received on a connection.
    EXPECT_EQ(written_, (std::vector<std::uint32_t>{150}));
    ASSERT_EQ(ForwardOpen(Open{})[2], 0);
    // Once the owner feeds assembly 150, an explicit write gets 0x10. The zeros sent here differ
    // from the 1 already stored, so the next check shows that nothing was copied.
    EXPECT_EQ(Unconnected(Cip(0x10, control, Bytes(32, 0)))[2], 0x10);
    EXPECT_EQ(output_[0], 1);
    // The refusal concerns the fed assembly, not all writes: another object still accepts one
    // while the connection is open.
    EXPECT_EQ(Unconnected(Cip(0x10, {0x20, 0xF5, 0x24, 0x01, 0x30, 13}, {30, 0}))[2], 0);
    const Bytes timeout = Unconnected(Cip(0x0E, {0x20, 0xF5, 0x24, 0x01, 0x30, 13}));
    EXPECT_EQ(Get<std::uint16_t>(timeout, 4), 30);
}

TEST_F(EipAdapterRequests, AClassThreeConnectionCarriesRequestsAndRepeatsTheAnswerToARepeat) {
    Open explicitOpen;
    explicitOpen.transport = 0xA3;
    explicitOpen.o_t_size = 500;
    explicitOpen.t_o_size = 500;
    explicitOpen.large = true;
    // Replaces the assembly path, so the consumed and configuration instances of Open play no
    // part.
    explicitOpen.path = Bytes{0x20, 0x02, 0x24, 0x01};  // the message router
    const Bytes opened = ForwardOpen(explicitOpen);
    ASSERT_EQ(opened[2], 0) << int(Extended(opened));
    const std::uint32_t oToT = Get<std::uint32_t>(opened, 4);
    // Builds a SendUnitData body: the address item 0xA1 holds the O->T identifier, and the data
    // item 0xB1 holds the sequence count before the request, hence the 2 added to its length. An
    // `id` of 0 stands for the connection just opened.
    const auto send = [&](std::uint16_t sequence, const Bytes& cip, std::uint32_t id = 0) {
        Bytes body;
        Put<std::uint32_t>(body, 0);
        Put<std::uint16_t>(body, 0);
        Put<std::uint16_t>(body, 2);
        Put<std::uint16_t>(body, 0xA1);
        Put<std::uint16_t>(body, 4);
        Put<std::uint32_t>(body, id != 0 ? id : oToT);
        Put<std::uint16_t>(body, 0xB1);
        Put<std::uint16_t>(body, static_cast<std::uint16_t>(cip.size() + 2));
        Put<std::uint16_t>(body, sequence);
        body.insert(body.end(), cip.begin(), cip.end());
        return Exchange(Frame(0x70, session_, body));
    };
    const Bytes name = send(1, Cip(0x0E, {0x20, 0x01, 0x24, 0x01, 0x30, 0x07}));
    ASSERT_GE(name.size(), 48U);
    EXPECT_EQ(Get<std::uint32_t>(name, 36), 0x7001U) << "answered on the T->O id";
    EXPECT_EQ(Get<std::uint16_t>(name, 44), 1) << "the sequence count";
    // The sequence count is at 44 and the CIP reply at 46; its 4-byte header and the name's length
    // byte put the text at 51.
    EXPECT_EQ(std::string(name.begin() + 51, name.end()), "Sensor3d");
    // A repeated sequence count gets the first answer, not a second run.
    EXPECT_EQ(Unconnected(Cip(0x10, {0x20, 0xF5, 0x24, 0x01, 0x30, 13}, {60, 0}))[2], 0);
    // A different request is sent under the old count on purpose. Getting the whole first frame
    // back shows that the count alone decides, and that the attribute was not read.
    const Bytes again = send(1, Cip(0x0E, {0x20, 0xF5, 0x24, 0x01, 0x30, 13}));
    EXPECT_EQ(again, name);
    // A connection of another identifier is not answered.
    EXPECT_TRUE(send(2, Cip(0x0E, {0x20, 0x01, 0x24, 0x01, 0x30, 0x07}), oToT + 100).empty());
}

TEST(EipAdapterDatagrams, ListIdentityNamesTheAddressItCameToAndOtherCommandsAreDropped) {
    // Never started and without callbacks: datagram commands need neither a listener nor a
    // session.
    EipAdapter adapter({0xFEED, 43, 1, 2, 3, 123456789U, "Sensor3d"}, {});
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7F000005);
    // The temporary frame lives until the end of the full expression, so its pointer is valid
    // during the call. `local` carries no port and no listener is bound, hence the zero port bytes
    // expected below.
    const Bytes identity = adapter.HandleEncapsulationDatagram(Frame(0x63, 0, {}).data(), 24, local);
    ASSERT_GT(identity.size(), 30U);
    EXPECT_EQ(Get<std::uint16_t>(identity, 2), identity.size() - 24);
    EXPECT_EQ(Get<std::uint16_t>(identity, 24), 1) << "one item";
    EXPECT_EQ(Get<std::uint16_t>(identity, 26), 0x0C);
    // The socket address, big endian: family, port, 127.0.0.5.
    EXPECT_EQ(Bytes(identity.begin() + 32, identity.begin() + 40), (Bytes{0, 2, 0, 0, 127, 0, 0, 5}));
    // The item's type, length and protocol version take 26 to 31 and the socket address 32 to 47,
    // so the vendor is at 48.
    EXPECT_EQ(Get<std::uint16_t>(identity, 48), 0xFEED);
    EXPECT_EQ(identity.back(), 3) << "operational";
    const Bytes services = adapter.HandleEncapsulationDatagram(Frame(0x04, 0, {}).data(), 24, local);
    EXPECT_EQ(Get<std::uint16_t>(services, 26), 0x0100);
    const Bytes interfaces = adapter.HandleEncapsulationDatagram(Frame(0x64, 0, {}).data(), 24, local);
    EXPECT_EQ(Get<std::uint16_t>(interfaces, 24), 0) << "no interface items";
    // Registering and the two data commands belong to a TCP session, so by datagram they get no
    // reply at all, not even an error.
    for (const std::uint16_t command : {0x65, 0x6F, 0x70, 0x01}) {
        const Bytes frame = Frame(command, 0, {1, 0, 0, 0});
        EXPECT_TRUE(adapter.HandleEncapsulationDatagram(frame.data(), frame.size(), local).empty())
            << command;
    }
    const Bytes cut = Frame(0x63, 0, {});
    // 20 bytes are less than the 24-byte header, so there is no complete command to answer.
    EXPECT_TRUE(adapter.HandleEncapsulationDatagram(cut.data(), 20, local).empty());
}

}  // namespace
}  // namespace Quorvane::outpro
