#include "CommonLib/protocol/EthernetIpBufferMapImp.h"

#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "Quorvane/camera/FrameMemoryManager.h"

#include <chrono>
#include <cstring>
#include <map>
#include <utility>

namespace Quorvane {

std::array<std::uint8_t, outpro::eipprofile::kInputSize> EipUtility::measurement_input_data_{};
std::array<std::uint8_t, outpro::eipprofile::kOutputSize> EipUtility::measurement_output_data_{};
std::array<std::uint8_t, outpro::eipprofile::kConfigSize> EipUtility::measurement_data097{};
std::array<std::uint8_t, outpro::eipprofile::kExplicitSize> EipUtility::measurement_data09A{};
std::atomic<bool> EipUtility::client_connect_{false};
int EipUtility::open_connections_ = 0;
std::optional<std::uint8_t> EipUtility::switch_asked_;
std::atomic<bool> EipUtility::exit_{false};
EipUtility::Hooks EipUtility::hooks_ = EipUtility::Hooks::Backend();
std::unique_ptr<EthernetIpBufferMapImp> g_imp;

namespace {

outpro::EipAdapter::Identity AdapterIdentity() {
    using namespace outpro::eipprofile;
    return {kVendorId,      kDeviceType,   kProductCode, kRevisionMajor,
            kRevisionMinor, kSerialNumber, kProductName};
}

}  // namespace

EipUtility::Hooks EipUtility::Hooks::Backend() {
    Hooks hooks;
    static_cast<outpro::PlcHooks&>(hooks) = outpro::PlcHooks::Backend();
    hooks.take_entry = []() -> std::shared_ptr<std::array<std::uint8_t, 420>> {
        auto* memory = outpro::RunningModule<FrameMemoryManager>();
        std::shared_ptr<FrameMemoryManager::EthernetIpRecord> entry;
        if (memory == nullptr || !memory->ethernet_ip_measurement_queue_ ||
            !memory->ethernet_ip_measurement_queue_->try_dequeue(entry)) {
            return nullptr;
        }
        return entry;
    };
    return hooks;
}

void EipUtility::ApplicationInitialization(outpro::EipAdapter& adapter) {
    const std::map<std::uint32_t, std::pair<std::uint8_t*, std::size_t>> buffers = {
        {kInputInstance, {measurement_input_data_.data(), measurement_input_data_.size()}},
        {kOutputInstance, {measurement_output_data_.data(), measurement_output_data_.size()}},
        {kConfigInstance, {measurement_data097.data(), measurement_data097.size()}},
        {kExplicitInstance, {measurement_data09A.data(), measurement_data09A.size()}},
    };
    for (const auto& assembly : outpro::eipprofile::kAssemblies) {
        const auto buffer = buffers.find(assembly.instance);
        adapter.CreateAssembly(assembly.instance, buffer == buffers.end() ? nullptr : buffer->second.first,
                               buffer == buffers.end() ? 0 : buffer->second.second);
    }
    for (const auto& point : outpro::eipprofile::kConnectionPoints) {
        adapter.AddConnectionPoint(point.kind, point.output, point.input, point.config);
    }
}

void EipUtility::CheckIoConnectionEvent(std::uint32_t, std::uint32_t, outpro::EipAdapter::IoEvent event) {
    // Results flow while any I/O connection is open.
    if (event == outpro::EipAdapter::IoEvent::Opened) {
        ++open_connections_;
    } else if (open_connections_ > 0) {
        --open_connections_;
    }
    if (open_connections_ == 0) {
        switch_asked_.reset();  // a new connection asks anew
    }
    client_connect_.store(open_connections_ > 0);
}

void EipUtility::AfterAssemblyDataReceived(std::uint32_t instance) {
    if (instance == kOutputInstance) {
        const std::uint8_t code = measurement_output_data_[0];
        if (code == 2) {
            EIPControlSwitchJob(measurement_output_data_[1]);
        } else {
            switch_asked_.reset();
            outpro::ApplyPlcControl(hooks_, code, measurement_output_data_[1]);
        }
    }
}

void EipUtility::EIPControlPlay(std::uint8_t state) {
    switch_asked_.reset();
    outpro::ApplyPlcControl(hooks_, state == 1 ? 1 : 0, 0);
}

void EipUtility::EIPControlSwitchJob(std::uint8_t job) {
    if (switch_asked_ == job) {
        return;  // asked once; an unknown job stays refused until the bytes change
    }
    outpro::PlcHooks once = hooks_;
    once.request_switch_job = [job](std::uint32_t index) {
        switch_asked_ = job;
        if (hooks_.request_switch_job) {
            hooks_.request_switch_job(index);
        }
    };
    outpro::ApplyPlcControl(once, 2, job);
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
    EipUtility::open_connections_ = 0;
    EipUtility::switch_asked_.reset();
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
    EipUtility::open_connections_ = 0;
    EipUtility::switch_asked_.reset();
    EipUtility::client_connect_.store(false);
}

void EthernetIpBufferMapImp::executeEventLoop() {
    while (!EipUtility::exit_.load()) {
        adapter_.Process(std::chrono::milliseconds(20));
    }
}

}  // namespace Quorvane
