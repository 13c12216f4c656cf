#include "CommonLib/protocol/EthernetIpBufferMapImp.h"

#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "Quorvane/camera/FrameMemoryManager.h"

#include <chrono>
#include <cstring>

namespace Quorvane {

std::array<std::uint8_t, 420> EipUtility::measurement_input_data_{};
std::array<std::uint8_t, 32> EipUtility::measurement_output_data_{};
std::array<std::uint8_t, 10> EipUtility::measurement_data097{};
std::array<std::uint8_t, 32> EipUtility::measurement_data09A{};
std::atomic<bool> EipUtility::client_connect_{false};
std::atomic<bool> EipUtility::exit_{false};
EipUtility::Hooks EipUtility::hooks_ = EipUtility::Hooks::Backend();
std::unique_ptr<EthernetIpBufferMapImp> g_imp;

namespace {

// The identity the scanner reads. The vendor number is the build's.
constexpr std::uint16_t kVendorId = 0xFEED;

outpro::EipAdapter::Identity AdapterIdentity() {
    return {kVendorId, 43, 1, 2, 3, 123456789U, "Sensor3d"};
}

}  // namespace

EipUtility::Hooks EipUtility::Hooks::Backend() {
    Hooks hooks;
    static_cast<outpro::PlcHooks&>(hooks) = outpro::PlcHooks::Backend();
    hooks.take_entry = []() -> std::shared_ptr<std::array<std::uint8_t, 420>> {
        auto* memory = outpro::RunningModule<FrameMemoryManager>();
        std::shared_ptr<FrameMemoryManager::EthernetIpRecord> entry;
        std::shared_ptr<FrameMemoryManager::EthernetIpRecord> newer;
        if (memory == nullptr || !memory->ethernet_ip_measurement_queue_) {
            return nullptr;
        }
        while (memory->ethernet_ip_measurement_queue_->try_dequeue(newer)) {
            entry = std::move(newer);
        }
        return entry;
    };
    hooks.clear_entries = [] {
        auto* memory = outpro::RunningModule<FrameMemoryManager>();
        std::shared_ptr<FrameMemoryManager::EthernetIpRecord> stale;
        while (memory != nullptr && memory->ethernet_ip_measurement_queue_ &&
               memory->ethernet_ip_measurement_queue_->try_dequeue(stale)) {
        }
    };
    return hooks;
}

void EipUtility::ApplicationInitialization(outpro::EipAdapter& adapter) {
    adapter.CreateAssembly(kInputInstance, measurement_input_data_.data(), measurement_input_data_.size());
    adapter.CreateAssembly(kOutputInstance, measurement_output_data_.data(), measurement_output_data_.size());
    adapter.CreateAssembly(kConfigInstance, measurement_data097.data(), measurement_data097.size());
    adapter.CreateAssembly(kInputOnlyHeartbeat, nullptr, 0);
    adapter.CreateAssembly(kListenOnlyHeartbeat, nullptr, 0);
    adapter.CreateAssembly(kExplicitInstance, measurement_data09A.data(), measurement_data09A.size());
    adapter.AddConnectionPoint(kOutputInstance, kInputInstance, kConfigInstance);
    adapter.AddConnectionPoint(kInputOnlyHeartbeat, kInputInstance, kConfigInstance);
    adapter.AddConnectionPoint(kListenOnlyHeartbeat, kInputInstance, kConfigInstance);
}

void EipUtility::CheckIoConnectionEvent(std::uint32_t, std::uint32_t, outpro::EipAdapter::IoEvent event) {
    if (event == outpro::EipAdapter::IoEvent::Opened) {
        // Results queued before this connection are stale.
        if (hooks_.clear_entries) {
            hooks_.clear_entries();
        }
        client_connect_.store(true);
    } else {
        client_connect_.store(false);
    }
}

void EipUtility::AfterAssemblyDataReceived(std::uint32_t instance) {
    if (instance == kOutputInstance) {
        outpro::ApplyPlcControl(hooks_, measurement_output_data_[0], measurement_output_data_[1]);
    }
}

void EipUtility::EIPControlPlay(std::uint8_t state) {
    outpro::ApplyPlcControl(hooks_, state == 1 ? 1 : 0, 0);
}

void EipUtility::EIPControlSwitchJob(std::uint8_t job) {
    outpro::ApplyPlcControl(hooks_, 2, job);
}

void EipUtility::BeforeAssemblyDataSend(std::uint32_t instance) {
    if (instance != kInputInstance) {
        return;
    }
    const auto job = static_cast<std::uint8_t>(hooks_.job_index ? hooks_.job_index() : 0);
    const std::uint8_t playing = hooks_.playing && hooks_.playing() ? 1 : 0;
    if (hooks_.take_entry) {
        if (const auto entry = hooks_.take_entry()) {
            std::memcpy(measurement_input_data_.data(), entry->data(), entry->size());
        }
    }
    measurement_input_data_[0] = job;
    measurement_input_data_[1] = playing;
}

outpro::EipAdapter::Callbacks EipUtility::InitDefaultCfg() {
    outpro::EipAdapter::Callbacks callbacks;
    callbacks.io_connection_event = &CheckIoConnectionEvent;
    callbacks.after_assembly_data_received = &AfterAssemblyDataReceived;
    callbacks.before_assembly_data_send = &BeforeAssemblyDataSend;
    return callbacks;
}

EthernetIpBufferMapImp::EthernetIpBufferMapImp(const outpro::EipAdapter::Endpoints& endpoints)
    : adapter_(AdapterIdentity(), EipUtility::InitDefaultCfg()) {
    EipUtility::exit_.store(false);
    EipUtility::ApplicationInitialization(adapter_);
    if (adapter_.Start(endpoints)) {
        thread_ = std::thread([this] { executeEventLoop(); });
    }
}

EthernetIpBufferMapImp::~EthernetIpBufferMapImp() {
    EipUtility::exit_.store(true);
    if (thread_.joinable()) {
        thread_.join();
    }
    adapter_.Stop();
    EipUtility::client_connect_.store(false);
}

void EthernetIpBufferMapImp::executeEventLoop() {
    while (!EipUtility::exit_.load()) {
        adapter_.Process(std::chrono::milliseconds(20));
    }
}

}  // namespace Quorvane
