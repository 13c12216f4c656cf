#pragma once

#include "CommonLib/protocol/PnetRpc.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quorvane::outpro {

// A UDP address, host order.
struct PnetEndpoint {
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
};

// The device's way to the network: Ethernet frames of the PROFINET type
// (DCP, cyclic data, alarms) and the UDP datagrams of its RPC port.
class PnetFrameLink {
public:
    virtual ~PnetFrameLink() = default;
    virtual std::array<std::uint8_t, 6> Mac() const = 0;
    virtual void SendFrame(const std::vector<std::uint8_t>& frame) = 0;
    // A received frame; false when none waits.
    virtual bool ReceiveFrame(std::vector<std::uint8_t>& frame) = 0;
    virtual void SendDatagram(const PnetEndpoint& to, const std::vector<std::uint8_t>& datagram) = 0;
    // A received datagram and its sender; false when none waits.
    virtual bool ReceiveDatagram(std::vector<std::uint8_t>& datagram, PnetEndpoint& from) = 0;
};

// Our PROFINET IO device layer. It keeps the plugged modules and submodules
// and their IO data, answers DCP identify, get and set of the name of
// station, serves one application relation set up over RPC (connect, record
// write and read, parameter end, application ready, release), exchanges its
// cyclic real-time frames at the offsets the connection gave, acknowledges
// alarms, and hands what the controller does to the application's callbacks.
// Every call comes from the one stack thread (HandlePeriodic and the
// application's calls from within the callbacks or between them).
class PnetStack {
public:
    static constexpr std::uint8_t kIoxsGood = 0x80;
    static constexpr std::uint8_t kIoxsBad = 0x00;
    static constexpr std::size_t kMaxStationName = 240;
    enum Event : std::uint32_t { kAbort = 0, kStartup = 1, kPrmEnd = 2, kApplRdy = 3, kData = 4 };
    enum Dir : std::uint8_t { kNoIo = 0, kInput = 1, kOutput = 2 };

    struct Callbacks {
        std::function<int(std::uint32_t arep, std::uint32_t event)> state_ind;
        std::function<int(std::uint32_t arep)> connect_ind;
        std::function<int(std::uint32_t arep)> release_ind;
        std::function<int(std::uint32_t api, std::uint16_t slot, std::uint32_t moduleId)> exp_module_ind;
        std::function<int(std::uint32_t api, std::uint16_t slot, std::uint16_t subslot,
                          std::uint32_t moduleId, std::uint32_t submoduleId)>
            exp_submodule_ind;
        std::function<int(std::uint32_t arep, std::uint16_t slot, std::uint16_t subslot, std::uint16_t index,
                          const std::uint8_t* data, std::uint16_t length)>
            write_ind;
        // Fills `data` (at most `length` bytes, the size asked for) and sets
        // `length` to what it wrote; 0 written: not served.
        std::function<int(std::uint32_t arep, std::uint16_t slot, std::uint16_t subslot, std::uint16_t index,
                          std::uint8_t* data, std::uint16_t& length)>
            read_ind;
        std::function<int(std::uint32_t arep, const std::array<std::uint32_t, 4>& arg)> alarm_ind;
        std::function<int(std::uint32_t arep)> alarm_cnf;
        std::function<int(const std::string& name)> station_name_ind;
        // The controller's parameterisation end, before the state event.
        std::function<int(std::uint32_t arep)> dcontrol_ind;
        // The controller took the application-ready request.
        std::function<int(std::uint32_t arep)> ccontrol_cnf;
        // The controller's data status of its cyclic frames changed (the first frame counts).
        std::function<int(std::uint32_t arep, std::uint8_t changes, std::uint8_t status)> new_data_status_ind;
        // The controller's transport took our alarm acknowledge.
        std::function<int(std::uint32_t arep)> alarm_ack_cnf;
    };

    struct Config {
        std::string station_name;
        std::string product_name;
        std::uint16_t vendor_id = 0;
        std::uint16_t device_id = 0;
        std::array<std::uint8_t, 4> ip{};
        std::array<std::uint8_t, 4> netmask{};
        std::array<std::uint8_t, 4> gateway{};
        pnio::Im0 im0;
        // Served when I&M0 announces them (its supported bits 1 to 3).
        pnio::Im123 im123;
        // Called with I&M1 to I&M3 after a controller wrote one; false when
        // they could not be kept (the write is then refused and undone).
        std::function<bool(const pnio::Im123&)> im_changed;
        // The shortest cycle served, in 31.25 us units.
        std::uint32_t min_device_interval = 1024;
        // The time between two HandlePeriodic calls, in 31.25 us units.
        std::uint32_t tick_units = 1024;
    };

    PnetStack(Config config, Callbacks callbacks, std::shared_ptr<PnetFrameLink> link);

    int PlugModule(std::uint32_t api, std::uint16_t slot, std::uint32_t moduleId);
    int PullModule(std::uint32_t api, std::uint16_t slot);
    int PlugSubmodule(std::uint32_t api, std::uint16_t slot, std::uint16_t subslot, std::uint32_t moduleId,
                      std::uint32_t submoduleId, Dir direction, std::uint16_t inputLength,
                      std::uint16_t outputLength);
    int PullSubmodule(std::uint32_t api, std::uint16_t slot, std::uint16_t subslot);
    int InputSetDataAndIops(std::uint16_t slot, std::uint16_t subslot, const std::uint8_t* data,
                            std::uint16_t length, std::uint8_t iops);
    // The controller's consumer status of an input subslot.
    int InputGetIocs(std::uint16_t slot, std::uint16_t subslot, std::uint8_t& iocs) const;
    // The newest output data of a subslot: `length` in, the subslot's length out.
    int OutputGetDataAndIops(std::uint16_t slot, std::uint16_t subslot, bool& isNew, std::uint8_t* data,
                             std::uint16_t& length, std::uint8_t& iops);
    int OutputSetIocs(std::uint16_t slot, std::uint16_t subslot, std::uint8_t iocs);
    int SetProviderState(bool run);
    int ApplicationReady(std::uint32_t arep);
    int AlarmSendAck(std::uint32_t arep, const std::array<std::uint32_t, 4>& arg);
    int ArAbort(std::uint32_t arep);
    // Takes every waiting frame and event, then sends the input frame when
    // the relation's cycle has come round (called once per tick).
    void HandlePeriodic();
    // Whether the next HandlePeriodic sends an input frame.
    bool InputFrameDue() const;

    const std::string& StationName() const { return config_.station_name; }
    // The name rules of a station name: at most 240 characters of labels of
    // lower-case letters, digits and '-', separated by '.', none empty,
    // longer than 63 or starting or ending with '-'.
    static bool ValidStationName(const std::string& name);

    // One received frame or datagram; public for the fuzz targets.
    void HandleFrame(const std::uint8_t* frame, std::size_t size);
    void HandleDatagram(const std::uint8_t* data, std::size_t size, const PnetEndpoint& from);

    // Datagrams and frames dropped because they did not parse.
    std::uint64_t MalformedCount() const { return malformed_; }

private:
    struct Subslot {
        std::uint32_t module_id = 0;
        std::uint32_t submodule_id = 0;
        Dir direction = kNoIo;
        std::vector<std::uint8_t> input;
        std::uint8_t iops = kIoxsBad;
        std::uint8_t iocs = kIoxsBad;  // the controller's, for inputs
        std::vector<std::uint8_t> output;
        std::uint8_t output_iops = kIoxsBad;
        std::uint8_t own_iocs = kIoxsBad;  // ours, for outputs
        bool output_new = false;
    };
    using Key = std::pair<std::uint16_t, std::uint16_t>;
    using Clock = std::chrono::steady_clock;
    struct CyclicCr {
        std::uint16_t frame_id = 0;
        std::uint16_t data_length = 0;
        std::vector<pnio::IoObject> data;
        std::vector<pnio::IoObject> iocs;
        std::uint32_t cycle_units = 0;  // 31.25 us each
        std::uint16_t data_hold = 0;
    };
    // The one application relation; arep 0: none.
    struct Ar {
        std::uint32_t arep = 0;
        pnio::ArRequest request;
        CyclicCr input;
        CyclicCr output;
        std::uint16_t controller_alarm_reference = 0;
        PnetEndpoint controller;
        bool little = true;
        // The application-ready request and the controller's answer.
        pnio::Uuid ready_activity{};
        std::vector<std::uint8_t> ready_request;
        int ready_tries = 0;
        Clock::time_point ready_sent{};
        bool ready_confirmed = false;
        bool output_seen = false;
        Clock::time_point last_output{};
        // Alarm sequence numbers: ours last sent, the controller's last taken.
        std::uint16_t alarm_send_sequence = 0xFFFF;
        std::uint16_t alarm_taken_sequence = 0xFFFE;
        std::uint16_t alarm_frame_id = 0xFE01;
        bool alarm_ack_pending = false;
        std::uint8_t data_status = 0;  // of the controller's last cyclic frame
        // Ticks' time since the last input frame, in 31.25 us units.
        std::uint32_t input_elapsed = 0;
    };
    // What a request got, kept to answer its retransmission the same.
    struct LastAnswer {
        pnio::Uuid activity{};
        std::uint32_t sequence = 0;
        std::vector<std::uint8_t> datagram;
        bool valid = false;
    };
    struct Answer {
        pnio::Status status;
        std::vector<std::uint8_t> blocks;
    };

    void HandleDcp(const std::uint8_t* frame, std::size_t size, std::uint16_t frameId, std::size_t at);
    void HandleCyclic(const std::uint8_t* data, std::size_t size);
    void HandleAlarmFrame(std::uint16_t frameId, const std::uint8_t* data, std::size_t size);
    void SendDcpResponse(const std::uint8_t* destination, std::uint8_t service, std::uint32_t xid,
                         const std::vector<std::uint8_t>& blocks);
    std::vector<std::uint8_t> NameBlock() const;
    std::vector<std::uint8_t> IdentityBlocks() const;

    Answer Connect(const pnio::RequestArgs& args, const PnetEndpoint& from, bool little);
    pnio::Status CheckConnect(const pnio::ConnectRequest& request);
    pnio::Status PlugExpected(const pnio::ConnectRequest& request);
    Answer Write(const pnio::RequestArgs& args);
    pnio::Status WriteOne(const pnio::RecordRequest& record);
    // I&M1 to I&M3 of this index, when I&M0 announces it.
    bool ImServed(std::uint16_t index) const;
    pnio::Status WriteIm(const pnio::RecordRequest& record);
    Answer Read(const pnio::RequestArgs& args, bool implicit);
    Answer Control(const pnio::RequestArgs& args, bool release);
    void HandleRpcResponse(const pnio::RpcHeader& header, const std::uint8_t* body, std::size_t size);
    bool SameAr(const pnio::Uuid& arUuid) const { return ar_.arep != 0 && arUuid == ar_.request.ar_uuid; }
    void EndAr(bool released);
    void SendAlarmPdu(std::uint8_t type, std::uint8_t flags, const std::vector<std::uint8_t>& varPart);
    void SendInputFrame();
    pnio::Uuid NewActivity();

    Config config_;
    Callbacks callbacks_;
    std::shared_ptr<PnetFrameLink> link_;
    std::map<std::uint16_t, std::uint32_t> modules_;
    std::map<Key, Subslot> subslots_;
    Ar ar_;
    std::uint32_t next_arep_ = 0;
    LastAnswer last_answer_;
    std::array<std::uint8_t, 6> controller_mac_{};
    bool provider_run_ = false;
    std::uint16_t cycle_ = 0;
    std::uint32_t boot_time_ = 0;
    std::uint64_t activity_count_ = 0;
    std::uint64_t malformed_ = 0;
};

}  // namespace Quorvane::outpro
