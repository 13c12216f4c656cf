/*
 * Writes a capture file record by record while a test runs. The constructor puts down the file
 * header; after that each message is wrapped in an IPv4 header and a TCP or UDP header and
 * appended as one record. Both transports share the IP header builder and the record counter, so
 * records stand in the order of the calls, while the TCP sequence numbers advance only with TCP
 * payloads. The file's own fields are in the machine's byte order, the packet headers in network
 * order.
 */
#pragma once

// A small writer of the bytes a test exchanged over TCP as a capture file,
// for tools that decode captures offline: each message becomes one IPv4/TCP
// packet with fixed headers (no handshake; sequence numbers continue per
// direction); UDP datagrams of the same two hosts go in beside them.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace Quorvane::testing {

class PcapWriter {
public:
    // An existing file at the path is overwritten. The ports apply to the TCP packets only;
    // Datagram takes its own.
    PcapWriter(const std::string& path, std::uint16_t clientPort, std::uint16_t serverPort)
        : out_(path, std::ios::binary), client_port_(clientPort), server_port_(serverPort) {
        // A reader learns the byte order of the file from this first number, so it must go through
        // the same native-order Put32 as the fields after it.
        Put32(0xA1B2C3D4);  // microsecond time stamps, native order
        Put16(2);
        Put16(4);
        Put32(0);
        Put32(0);
        Put32(65535);
        Put32(101);  // raw IP
    }

    void FromClient(const std::vector<std::uint8_t>& payload) { Packet(payload, true); }
    void FromServer(const std::vector<std::uint8_t>& payload) { Packet(payload, false); }
    // A UDP datagram between the two hosts, on the given port at both ends.
    void Datagram(const std::vector<std::uint8_t>& payload, bool fromClient, std::uint16_t port) {
        // The 8 bytes of the UDP header count as payload of the IP packet: 10 bytes of data give a
        // UDP length of 18 and an IP length of 38.
        std::vector<std::uint8_t> packet = IpHeader(payload.size() + 8, fromClient, 17);
        const auto length = static_cast<std::uint16_t>(payload.size() + 8);
        const std::uint8_t udp[8] = {static_cast<std::uint8_t>(port >> 8),
                                     static_cast<std::uint8_t>(port),
                                     static_cast<std::uint8_t>(port >> 8),
                                     static_cast<std::uint8_t>(port),
                                     static_cast<std::uint8_t>(length >> 8),
                                     static_cast<std::uint8_t>(length),
                                     0,
                                     0};
        packet.insert(packet.end(), udp, udp + 8);
        packet.insert(packet.end(), payload.begin(), payload.end());
        Record(packet);
    }
    // Stream errors stick, so one call at the end also tells of a failed open or an earlier failed
    // write.
    bool Good() const { return out_.good(); }

private:
    static std::vector<std::uint8_t> IpHeader(std::size_t payloadSize, bool fromClient,
                                              std::uint8_t protocol) {
        std::vector<std::uint8_t> packet;
        // The field has 16 bits, so a TCP payload fits up to 65495 bytes (65535 less two headers
        // of 20) and a UDP payload up to 65507.
        const auto total = static_cast<std::uint16_t>(20 + payloadSize);
        const std::uint8_t ip[20] = {0x45,
                                     0,
                                     static_cast<std::uint8_t>(total >> 8),
                                     static_cast<std::uint8_t>(total),
                                     0,
                                     0,
                                     0x40,
                                     0,
                                     64,
                                     protocol,
                                     0,
                                     0,
                                     127,
                                     0,
                                     0,
                                     static_cast<std::uint8_t>(fromClient ? 2 : 1),
                                     127,
                                     0,
                                     0,
                                     static_cast<std::uint8_t>(fromClient ? 1 : 2)};
        packet.assign(ip, ip + 20);
        // The checksum is summed over the header while its own bytes 10 and 11 are still zero.
        std::uint32_t sum = 0;
        for (int i = 0; i < 20; i += 2) {
            sum += static_cast<std::uint32_t>(packet[i] << 8 | packet[i + 1]);
        }
        // Carries are added back in until 16 bits remain. A client's 3-byte TCP message has length
        // 43 and sums to 0x1C334; this folds to 0xC335, whose complement 0x3CCA is stored as 0x3C,
        // 0xCA.
        while (sum >> 16) {
            sum = (sum & 0xFFFF) + (sum >> 16);
        }
        packet[10] = static_cast<std::uint8_t>(~sum >> 8);
        packet[11] = static_cast<std::uint8_t>(~sum);
        return packet;
    }

    void Packet(const std::vector<std::uint8_t>& payload, bool fromClient) {
        std::vector<std::uint8_t> packet = IpHeader(payload.size() + 20, fromClient, 6);
        const std::uint16_t source = fromClient ? client_port_ : server_port_;
        const std::uint16_t target = fromClient ? server_port_ : client_port_;
        // A reference, because the sender's counter is advanced below; ack is a copy of how far
        // the other side has got.
        std::uint32_t& seq = fromClient ? client_seq_ : server_seq_;
        const std::uint32_t ack = fromClient ? server_seq_ : client_seq_;
        // Numbers are split high byte first by shifting, whatever the machine's own order. 0x50
        // stands for a header of five 32-bit words, so the payload starts right after these 20
        // bytes.
        const std::uint8_t tcp[20] = {static_cast<std::uint8_t>(source >> 8),
                                      static_cast<std::uint8_t>(source),
                                      static_cast<std::uint8_t>(target >> 8),
                                      static_cast<std::uint8_t>(target),
                                      static_cast<std::uint8_t>(seq >> 24),
                                      static_cast<std::uint8_t>(seq >> 16),
                                      static_cast<std::uint8_t>(seq >> 8),
                                      static_cast<std::uint8_t>(seq),
                                      static_cast<std::uint8_t>(ack >> 24),
                                      static_cast<std::uint8_t>(ack >> 16),
                                      static_cast<std::uint8_t>(ack >> 8),
                                      static_cast<std::uint8_t>(ack),
                                      0x50,
                                      0x18,
                                      0xFF,
                                      0xFF,
                                      0,
                                      0,
                                      0,
                                      0};
        packet.insert(packet.end(), tcp, tcp + 20);
        packet.insert(packet.end(), payload.begin(), payload.end());
        // Advanced only after the header has taken the old value. If the client sends 5 bytes
        // first, that packet has seq 1 and the server's next one acknowledges 6. An empty payload
        // writes a packet of headers alone and moves nothing.
        seq += static_cast<std::uint32_t>(payload.size());
        Record(packet);
    }

    void Record(const std::vector<std::uint8_t>& packet) {
        ++count_;
        Put32(count_);  // seconds: one packet per second
        Put32(0);
        // The stored and the original length are equal, since packets are never cut short.
        Put32(static_cast<std::uint32_t>(packet.size()));
        Put32(static_cast<std::uint32_t>(packet.size()));
        out_.write(reinterpret_cast<const char*>(packet.data()), static_cast<std::streamsize>(packet.size()));
        // Flushed per record, so the file can be decoded while the writer still exists.
        out_.flush();
    }
    void Put16(std::uint16_t value) { out_.write(reinterpret_cast<const char*>(&value), sizeof(value)); }
    void Put32(std::uint32_t value) { out_.write(reinterpret_cast<const char*>(&value), sizeof(value)); }

    std::ofstream out_;
    std::uint16_t client_port_;
    std::uint16_t server_port_;
    std::uint32_t client_seq_ = 1;
    std::uint32_t server_seq_ = 1;
    std::uint32_t count_ = 0;
};

}  // namespace Quorvane::testing
