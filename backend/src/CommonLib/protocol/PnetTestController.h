#pragma once

// Test support: the controller side of a PROFINET device's frame link, in
// memory. The test drives it as a controller would (DCP requests, the
// connection's events, cyclic output frames) and reads what the device sent;
// every frame both ways is kept for a capture.

#include "CommonLib/protocol/PnetStack.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace Quorvane::testing {

class PnetTestController : public outpro::PnetFrameLink {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr std::array<std::uint8_t, 6> kDeviceMac{0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    static constexpr std::array<std::uint8_t, 6> kControllerMac{0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
    static constexpr std::uint16_t kOutputFrameId = 0x8001;
    static constexpr std::uint16_t kInputFrameId = 0x8002;

    struct RecordAnswer {
        std::uint32_t sequence = 0;
        std::uint32_t status = 0;
        Bytes data;
    };

    // Device side.
    std::array<std::uint8_t, 6> Mac() const override { return kDeviceMac; }
    void SendFrame(const Bytes& frame) override {
        Locked([&] {
            from_device_.push_back(frame);
            capture_.push_back(frame);
        });
    }
    bool ReceiveFrame(Bytes& frame) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (to_device_.empty()) {
            return false;
        }
        frame = std::move(to_device_.front());
        to_device_.pop_front();
        return true;
    }
    bool PollEvent(outpro::PnetLinkEvent& event) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (events_.empty()) {
            return false;
        }
        event = std::move(events_.front());
        events_.pop_front();
        return true;
    }
    void RecordReadAnswer(std::uint32_t, std::uint32_t sequence, std::uint32_t status,
                          const Bytes& data) override {
        Locked([&] { reads_.push_back({sequence, status, data}); });
    }
    void RecordWriteAnswer(std::uint32_t, std::uint32_t sequence, std::uint32_t status) override {
        Locked([&] { writes_.push_back({sequence, status, {}}); });
    }
    void ApplicationReady(std::uint32_t arep) override {
        Locked([&] { ready_.push_back(arep); });
    }
    void AlarmAck(std::uint32_t arep, const std::array<std::uint32_t, 4>&) override {
        Locked([&] { acks_.push_back(arep); });
    }
    void Aborted(std::uint32_t arep) override {
        Locked([&] { aborted_.push_back(arep); });
    }

    // Controller side.
    void Send(const Bytes& frame) {
        Locked([&] {
            to_device_.push_back(frame);
            capture_.push_back(frame);
        });
    }
    void Post(outpro::PnetLinkEvent event) {
        Locked([&] { events_.push_back(std::move(event)); });
    }
    // Waits (generously) until the condition over the link's state holds.
    bool WaitUntil(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), done);
    }
    // The device's frames and answers; read under WaitUntil or after it.
    std::deque<Bytes> from_device_;
    std::vector<RecordAnswer> reads_;
    std::vector<RecordAnswer> writes_;
    std::vector<std::uint32_t> ready_;
    std::vector<std::uint32_t> acks_;
    std::vector<std::uint32_t> aborted_;
    std::vector<Bytes> Capture() {
        std::lock_guard<std::mutex> lock(mutex_);
        return capture_;
    }
    // The newest device frame with this frame id, waiting for one.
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

    static Bytes Header(std::uint16_t frameId, const std::array<std::uint8_t, 6>& destination) {
        Bytes frame(destination.begin(), destination.end());
        frame.insert(frame.end(), kControllerMac.begin(), kControllerMac.end());
        frame.push_back(0x88);
        frame.push_back(0x92);
        frame.push_back(static_cast<std::uint8_t>(frameId >> 8));
        frame.push_back(static_cast<std::uint8_t>(frameId));
        return frame;
    }
    // A DCP request: service, xid, the blocks as sent.
    static Bytes Dcp(std::uint16_t frameId, std::uint8_t service, std::uint32_t xid, const Bytes& blocks) {
        const std::array<std::uint8_t, 6> multicast{0x01, 0x0E, 0xCF, 0x00, 0x00, 0x00};
        Bytes frame = Header(frameId, frameId == 0xFEFE ? multicast : kDeviceMac);
        frame.push_back(service);
        frame.push_back(0);
        for (int shift = 24; shift >= 0; shift -= 8) {
            frame.push_back(static_cast<std::uint8_t>(xid >> shift));
        }
        frame.push_back(0);
        frame.push_back(frameId == 0xFEFE ? 1 : 0);
        frame.push_back(static_cast<std::uint8_t>(blocks.size() >> 8));
        frame.push_back(static_cast<std::uint8_t>(blocks.size()));
        frame.insert(frame.end(), blocks.begin(), blocks.end());
        while (frame.size() < 60) {
            frame.push_back(0);
        }
        return frame;
    }
    static Bytes IdentifyAll(std::uint32_t xid) { return Dcp(0xFEFE, 5, xid, {0xFF, 0xFF, 0x00, 0x00}); }
    static Bytes SetName(std::uint32_t xid, const std::string& name) {
        Bytes blocks{0x02,
                     0x02,
                     static_cast<std::uint8_t>((name.size() + 2) >> 8),
                     static_cast<std::uint8_t>(name.size() + 2),
                     0x00,
                     0x01};
        blocks.insert(blocks.end(), name.begin(), name.end());
        if (blocks.size() % 2 != 0) {
            blocks.push_back(0);
        }
        return Dcp(0xFEFD, 4, xid, blocks);
    }
    // The cyclic output frame of the standard plugging (control output in
    // slot 1 and five other subslots).
    static Bytes Output(const std::array<std::uint8_t, 8>& control, std::uint16_t cycle) {
        Bytes frame = Header(kOutputFrameId, kDeviceMac);
        frame.insert(frame.end(), control.begin(), control.end());
        frame.push_back(0x80);               // IOPS
        frame.insert(frame.end(), 5, 0x80);  // IOCS of the others
        frame.resize(16 + 40, 0);
        frame.push_back(static_cast<std::uint8_t>(cycle >> 8));
        frame.push_back(static_cast<std::uint8_t>(cycle));
        frame.push_back(0x35);
        frame.push_back(0x00);
        return frame;
    }

private:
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
    std::deque<Bytes> to_device_;
    std::deque<outpro::PnetLinkEvent> events_;
    std::vector<Bytes> capture_;
};

}  // namespace Quorvane::testing
