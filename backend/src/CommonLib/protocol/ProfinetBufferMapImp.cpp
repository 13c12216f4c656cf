#include "CommonLib/protocol/ProfinetBufferMapImp.h"

#include "CommonLib/protocol/PnetImStore.h"
#include "CommonLib/protocol/ProfinetControlVisitor.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "CommonLib/protocol/ReportedFrameKey.h"
#include "Quorvane/camera/FrameMemoryManager.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace Quorvane {
namespace {

using outpro::ProfinetUtility;

// Ethernet frames of the PROFINET type on one interface, and the RPC port's
// datagrams on every address.
class RawPnetLink : public outpro::PnetFrameLink {
public:
    RawPnetLink(int fd, int udp, int index, std::array<std::uint8_t, 6> mac)
        : fd_(fd), udp_(udp), index_(index), mac_(mac) {}
    ~RawPnetLink() override {
        close(fd_);
        close(udp_);
    }
    std::array<std::uint8_t, 6> Mac() const override { return mac_; }
    void SendFrame(const std::vector<std::uint8_t>& frame) override {
        sockaddr_ll to{};
        to.sll_family = AF_PACKET;
        to.sll_ifindex = index_;
        to.sll_halen = 6;
        std::memcpy(to.sll_addr, frame.data(), 6);
        sendto(fd_, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    bool ReceiveFrame(std::vector<std::uint8_t>& frame) override {
        frame.resize(1518);
        const ssize_t got = recv(fd_, frame.data(), frame.size(), MSG_DONTWAIT);
        if (got <= 0) {
            return false;
        }
        frame.resize(static_cast<std::size_t>(got));
        return true;
    }
    void SendDatagram(const outpro::PnetEndpoint& to, const std::vector<std::uint8_t>& datagram) override {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(to.ip);
        address.sin_port = htons(to.port);
        sendto(udp_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address),
               sizeof(address));
    }
    bool ReceiveDatagram(std::vector<std::uint8_t>& datagram, outpro::PnetEndpoint& from) override {
        datagram.resize(kMaxDatagram);
        sockaddr_in address{};
        socklen_t size = sizeof(address);
        const ssize_t got = recvfrom(udp_, datagram.data(), datagram.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&address), &size);
        if (got <= 0) {
            return false;
        }
        datagram.resize(static_cast<std::size_t>(got));
        from.ip = ntohl(address.sin_addr.s_addr);
        from.port = ntohs(address.sin_port);
        return true;
    }

private:
    static constexpr std::size_t kMaxDatagram = 65535;
    int fd_;
    int udp_;
    int index_;
    std::array<std::uint8_t, 6> mac_;
};

int OpenRpcSocket() {
    const int udp = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (udp < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(outpro::pnio::kRpcPort);
    const int reuse = 1;
    setsockopt(udp, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    if (bind(udp, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(udp);
        return -1;
    }
    return udp;
}

void PutBe64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * (7 - i)));
    }
}

}  // namespace

std::shared_ptr<outpro::PnetFrameLink> OpenRawPnetLink(const std::string& interfaceName) {
    const int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(0x8892));
    if (fd < 0) {
        return nullptr;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, interfaceName.c_str(), IFNAMSIZ - 1);
    if (ioctl(fd, SIOCGIFINDEX, &request) != 0) {
        close(fd);
        return nullptr;
    }
    const int index = request.ifr_ifindex;
    std::array<std::uint8_t, 6> mac{};
    if (ioctl(fd, SIOCGIFHWADDR, &request) == 0) {
        std::memcpy(mac.data(), request.ifr_hwaddr.sa_data, 6);
    }
    sockaddr_ll bound{};
    bound.sll_family = AF_PACKET;
    bound.sll_protocol = htons(0x8892);
    bound.sll_ifindex = index;
    if (bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)) != 0) {
        close(fd);
        return nullptr;
    }
    const int udp = OpenRpcSocket();
    if (udp < 0) {
        close(fd);
        return nullptr;
    }
    return std::make_shared<RawPnetLink>(fd, udp, index, mac);
}

ProfinetBufferMapImp::Hooks ProfinetBufferMapImp::hooks_ = ProfinetBufferMapImp::Hooks::Backend();
ProfinetBufferMapImp::LinkFactory ProfinetBufferMapImp::link_factory_ = [] {
    return OpenRawPnetLink("eth0");
};
std::atomic<double> ProfinetBufferMapImp::encoder_resolution_{1.0};
std::string ProfinetBufferMapImp::im_store_path_;

ProfinetBufferMapImp::Hooks ProfinetBufferMapImp::Hooks::Backend() {
    Hooks hooks;
    static_cast<outpro::PlcHooks&>(hooks) = outpro::PlcHooks::Backend();
    hooks.take_entry = []() -> std::shared_ptr<Entry> {
        auto* memory = outpro::RunningModule<FrameMemoryManager>();
        std::shared_ptr<FrameMemoryManager::ProfinetRecord> record;
        if (memory == nullptr || !memory->profinet_measurement_queue_ ||
            !memory->profinet_measurement_queue_->try_dequeue(record) || !record) {
            return nullptr;
        }
        const auto& key = std::get<1>(*record);
        return std::make_shared<Entry>(std::get<0>(*record),
                                       std::make_tuple(std::get<0>(key), std::get<1>(key), std::get<2>(key)));
    };
    hooks.request_station_name = [](const std::string& name) {
        ProtocolUtility::MakeProtocolPnetSetNameControlInfo(name);
    };
    return hooks;
}

ProfinetBufferMapImp::ProfinetBufferMapImp() : current_(std::make_shared<Entry>()) {}

bool ProfinetBufferMapImp::InitProfinet(const std::tuple<std::string, std::string, std::string>& network,
                                        const std::string& stationName) {
    std::printf("\n** Starting P-Net application  0.1.0  **\n");
    ProfinetUtility::app_pnet_cfg_init_default(cfg_);
    // A controller network often has no router: no gateway is 0.0.0.0.
    const std::string& gateway = std::get<2>(network);
    cfg_.gateway = {};
    if (!ProfinetControlVisitor::ParseAddress(std::get<0>(network), cfg_.ip) ||
        !ProfinetControlVisitor::ParseAddress(std::get<1>(network), cfg_.netmask) ||
        (!gateway.empty() && !ProfinetControlVisitor::ParseAddress(gateway, cfg_.gateway))) {
        spdlog::error(
            "PROFINET not started: address \"{}\", netmask \"{}\" or gateway \"{}\" is not four numbers "
            "0-255",
            std::get<0>(network), std::get<1>(network), std::get<2>(network));
        return false;
    }
    cfg_.station_name = stationName.substr(0, outpro::PnetStack::kMaxStationName);
    cfg_.station_name_ind = [](const std::string& name) {
        // app_signal_change_name_ind: the hub makes the name the protocol's.
        if (hooks_.request_station_name) {
            hooks_.request_station_name(name);
        }
        return 0;
    };
    // I&M1 to I&M3 as a controller last wrote them, else the defaults.
    const outpro::PnetImStore store(im_store_path_.empty() ? outpro::PnetImStore::DefaultPath()
                                                           : im_store_path_);
    if (const auto kept = store.Load()) {
        cfg_.im.tag_function = kept->tag_function;
        cfg_.im.tag_location = kept->tag_location;
        cfg_.im.date = kept->date;
        cfg_.im.descriptor = kept->descriptor;
    }
    cfg_.im_changed = [store](const outpro::pnio::Im123& im) { return store.Save(im); };
    app_ = ProfinetUtility::app_init(cfg_, link_factory_ ? link_factory_() : nullptr);
    if (app_ == nullptr) {
        std::printf("Failed to initialize P-Net.\n");
        spdlog::error("PROFINET not started: the device stack has no network link");
        return false;
    }
    std::printf("Start sample application\n");
    exit_.store(false);
    timer_thread_ = std::thread([this] {
        // main_timer_tick every 32 ms.
        while (!exit_.load()) {
            std::this_thread::sleep_for(std::chrono::microseconds(cfg_.tick_us));
            app_->event_flags.Set(ProfinetUtility::kEventTimer);
        }
    });
    stack_thread_ = std::thread([this] { app_loop_forever(); });
    return true;
}

ProfinetBufferMapImp::~ProfinetBufferMapImp() {
    exit_.store(true);
    if (app_ != nullptr) {
        app_->event_flags.Set(ProfinetUtility::kEventTimer);
    }
    if (stack_thread_.joinable()) {
        stack_thread_.join();
    }
    if (timer_thread_.joinable()) {
        timer_thread_.join();
    }
    if (app_ != nullptr) {
        if (app_->main_arep != ProfinetUtility::kNoArep) {
            app_->net->ArAbort(app_->main_arep);
        }
        ProfinetUtility::app_exit();
    }
}

void ProfinetBufferMapImp::app_loop_forever() {
    app_->main_arep = ProfinetUtility::kNoArep;
    ProfinetUtility::app_plug_dap(*app_, 1);
    std::printf("Waiting for PLC connect request\n\n");
    current_ = std::make_shared<Entry>();
    constexpr std::uint32_t kMask = ProfinetUtility::kEventReadyForData | ProfinetUtility::kEventTimer |
                                    ProfinetUtility::kEventAlarm | ProfinetUtility::kEventAbort;
    while (!exit_.load()) {
        // The timer raises its event every tick; a stop raises it too.
        const std::uint32_t events = app_->event_flags.Wait(kMask);
        if ((events & ProfinetUtility::kEventReadyForData) != 0) {
            app_->event_flags.Clear(ProfinetUtility::kEventReadyForData);
            ProfinetUtility::app_handle_send_application_ready(*app_, app_->arep_for_appl_ready);
            std::printf("Connection ready\n");
        } else if ((events & ProfinetUtility::kEventAlarm) != 0) {
            app_->event_flags.Clear(ProfinetUtility::kEventAlarm);
            ProfinetUtility::app_handle_send_alarm_ack(*app_, app_->main_arep);
        } else if ((events & ProfinetUtility::kEventTimer) != 0) {
            app_->event_flags.Clear(ProfinetUtility::kEventTimer);
            if (app_->main_arep != ProfinetUtility::kNoArep) {
                CyclicExchange();
            }
            app_->net->HandlePeriodic();
        } else if ((events & ProfinetUtility::kEventAbort) != 0) {
            app_->event_flags.Clear(ProfinetUtility::kEventAbort);
            app_->alarm_allowed = true;
            std::printf("Connection closed\n");
            std::printf("Waiting for PLC connect request\n\n");
        }
    }
    current_.reset();
}

void ProfinetBufferMapImp::Stamp(std::array<std::uint8_t, 45>& stamp) const {
    stamp.fill(0);
    stamp[0] = static_cast<std::uint8_t>(hooks_.job_index ? hooks_.job_index() : 0);
    stamp[1] = hooks_.playing && hooks_.playing() ? 1 : 0;
    const auto& [frame, time, encoder] = std::get<1>(*current_);
    PutBe64(stamp.data() + 2, frame);
    PutBe64(stamp.data() + 10, time * 20U);
    PutBe64(stamp.data() + 18,
            static_cast<std::uint64_t>(outpro::ReportedPosition(encoder, encoder_resolution_.load())));
}

void ProfinetBufferMapImp::CyclicExchange() {
    for (auto& slot : app_->slots) {
        for (auto& sub : slot.subslots) {
            if (!sub.in_use) {
                continue;
            }
            if (sub.input_length > 0) {
                const std::uint16_t expected = sub.submodule_id == ProfinetUtility::kMeasurementInput ? 300
                                               : sub.submodule_id == ProfinetUtility::kStampInput     ? 45
                                                                                                      : 0;
                if (expected != 0 && sub.input_length != expected) {
                    std::printf("Wrong inputdata length: %u\n", sub.input_length);
                }
                if (sub.submodule_id == ProfinetUtility::kMeasurementInput) {
                    // An entry is taken for a frame that goes out: at a cycle
                    // longer than the tick, the ones taken between would be lost.
                    if (hooks_.take_entry && app_->net->InputFrameDue()) {
                        if (auto oldest = hooks_.take_entry()) {
                            current_ = std::move(oldest);
                        }
                    }
                    std::memcpy(app_->measurement_input.data(), std::get<0>(*current_).data(),
                                app_->measurement_input.size());
                    app_->net->InputSetDataAndIops(sub.slot, sub.subslot, app_->measurement_input.data(),
                                                   static_cast<std::uint16_t>(app_->measurement_input.size()),
                                                   outpro::PnetStack::kIoxsGood);
                } else if (sub.submodule_id == ProfinetUtility::kStampInput) {
                    Stamp(app_->stamp_input);
                    app_->net->InputSetDataAndIops(sub.slot, sub.subslot, app_->stamp_input.data(),
                                                   static_cast<std::uint16_t>(app_->stamp_input.size()),
                                                   outpro::PnetStack::kIoxsGood);
                }
                app_->net->InputGetIocs(sub.slot, sub.subslot, sub.iocs);
            }
            if (sub.output_length > 0) {
                std::array<std::uint8_t, 8> data{};
                std::uint16_t length = static_cast<std::uint16_t>(data.size());
                std::uint8_t iops = 0;
                bool isNew = false;
                if (app_->net->OutputGetDataAndIops(sub.slot, sub.subslot, isNew, data.data(), length,
                                                    iops) != 0) {
                    continue;
                }
                if (length != sub.output_length) {
                    std::printf("Wrong outputdata length: %u\n", length);
                } else if (iops == outpro::PnetStack::kIoxsGood && length == 8 &&
                           sub.submodule_id == ProfinetUtility::kControlOutput) {
                    app_->control_output = data;
                    ActOnControl(data);
                }
            }
        }
    }
}

void ProfinetBufferMapImp::ActOnControl(const std::array<std::uint8_t, 8>& control) {
    constexpr std::uint8_t kSwitchJob = 2;
    if (control[0] != kSwitchJob) {
        job_request_bytes_.reset();
        outpro::ApplyPlcControl(hooks_, control[0], control[1]);
        return;
    }
    // A switch to a job that does not exist would otherwise be asked for on
    // every tick, and each asking restarts the camera.
    if (job_request_bytes_ == control) {
        return;
    }
    const bool busy = hooks_.request_in_progress && hooks_.request_in_progress();
    const std::uint32_t current = hooks_.job_index ? hooks_.job_index() : 0;
    if (busy || current == control[1]) {
        return;
    }
    if (hooks_.request_switch_job) {
        hooks_.request_switch_job(control[1]);
    }
    job_request_bytes_ = control;
}

}  // namespace Quorvane
