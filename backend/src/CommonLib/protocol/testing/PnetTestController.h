#pragma once

// Test support: a PROFINET IO controller, written from the protocol's public
// definition. It finds the device by DCP, sets up an application relation
// over connectionless RPC (connect with the AR, IOCR, alarm CR and expected
// submodule blocks; record writes; parameter end; the device's application
// ready, answered; release), exchanges the cyclic frames and alarms, and
// reads records. It runs in memory, as the device's link, or on a network
// interface (raw frames and UDP 34964) of the namespace it was opened in;
// every frame it sees is kept for a capture.

#include "CommonLib/protocol/PnetStack.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::testing {

class PnetTestController : public outpro::PnetFrameLink {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Uuid = std::array<std::uint8_t, 16>;
    static constexpr std::array<std::uint8_t, 6> kDeviceMac{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    static constexpr std::array<std::uint8_t, 6> kControllerMac{0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
    static constexpr std::uint32_t kControllerIp = 0x0A000002;  // in memory
    static constexpr std::uint16_t kRpcPort = 34964;
    static constexpr std::uint16_t kOutputFrameId = 0x8001;
    static constexpr std::uint16_t kInputFrameId = 0x8002;
    static constexpr std::uint16_t kAlarmReference = 0x0003;
    static constexpr std::uint16_t kSessionKey = 0x0001;

    struct Status {
        std::uint8_t code = 0xFF;  // no answer
        std::uint8_t decode = 0;
        std::uint8_t code1 = 0;
        std::uint8_t code2 = 0;
        bool Ok() const { return code == 0 && decode == 0 && code1 == 0 && code2 == 0; }
    };
    struct Expected {
        std::uint16_t slot;
        std::uint32_t module_id;
        std::uint16_t subslot;
        std::uint32_t submodule_id;
        std::uint16_t input_length;
        std::uint16_t output_length;
    };
    // The sensor as its description file has it.
    static std::vector<Expected> StandardPlugging() {
        return {{0, 1, 0x0001, 0x0001, 0, 0}, {0, 1, 0x8000, 0x8000, 0, 0}, {0, 1, 0x8001, 0x8001, 0, 0},
                {1, 48, 1, 304, 0, 8},        {2, 49, 1, 305, 300, 0},      {3, 50, 1, 306, 45, 0}};
    }

    ~PnetTestController() override { CloseSockets(); }

    // Device side (in memory).
    std::array<std::uint8_t, 6> Mac() const override { return kDeviceMac; }
    void SendFrame(const Bytes& frame) override {
        Locked([&] {
            from_device_.push_back(frame);
            capture_.push_back(frame);
        });
    }
    bool ReceiveFrame(Bytes& frame) override { return Pop(to_device_, frame); }
    void SendDatagram(const outpro::PnetEndpoint&, const Bytes& datagram) override {
        Locked([&] {
            datagrams_.push_back(datagram);
            capture_.push_back(UdpFrame(datagram, false));
        });
    }
    bool ReceiveDatagram(Bytes& datagram, outpro::PnetEndpoint& from) override {
        from = {kControllerIp, kRpcPort};
        return Pop(to_device_datagrams_, datagram);
    }

    // On a network interface: raw frames on it, RPC to the device's address.
    bool OpenSockets(const std::string& interfaceName, std::uint32_t deviceIp) {
        raw_ = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
        udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, interfaceName.c_str(), IFNAMSIZ - 1);
        if (raw_ < 0 || udp_ < 0 || ioctl(raw_, SIOCGIFINDEX, &request) != 0) {
            return false;
        }
        index_ = request.ifr_ifindex;
        if (ioctl(raw_, SIOCGIFHWADDR, &request) != 0) {
            return false;
        }
        std::memcpy(own_mac_.data(), request.ifr_hwaddr.sa_data, 6);
        sockaddr_ll bound{};
        bound.sll_family = AF_PACKET;
        bound.sll_protocol = htons(ETH_P_ALL);
        bound.sll_ifindex = index_;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kRpcPort);
        if (bind(raw_, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)) != 0 ||
            bind(udp_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            return false;
        }
        device_ip_ = deviceIp;
        pump_running_ = true;
        pump_ = std::thread([this] { Pump(); });
        return true;
    }
    void CloseSockets() {
        pump_running_ = false;
        if (pump_.joinable()) {
            pump_.join();
        }
        for (int* fd : {&raw_, &udp_}) {
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
        }
    }

    // Controller side: frames.
    void Send(const Bytes& frame) {
        if (raw_ >= 0) {
            sockaddr_ll to{};
            to.sll_family = AF_PACKET;
            to.sll_ifindex = index_;
            to.sll_halen = 6;
            std::memcpy(to.sll_addr, frame.data(), 6);
            sendto(raw_, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
            // A socket does not get back what it sent itself.
            Locked([&] { capture_.push_back(frame); });
            return;
        }
        Locked([&] {
            to_device_.push_back(frame);
            capture_.push_back(frame);
        });
    }
    // Waits (generously) until the condition over the controller's state holds.
    bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, done);
    }
    // The device's frames; read under WaitUntil or after it.
    std::deque<Bytes> from_device_;
    std::vector<Bytes> Capture() {
        std::lock_guard<std::mutex> lock(mutex_);
        return capture_;
    }
    // The oldest device frame with this frame id, waiting for one.
    Bytes NextFrame(std::uint16_t frameId) {
        Bytes found;
        WaitUntil([&] {
            while (!from_device_.empty()) {
                Bytes frame = std::move(from_device_.front());
                from_device_.pop_front();
                if (frame.size() >= 16 && (frame[14] << 8 | frame[15]) == frameId) {
                    found = std::move(frame);
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // DCP.
    Bytes Header(std::uint16_t frameId, const std::array<std::uint8_t, 6>& destination) const {
        Bytes frame(destination.begin(), destination.end());
        const auto& own = raw_ >= 0 ? own_mac_ : kControllerMac;
        frame.insert(frame.end(), own.begin(), own.end());
        Put16(frame, 0x8892);
        Put16(frame, frameId);
        return frame;
    }
    // A DCP request: service, xid, the blocks as sent.
    Bytes Dcp(std::uint16_t frameId, std::uint8_t service, std::uint32_t xid, const Bytes& blocks) const {
        const std::array<std::uint8_t, 6> multicast{0x01, 0x0E, 0xCF, 0x00, 0x00, 0x00};
        Bytes frame = Header(frameId, frameId == 0xFEFE ? multicast : device_mac_);
        frame.push_back(service);
        frame.push_back(0);
        Put32(frame, xid);
        Put16(frame, frameId == 0xFEFE ? 1 : 0);  // response delay
        Put16(frame, static_cast<std::uint16_t>(blocks.size()));
        frame.insert(frame.end(), blocks.begin(), blocks.end());
        frame.resize(std::max<std::size_t>(frame.size(), 60), 0);
        return frame;
    }
    Bytes IdentifyAll(std::uint32_t xid) const { return Dcp(0xFEFE, 5, xid, {0xFF, 0xFF, 0x00, 0x00}); }
    Bytes SetName(std::uint32_t xid, const std::string& name) const {
        Bytes blocks{0x02, 0x02};
        Put16(blocks, static_cast<std::uint16_t>(name.size() + 2));
        Put16(blocks, 0x0001);  // permanent
        blocks.insert(blocks.end(), name.begin(), name.end());
        if (blocks.size() % 2 != 0) {
            blocks.push_back(0);
        }
        return Dcp(0xFEFD, 4, xid, blocks);
    }
    // Identify: the answering device's address becomes the one spoken to.
    bool Identify(std::uint32_t xid, std::string& stationName) {
        Send(IdentifyAll(xid));
        const Bytes answer = NextFrame(0xFEFF);
        if (answer.size() < 26) {
            return false;
        }
        std::copy(answer.begin() + 6, answer.begin() + 12, device_mac_.begin());
        for (std::size_t at = 26; at + 4 <= answer.size();) {
            const std::size_t length = answer[at + 2] << 8 | answer[at + 3];
            if (at + 4 + length > answer.size()) {
                return false;
            }
            if (answer[at] == 2 && answer[at + 1] == 2 && length >= 2) {
                stationName.assign(answer.begin() + static_cast<long>(at) + 6,
                                   answer.begin() + static_cast<long>(at + 4 + length));
            }
            at += 4 + length + length % 2;
        }
        return true;
    }

    // The relation.
    struct Relation {
        Status status;
        std::uint16_t input_frame_id = 0;
        std::uint16_t output_frame_id = 0;
        std::uint16_t input_length = 0;
        std::uint16_t output_length = 0;
    };
    Relation Connect(const std::vector<Expected>& plugging = StandardPlugging(),
                     std::uint16_t reduction = 32) {
        const Uuid previous = ar_uuid_;
        ar_uuid_ = NewUuid();
        object_uuid_ = NewUuid();
        plugging_ = plugging;
        Bytes blocks = ArBlock();
        Layout(true, blocks, reduction);
        Layout(false, blocks, reduction);
        Append(blocks, AlarmCrBlock());
        for (std::size_t i = 0; i < plugging.size();) {
            std::size_t end = i;
            while (end < plugging.size() && plugging[end].slot == plugging[i].slot) {
                ++end;
            }
            Append(blocks, ExpectedBlock(i, end));
            i = end;
        }
        Relation relation;
        const auto answer = Call(0, blocks, relation.status);
        if (!answer || !relation.status.Ok()) {
            ar_uuid_ = previous;  // the relation held before stays the one spoken of
            return relation;
        }
        for (std::size_t at = 0; at + 6 <= answer->size();) {
            const std::uint16_t type = Get16(*answer, at);
            const std::size_t length = Get16(*answer, at + 2);
            if (type == 0x8102 && at + 12 <= answer->size()) {
                (Get16(*answer, at + 6) == 1 ? relation.input_frame_id : relation.output_frame_id) =
                    Get16(*answer, at + 10);
            }
            at += 4 + length;
        }
        relation.input_length = input_length_;
        relation.output_length = output_length_;
        output_frame_id_ = relation.output_frame_id;
        return relation;
    }
    // A relation whose both directions run at a cycle of `milliseconds`: a
    // send clock of 1 ms and that reduction ratio.
    Relation ConnectWithCycle(std::uint16_t milliseconds,
                              const std::vector<Expected>& plugging = StandardPlugging()) {
        return Connect(plugging, milliseconds);
    }
    // The cycle counter of one of the device's input frames of the relation.
    std::uint16_t InputCycleCounter(const Bytes& frame) const { return Get16(frame, 16 + input_length_); }
    Status Write(std::uint16_t slot, std::uint16_t subslot, std::uint16_t index, const Bytes& data) {
        Bytes blocks = RecordHeader(0x0008, slot, subslot, index, static_cast<std::uint32_t>(data.size()));
        Append(blocks, data);
        Status status;
        Call(3, blocks, status);
        return status;
    }
    // Two records in one write.
    Status WriteMultiple(std::uint16_t slot, std::uint16_t subslot,
                         const std::vector<std::pair<std::uint16_t, Bytes>>& records) {
        Bytes inner;
        for (const auto& [index, data] : records) {
            Append(inner,
                   RecordHeader(0x0008, slot, subslot, index, static_cast<std::uint32_t>(data.size())));
            Append(inner, data);
            inner.resize((inner.size() + 3) / 4 * 4, 0);
        }
        Bytes blocks = RecordHeader(0x0008, 0xFFFF, 0xFFFF, 0xE040, static_cast<std::uint32_t>(inner.size()));
        Status status;
        Call(3, Join(blocks, inner), status);
        return status;
    }
    Status Read(std::uint16_t slot, std::uint16_t subslot, std::uint16_t index, std::uint32_t length,
                Bytes& data, bool implicit = false) {
        Status status;
        const auto answer =
            Call(implicit ? 5 : 2, RecordHeader(0x0009, slot, subslot, index, length), status);
        data.clear();
        if (answer && answer->size() >= 64) {
            data.assign(answer->begin() + 64, answer->end());
        }
        return status;
    }
    Status PrmEnd() { return ControlCall(4, 0x0110, 0x0001); }
    Status Release() { return ControlCall(1, 0x0114, 0x0004); }
    // Waits for the device's application-ready request and answers it done.
    bool AnswerApplicationReady() {
        Bytes request;
        const bool got = WaitUntil([&] {
            while (!datagrams_.empty()) {
                Bytes datagram = std::move(datagrams_.front());
                datagrams_.pop_front();
                if (datagram.size() >= 80 + 20 + 32 && datagram[1] == 0 && Get16Le(datagram, 68) == 4 &&
                    Get16(datagram, 100) == 0x0112) {
                    request = std::move(datagram);
                    return true;
                }
            }
            return false;
        });
        if (!got) {
            return false;
        }
        ready_requests_ += 1;
        Bytes response(request.begin(), request.begin() + 80);
        response[1] = 2;     // response
        response[2] = 0x0A;  // last fragment, no fragment acknowledge
        Bytes block(request.begin() + 100, request.begin() + 132);
        Set16(block, 0, 0x8112);
        Set16(block, 28, 0x0008);  // done
        Bytes body{0, 0, 0, 0};
        PutNdr(body, static_cast<std::uint32_t>(block.size()), static_cast<std::uint32_t>(block.size()));
        Append(body, block);
        Set16Le(response, 74, static_cast<std::uint16_t>(body.size()));
        SendToDevice(Join(response, body));
        return true;
    }
    int ready_requests_ = 0;

    // Cyclic data: the control bytes of the standard plugging.
    Bytes Output(const std::array<std::uint8_t, 8>& control, std::uint16_t cycle,
                 std::uint8_t dataStatus = 0x35) const {
        Bytes frame = Header(output_frame_id_, device_mac_);
        frame.insert(frame.end(), control.begin(), control.end());
        frame.push_back(0x80);               // IOPS
        frame.insert(frame.end(), 5, 0x80);  // IOCS of the others
        frame.resize(16 + std::max<std::size_t>(output_length_, 40), 0);
        Put16(frame, cycle);
        frame.push_back(dataStatus);
        frame.push_back(0x00);
        return frame;
    }

    // An alarm frame to the device on the low-priority endpoint, up to its variable part.
    Bytes AlarmFrame(std::uint16_t deviceReference, std::uint8_t versionAndType, std::uint8_t flags,
                     std::uint16_t sendSequence, std::uint16_t ackSequence) const {
        Bytes frame = Header(0xFE01, device_mac_);
        Put16(frame, deviceReference);
        Put16(frame, kAlarmReference);
        frame.push_back(versionAndType);
        frame.push_back(flags);
        Put16(frame, sendSequence);
        Put16(frame, ackSequence);
        return frame;
    }
    // Alarms: a process alarm to the device (version 1, data; window 1, acknowledge wanted).
    Bytes AlarmNotification(std::uint16_t sequence, std::uint16_t deviceReference) const {
        Bytes frame = AlarmFrame(deviceReference, 0x11, 0x11, sequence, 0xFFFE);
        Bytes block = Block(0x0002, [](Bytes& out) {
            Put16(out, 0x0002);  // process alarm
            Put32(out, 0);
            Put16(out, 2);
            Put16(out, 1);
            Put32(out, 49);
            Put32(out, 305);
            Put16(out, 0x8001);  // specifier: sequence 1, channel diagnosis
        });
        Put16(frame, static_cast<std::uint16_t>(block.size()));
        Append(frame, block);
        frame.resize(std::max<std::size_t>(frame.size(), 60), 0);
        return frame;
    }
    // The transport's acknowledge of the device's alarm frame with that sequence number.
    Bytes AlarmTransportAck(std::uint16_t sequence, std::uint16_t deviceReference) const {
        Bytes frame = AlarmFrame(deviceReference, 0x13, 0x00, 0xFFFF, sequence);  // version 1, acknowledge
        Put16(frame, 0);
        frame.resize(60, 0);
        return frame;
    }
    Bytes AlarmError(std::uint16_t deviceReference) const {
        Bytes frame = AlarmFrame(deviceReference, 0x14, 0x01, 0xFFFF, 0xFFFE);  // version 1, error
        Put16(frame, 4);
        frame.insert(frame.end(), {0xCF, 0x81, 0xFD, 0x05});
        frame.resize(60, 0);
        return frame;
    }

    static std::uint16_t Get16(const Bytes& bytes, std::size_t at) {
        return static_cast<std::uint16_t>(bytes.at(at) << 8 | bytes.at(at + 1));
    }
    static std::uint32_t Get32(const Bytes& bytes, std::size_t at) {
        return static_cast<std::uint32_t>(Get16(bytes, at)) << 16 | Get16(bytes, at + 2);
    }
    static std::uint64_t Get64(const Bytes& bytes, std::size_t at) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < 8; ++i) {
            value = value << 8 | bytes.at(at + i);
        }
        return value;
    }

    // A capture file of every frame seen (Ethernet link type).
    bool WriteCapture(const std::string& path) {
        std::ofstream out(path, std::ios::binary);
        const std::uint32_t header[] = {0xA1B2C3D4, 0x00040002, 0, 0, 65535, 1};
        out.write(reinterpret_cast<const char*>(header), sizeof(header));
        std::uint32_t tick = 0;
        for (const Bytes& frame : Capture()) {
            ++tick;
            const std::uint32_t record[] = {tick / 1000, tick % 1000 * 1000,
                                            static_cast<std::uint32_t>(frame.size()),
                                            static_cast<std::uint32_t>(frame.size())};
            out.write(reinterpret_cast<const char*>(record), sizeof(record));
            out.write(reinterpret_cast<const char*>(frame.data()),
                      static_cast<std::streamsize>(frame.size()));
        }
        return out.good();
    }

private:
    static void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
    static Bytes Join(Bytes left, const Bytes& right) {
        Append(left, right);
        return left;
    }
    static void Put16(Bytes& out, std::uint16_t value) {
        out.push_back(static_cast<std::uint8_t>(value >> 8));
        out.push_back(static_cast<std::uint8_t>(value));
    }
    static void Put32(Bytes& out, std::uint32_t value) {
        Put16(out, static_cast<std::uint16_t>(value >> 16));
        Put16(out, static_cast<std::uint16_t>(value));
    }
    static void Put32Le(Bytes& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    static void Set16(Bytes& bytes, std::size_t at, std::uint16_t value) {
        bytes.at(at) = static_cast<std::uint8_t>(value >> 8);
        bytes.at(at + 1) = static_cast<std::uint8_t>(value);
    }
    static void Set16Le(Bytes& bytes, std::size_t at, std::uint16_t value) {
        bytes.at(at) = static_cast<std::uint8_t>(value);
        bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
    }
    static std::uint16_t Get16Le(const Bytes& bytes, std::size_t at) {
        return static_cast<std::uint16_t>(bytes.at(at + 1) << 8 | bytes.at(at));
    }
    static std::uint32_t Get32Le(const Bytes& bytes, std::size_t at) {
        return static_cast<std::uint32_t>(Get16Le(bytes, at + 2)) << 16 | Get16Le(bytes, at);
    }
    // The NDR array head after the status or the maximum.
    static void PutNdr(Bytes& out, std::uint32_t length, std::uint32_t maximum) {
        Put32Le(out, length);
        Put32Le(out, maximum);
        Put32Le(out, 0);
        Put32Le(out, length);
    }
    // A UUID in a little-endian datagram: its first three fields reversed.
    static void PutUuidLe(Bytes& out, const Uuid& id) {
        const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
        for (int i : order) {
            out.push_back(id[static_cast<std::size_t>(i)]);
        }
    }
    Uuid NewUuid() {
        Uuid id{};
        const std::uint64_t seed =
            ++uuid_count_ * 0x9E3779B97F4A7C15ULL ^
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (std::size_t i = 0; i < 16; ++i) {
            id[i] = static_cast<std::uint8_t>((seed >> (8 * (i % 8))) ^ (i * 37));
        }
        id[6] = static_cast<std::uint8_t>((id[6] & 0x0F) | 0x40);
        id[8] = static_cast<std::uint8_t>((id[8] & 0x3F) | 0x80);
        return id;
    }
    static Bytes Block(std::uint16_t type, const std::function<void(Bytes&)>& fill) {
        Bytes content;
        fill(content);
        Bytes out;
        Put16(out, type);
        Put16(out, static_cast<std::uint16_t>(content.size() + 2));
        out.push_back(1);
        out.push_back(0);
        return Join(out, content);
    }
    Bytes ArBlock() const {
        return Block(0x0101, [this](Bytes& out) {
            Put16(out, 0x0001);  // IOCAR single
            out.insert(out.end(), ar_uuid_.begin(), ar_uuid_.end());
            Put16(out, kSessionKey);
            const auto& own = raw_ >= 0 ? own_mac_ : kControllerMac;
            out.insert(out.end(), own.begin(), own.end());
            out.insert(out.end(), object_uuid_.begin(), object_uuid_.end());
            Put32(out, 0x40000111);  // supervisor takeover not allowed, state active, startup advanced
            Put16(out, 600);         // activity time-out: 60 s
            Put16(out, 0x8892);
            const std::string name = "test-controller";
            Put16(out, static_cast<std::uint16_t>(name.size()));
            out.insert(out.end(), name.begin(), name.end());
        });
    }
    // An IOCR block laid out from the plugging as a controller does from the
    // description: data and status of one direction in plugging order, then
    // the consumer statuses of the other.
    void Layout(bool input, Bytes& blocks, std::uint16_t reduction) {
        struct Object {
            std::uint16_t slot, subslot, offset;
        };
        std::vector<Object> data;
        std::vector<Object> iocs;
        std::uint16_t at = 0;
        for (const Expected& sub : plugging_) {
            const bool isOutput = sub.output_length > 0;
            if (isOutput != input) {
                data.push_back({sub.slot, sub.subslot, at});
                at = static_cast<std::uint16_t>(at + (input ? sub.input_length : sub.output_length) + 1);
            }
        }
        for (const Expected& sub : plugging_) {
            if ((sub.output_length > 0) == input) {
                iocs.push_back({sub.slot, sub.subslot, at++});
            }
        }
        const std::uint16_t length = std::max<std::uint16_t>(at, 40);
        (input ? input_length_ : output_length_) = length;
        Append(blocks, Block(0x0102, [&](Bytes& out) {
                   Put16(out, input ? 1 : 2);
                   Put16(out, input ? 1 : 2);  // reference
                   Put16(out, 0x8892);
                   Put32(out, 0x00000002);  // RT class 1
                   Put16(out, length);
                   Put16(out, input ? kInputFrameId : kOutputFrameId);
                   Put16(out, 32);  // 1 ms send clock
                   Put16(out, reduction);
                   Put16(out, 1);
                   Put16(out, 0);
                   Put32(out, 0xFFFFFFFF);  // send offset: best effort
                   Put16(out, 10);          // watchdog factor
                   Put16(out, 10);          // data hold factor
                   Put16(out, 0xC000);      // priority 6
                   out.insert(out.end(), 6, 0);
                   Put16(out, 1);  // one API
                   Put32(out, 0);
                   Put16(out, static_cast<std::uint16_t>(data.size()));
                   for (const Object& object : data) {
                       Put16(out, object.slot);
                       Put16(out, object.subslot);
                       Put16(out, object.offset);
                   }
                   Put16(out, static_cast<std::uint16_t>(iocs.size()));
                   for (const Object& object : iocs) {
                       Put16(out, object.slot);
                       Put16(out, object.subslot);
                       Put16(out, object.offset);
                   }
               }));
    }
    static Bytes AlarmCrBlock() {
        return Block(0x0103, [](Bytes& out) {
            Put16(out, 1);
            Put16(out, 0x8892);
            Put32(out, 0);
            Put16(out, 1);  // time-out factor: 100 ms
            Put16(out, 3);  // retries
            Put16(out, kAlarmReference);
            Put16(out, 200);
            Put16(out, 0xC000);
            Put16(out, 0xA000);
        });
    }
    Bytes ExpectedBlock(std::size_t begin, std::size_t end) const {
        return Block(0x0104, [&](Bytes& out) {
            Put16(out, 1);
            Put32(out, 0);
            Put16(out, plugging_[begin].slot);
            Put32(out, plugging_[begin].module_id);
            Put16(out, 0);
            Put16(out, static_cast<std::uint16_t>(end - begin));
            for (std::size_t i = begin; i < end; ++i) {
                const Expected& sub = plugging_[i];
                const bool output = sub.output_length > 0;
                Put16(out, sub.subslot);
                Put32(out, sub.submodule_id);
                Put16(out, output ? 2 : (sub.input_length > 0 ? 1 : 0));
                Put16(out, output ? 2 : 1);
                Put16(out, output ? sub.output_length : sub.input_length);
                out.push_back(1);
                out.push_back(1);
            }
        });
    }
    Bytes RecordHeader(std::uint16_t type, std::uint16_t slot, std::uint16_t subslot, std::uint16_t index,
                       std::uint32_t length) {
        return Block(type, [&](Bytes& out) {
            Put16(out, ++record_sequence_);
            out.insert(out.end(), ar_uuid_.begin(), ar_uuid_.end());
            Put32(out, 0);
            Put16(out, slot);
            Put16(out, subslot);
            Put16(out, 0);
            Put16(out, index);
            Put32(out, length);
            out.insert(out.end(), 24, 0);
        });
    }
    Status ControlCall(std::uint16_t opnum, std::uint16_t type, std::uint16_t command) {
        const Bytes block = Block(type, [&](Bytes& out) {
            Put16(out, 0);
            out.insert(out.end(), ar_uuid_.begin(), ar_uuid_.end());
            Put16(out, kSessionKey);
            Put16(out, 0);
            Put16(out, command);
            Put16(out, 0);
        });
        Status status;
        Call(opnum, block, status);
        return status;
    }
    // One request and its answer's blocks; the request goes again when no
    // answer comes within two seconds.
    std::optional<Bytes> Call(std::uint16_t opnum, const Bytes& blocks, Status& status) {
        const Uuid activity = NewUuid();
        Bytes request{4, 0, 0x20, 0, 0x10, 0, 0, 0};
        const Uuid device = {0xDE, 0xA0, 0x00, 0x00, 0x6C, 0x97, 0x11, 0xD1,
                             0x82, 0x71, 0x00, 0x01, 0xBE, 0xEF, 0xFE, 0xED};
        const Uuid interface = {0xDE, 0xA0, 0x00, 0x01, 0x6C, 0x97, 0x11, 0xD1,
                                0x82, 0x71, 0x00, 0xA0, 0x24, 0x42, 0xDF, 0x7D};
        PutUuidLe(request, device);
        PutUuidLe(request, interface);
        PutUuidLe(request, activity);
        Put32Le(request, 0);                 // server boot time
        Put32Le(request, 1);                 // interface version
        Put32Le(request, ++call_sequence_);  // sequence
        request.push_back(static_cast<std::uint8_t>(opnum));
        request.push_back(0);
        request.insert(request.end(), {0xFF, 0xFF, 0xFF, 0xFF});
        Bytes body;
        Put32Le(body, 1024);  // room for the answer
        PutNdr(body, static_cast<std::uint32_t>(blocks.size()), 1024);
        Append(body, blocks);
        request.push_back(static_cast<std::uint8_t>(body.size()));
        request.push_back(static_cast<std::uint8_t>(body.size() >> 8));
        request.insert(request.end(), {0, 0, 0, 0});
        Append(request, body);
        Bytes activityLe;
        PutUuidLe(activityLe, activity);
        for (int attempt = 0; attempt < 10; ++attempt) {
            SendToDevice(request);
            Bytes answer;
            const bool got = WaitUntil(
                [&] {
                    for (auto at = datagrams_.begin(); at != datagrams_.end(); ++at) {
                        if (at->size() >= 100 && (*at)[1] == 2 &&
                            std::equal(activityLe.begin(), activityLe.end(), at->begin() + 40)) {
                            answer = std::move(*at);
                            datagrams_.erase(at);
                            return true;
                        }
                    }
                    return false;
                },
                std::chrono::seconds(2));
            if (!got) {
                continue;
            }
            // The status is one 32-bit value, ErrorCode its most significant
            // byte, in the answer's byte order.
            const bool little = (answer[4] & 0xF0) == 0x10;
            const std::uint32_t value = little ? Get32Le(answer, 80) : Get32(answer, 80);
            status = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                      static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
            const std::uint32_t count = Get32Le(answer, 96);
            if (100 + std::size_t{count} > answer.size()) {
                return std::nullopt;
            }
            return Bytes(answer.begin() + 100, answer.begin() + 100 + count);
        }
        return std::nullopt;
    }
    void SendToDevice(const Bytes& datagram) {
        if (udp_ >= 0) {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(device_ip_);
            to.sin_port = htons(kRpcPort);
            sendto(udp_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
            return;
        }
        Locked([&] {
            to_device_datagrams_.push_back(datagram);
            capture_.push_back(UdpFrame(datagram, true));
        });
    }
    // An in-memory datagram as the frame it would be: Ethernet, IPv4 between
    // 10.0.0.2 (controller) and 10.0.0.1 (device), UDP 34964 both ends.
    static Bytes UdpFrame(const Bytes& datagram, bool toDevice) {
        Bytes frame(toDevice ? kDeviceMac.begin() : kControllerMac.begin(),
                    toDevice ? kDeviceMac.end() : kControllerMac.end());
        const auto& source = toDevice ? kControllerMac : kDeviceMac;
        frame.insert(frame.end(), source.begin(), source.end());
        Put16(frame, 0x0800);
        Bytes ip{0x45, 0};
        Put16(ip, static_cast<std::uint16_t>(28 + datagram.size()));
        ip.insert(ip.end(), {0, 0, 0x40, 0, 64, 17, 0, 0});
        Put32(ip, toDevice ? kControllerIp : kControllerIp - 1);
        Put32(ip, toDevice ? kControllerIp - 1 : kControllerIp);
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < ip.size(); i += 2) {
            sum += Get16(ip, i);
        }
        sum = (sum & 0xFFFF) + (sum >> 16);
        Set16(ip, 10, static_cast<std::uint16_t>(~(sum + (sum >> 16))));
        Append(frame, ip);
        Put16(frame, kRpcPort);
        Put16(frame, kRpcPort);
        Put16(frame, static_cast<std::uint16_t>(8 + datagram.size()));
        Put16(frame, 0);  // no checksum
        Append(frame, datagram);
        return frame;
    }
    void Pump() {
        Bytes buffer(65536);
        while (pump_running_) {
            pollfd fds[2] = {{raw_, POLLIN, 0}, {udp_, POLLIN, 0}};
            if (poll(fds, 2, 100) <= 0) {
                continue;
            }
            if ((fds[0].revents & POLLIN) != 0) {
                sockaddr_ll from{};
                socklen_t size = sizeof(from);
                const ssize_t got = recvfrom(raw_, buffer.data(), buffer.size(), 0,
                                             reinterpret_cast<sockaddr*>(&from), &size);
                if (got > 0) {
                    Bytes frame(buffer.begin(), buffer.begin() + got);
                    const bool incoming = from.sll_pkttype != PACKET_OUTGOING;
                    Locked([&] {
                        capture_.push_back(frame);
                        if (incoming && frame.size() >= 16 && Get16(frame, 12) == 0x8892) {
                            from_device_.push_back(frame);
                        }
                    });
                }
            }
            if ((fds[1].revents & POLLIN) != 0) {
                const ssize_t got = recv(udp_, buffer.data(), buffer.size(), 0);
                if (got > 0) {
                    Locked([&] { datagrams_.emplace_back(buffer.begin(), buffer.begin() + got); });
                }
            }
        }
    }
    bool Pop(std::deque<Bytes>& queue, Bytes& out) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue.empty()) {
            return false;
        }
        out = std::move(queue.front());
        queue.pop_front();
        return true;
    }
    template <class F>
    void Locked(F change) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            change();
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Bytes> to_device_;            // guarded by mutex_
    std::deque<Bytes> to_device_datagrams_;  // guarded by mutex_
    std::deque<Bytes> datagrams_;            // from the device; guarded by mutex_
    std::vector<Bytes> capture_;             // guarded by mutex_
    std::array<std::uint8_t, 6> device_mac_ = kDeviceMac;
    std::array<std::uint8_t, 6> own_mac_{};
    std::uint16_t output_frame_id_ = kOutputFrameId;
    std::uint16_t input_length_ = 0;
    std::uint16_t output_length_ = 40;
    std::vector<Expected> plugging_;
    Uuid ar_uuid_{};
    Uuid object_uuid_{};
    std::uint64_t uuid_count_ = 0;
    std::uint16_t record_sequence_ = 0;
    std::uint32_t call_sequence_ = 0;
    int raw_ = -1;
    int udp_ = -1;
    int index_ = 0;
    std::uint32_t device_ip_ = 0;
    std::atomic<bool> pump_running_{false};
    std::thread pump_;
};

}  // namespace Quorvane::testing
