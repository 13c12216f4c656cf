#pragma once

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

// What the controller side does beyond the frames, as the link reports it:
// our least device layer takes connection, record and alarm requests as
// events instead of decoding their remote-procedure-call records.
struct PnetLinkEvent {
    enum class Kind { Connect, ParameterEnd, Release, Abort, RecordRead, RecordWrite, Alarm };
    struct ExpectedSubmodule {
        std::uint16_t slot = 0;
        std::uint16_t subslot = 0;
        std::uint32_t module_id = 0;
        std::uint32_t submodule_id = 0;
    };
    Kind kind = Kind::Connect;
    std::uint32_t arep = 0;
    std::vector<ExpectedSubmodule> expected;       // Connect
    std::uint16_t output_frame_id = 0;             // Connect: controller to device
    std::uint16_t input_frame_id = 0;              // Connect: device to controller
    std::array<std::uint8_t, 6> controller_mac{};  // Connect
    std::uint16_t slot = 0;                        // records
    std::uint16_t subslot = 0;
    std::uint16_t index = 0;
    std::uint32_t sequence = 0;
    std::vector<std::uint8_t> data;  // RecordWrite: the data; Alarm: the alarm data
    std::uint32_t length = 0;        // RecordRead: the length asked for
    std::array<std::uint32_t, 4> alarm_arg{};
};

// The device's way to the network: Ethernet frames both ways, the
// controller's events, and the answers the controller side gets.
class PnetFrameLink {
public:
    virtual ~PnetFrameLink() = default;
    virtual std::array<std::uint8_t, 6> Mac() const = 0;
    virtual void SendFrame(const std::vector<std::uint8_t>& frame) = 0;
    // A received frame; false when none waits.
    virtual bool ReceiveFrame(std::vector<std::uint8_t>& frame) = 0;
    virtual bool PollEvent(PnetLinkEvent& event) = 0;
    // A record read's answer: status 0 with the data, else an error status.
    virtual void RecordReadAnswer(std::uint32_t arep, std::uint32_t sequence, std::uint32_t status,
                                  const std::vector<std::uint8_t>& data) = 0;
    virtual void RecordWriteAnswer(std::uint32_t arep, std::uint32_t sequence, std::uint32_t status) = 0;
    virtual void ApplicationReady(std::uint32_t arep) = 0;
    virtual void AlarmAck(std::uint32_t arep, const std::array<std::uint32_t, 4>& alarmArg) = 0;
    virtual void Aborted(std::uint32_t arep) = 0;
};

// Our least PROFINET IO device layer. It keeps the plugged modules and
// submodules and their IO data, answers DCP identify, get and set of the
// name of station, exchanges cyclic real-time frames with the connected
// controller and hands the controller's events to the application's
// callbacks. Every call comes from the one stack thread (HandlePeriodic and
// the application's calls from within the callbacks or between them).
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
    };

    struct Config {
        std::string station_name;
        std::string product_name;
        std::uint16_t vendor_id = 0;
        std::uint16_t device_id = 0;
        std::array<std::uint8_t, 4> ip{};
        std::array<std::uint8_t, 4> netmask{};
        std::array<std::uint8_t, 4> gateway{};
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
    // Takes every waiting frame and event, then sends the cycle's input frame.
    void HandlePeriodic();

    const std::string& StationName() const { return config_.station_name; }
    // The name rules of a station name: at most 240 characters of labels of
    // lower-case letters, digits and '-', separated by '.', none empty,
    // longer than 63 or starting or ending with '-'.
    static bool ValidStationName(const std::string& name);

    // One received frame; public for the fuzz target.
    void HandleFrame(const std::uint8_t* frame, std::size_t size);
    void HandleEvent(const PnetLinkEvent& event);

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

    void HandleDcp(const std::uint8_t* frame, std::size_t size, std::uint16_t frameId, std::size_t at);
    void HandleCyclic(const std::uint8_t* data, std::size_t size);
    void SendDcpResponse(const std::uint8_t* destination, std::uint8_t service, std::uint32_t xid,
                         const std::vector<std::uint8_t>& blocks);
    std::vector<std::uint8_t> NameBlock() const;
    std::vector<std::uint8_t> IdentityBlocks() const;

    Config config_;
    Callbacks callbacks_;
    std::shared_ptr<PnetFrameLink> link_;
    std::map<std::uint16_t, std::uint32_t> modules_;
    std::map<Key, Subslot> subslots_;
    std::uint32_t arep_ = 0;  // 0: no connection
    std::uint16_t output_frame_id_ = 0;
    std::uint16_t input_frame_id_ = 0;
    std::array<std::uint8_t, 6> controller_mac_{};
    bool controller_known_ = false;
    bool provider_run_ = false;
    std::uint16_t cycle_ = 0;
};

}  // namespace Quorvane::outpro
