// Bytes a scanner sends to the EtherNet/IP adapter: the first byte picks
// encapsulation on TCP (sessions, identity, SendRRData with its CPF items,
// CIP paths with electronic keys, explicit services, Forward Open, large
// Forward Open and Forward Close, SendUnitData on class-3 connections), an
// encapsulation datagram on UDP (List Identity and the other list
// commands) or a class-1 I/O datagram; the rest goes to the adapter's
// handling; a fourth kind is a TCP session's stream, several frames back to
// back (a frame naming session 1 speaks for the session the stream
// registered), its connections closed at its end. The adapter keeps its
// state between inputs, so sequences open and feed connections.

#include "CommonLib/protocol/EipAdapter.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::array<std::uint8_t, 420 + 2> g_input{};
std::array<std::uint8_t, 32 + 2> g_output{};
std::array<std::uint8_t, 10 + 2> g_config{};
std::array<std::uint8_t, 32 + 2> g_explicit{};

Quorvane::outpro::EipAdapter& Adapter() {
    // Never started: no socket, only the handling of the bytes.
    static Quorvane::outpro::EipAdapter adapter = [] {
        return Quorvane::outpro::EipAdapter({0xFEED, 43, 1, 2, 3, 123456789U, "Sensor3d"}, {});
    }();
    static const bool made = [] {
        // Guard bytes after each buffer catch a write past its end.
        adapter.CreateAssembly(100, g_input.data(), 420);
        adapter.CreateAssembly(150, g_output.data(), 32);
        adapter.CreateAssembly(151, g_config.data(), 10);
        adapter.CreateAssembly(152, nullptr, 0);
        adapter.CreateAssembly(153, nullptr, 0);
        adapter.CreateAssembly(154, g_explicit.data(), 32);
        using Kind = Quorvane::outpro::EipAdapter::ConnectionKind;
        adapter.AddConnectionPoint(Kind::ExclusiveOwner, 150, 100, 151);
        adapter.AddConnectionPoint(Kind::InputOnly, 152, 100, 151);
        adapter.AddConnectionPoint(Kind::ListenOnly, 153, 100, 151);
        g_input[420] = g_input[421] = g_output[32] = g_output[33] = g_config[10] = g_config[11] = 0xA5;
        g_explicit[32] = g_explicit[33] = 0xA5;
        return true;
    }();
    (void)made;
    return adapter;
}

constexpr std::size_t kHeader = Quorvane::outpro::EipAdapter::kHeaderSize;

// A reply is empty or one whole frame whose length field is right.
void CheckReply(const std::vector<std::uint8_t>& reply) {
    if (!reply.empty() &&
        (reply.size() < kHeader || reply.size() != kHeader + (reply[2] | (reply[3] << 8)))) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    auto& adapter = Adapter();
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(0x7F000002);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7F000001);
    static std::uint32_t session = 0;
    const auto checkedFrame = [&](const std::uint8_t* frame, std::size_t length) {
        bool close = false;
        const auto reply = adapter.HandleEncapsulation(session, frame, length, peer, local, close);
        CheckReply(reply);
        if (close) {
            session = 0;
        }
    };
    switch (data[0] % 4) {
        case 0:
            checkedFrame(data + 1, size - 1);
            break;
        case 1:
            adapter.HandleIoDatagram(data + 1, size - 1, peer);
            break;
        case 2:
            CheckReply(adapter.HandleEncapsulationDatagram(data + 1, size - 1, local));
            break;
        default: {
            std::vector<std::uint8_t> stream(data + 1, data + size);
            std::size_t at = 0;
            while (at < stream.size()) {
                std::size_t length = stream.size() - at;
                if (length >= kHeader) {
                    length = std::min(length, kHeader + (stream[at + 2] | (stream[at + 3] << 8)));
                    if (stream[at + 4] == 1 && stream[at + 5] == 0 && stream[at + 6] == 0 &&
                        stream[at + 7] == 0) {
                        for (int i = 0; i < 4; ++i) {
                            stream[at + 4 + i] = static_cast<std::uint8_t>(session >> (8 * i));
                        }
                    }
                }
                checkedFrame(stream.data() + at, length);
                at += length;
            }
            adapter.Stop();
            session = 0;
            break;
        }
    }
    if (g_input[420] != 0xA5 || g_input[421] != 0xA5 || g_output[32] != 0xA5 || g_output[33] != 0xA5 ||
        g_config[10] != 0xA5 || g_config[11] != 0xA5 || g_explicit[32] != 0xA5 || g_explicit[33] != 0xA5) {
        std::abort();
    }
    return 0;
}
