/*
 * Takes analog codes from the frame that produced them to the DA stage, and switches that path on
 * and off. HandOver puts code and position pairs into the analog queue; WriteNextCode, registered
 * with the reconstruction loop, takes them out and writes them. PreUpdate runs once per module:
 * the core pass leaves the job's protocol in protocol_, and the reconstruction pass depends on
 * finding it there. Passes and callback share one process-wide state, since the callback is static
 * and has no visitor at hand.
 */
#include "CommonLib/protocol/AnalogControlVisitor.h"

#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/OutputDelay.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "CommonLib/protocol/ReportedFrameKey.h"
#include "Quorvane/camera/CamearManager.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>

namespace Quorvane {
namespace {

// The output state shared by the visitor passes and the DA output callback.
struct AnalogOutputState {
    std::atomic<double> resolution{0.0};
    std::atomic<bool> delay_on{false};
    std::atomic<std::uint32_t> delay_domain{0};
    // Holds scheduled_time_value when delay_domain is 0 and scheduled_encoder_value when it is 1.
    std::atomic<std::uint32_t> total_delay{0};
    // Core module's thread only.
    event::EventManager::ResolutionCallbacks::Handle subscription = 0;
};

AnalogOutputState& State() {
    static AnalogOutputState state;
    return state;
}

// Handle 0 stands for no subscription, so a repeated call does nothing. When the event manager is
// no longer running, the handle is just forgotten.
void Unsubscribe() {
    auto& state = State();
    if (state.subscription != 0) {
        if (auto* events = outpro::RunningModule<event::EventManager>()) {
            events->resolution_callbacks.remove(state.subscription);
        }
        state.subscription = 0;
    }
}

// One less DA report to wait for, never below 0.
void TakeDaReport(TrackStatisManager::Counter& ready) {
    std::uint64_t count = ready.load();
    // A failed exchange reloads count, so the zero test is repeated on the fresh value: if 1
    // becomes 2 meanwhile, the next round stores 1. A plain decrement at 0 would wrap the unsigned
    // counter to its maximum.
    while (count > 0 && !ready.compare_exchange_weak(count, count - 1)) {
    }
}

}  // namespace

std::shared_ptr<AnalogControlVisitor> AnalogControlVisitor::FromProtocol(
    const outpro::AnalogProtocol& protocol) {
    auto visitor = std::make_shared<AnalogControlVisitor>();
    visitor->protocol_enable = protocol.protocol_enable;
    visitor->settings = protocol.settings;
    visitor->send_selection = protocol.send_selection;
    return visitor;
}

double AnalogControlVisitor::Resolution() {
    return State().resolution.load();
}

void AnalogControlVisitor::HandOver(std::shared_ptr<outpro::AnalogProtocol::CodeAndPosition> code) {
    auto* memory = outpro::RunningModule<FrameMemoryManager>();
    if (!code || memory == nullptr || !memory->analog_queue_) {
        return;
    }
    // A pair the queue refuses is not tried again.
    const bool queued = memory->analog_queue_->try_enqueue(
        std::make_shared<FrameMemoryManager::AnalogRecord>(code->first, code->second));
    outpro::CountHandOver(queued, &TrackStatisManager::analog_output_result_input_queue,
                          &TrackStatisManager::analog_output_result_drop_input_queue);
}

// Exceptions are logged here, so a failed write ends this call and not the loop that made it.
void AnalogControlVisitor::WriteNextCode() {
    try {
        auto* memory = outpro::RunningModule<FrameMemoryManager>();
        auto* track = outpro::RunningModule<TrackStatisManager>();
        auto* recon = outpro::RunningModule<ReConstructionLightLineModule>();
        if (memory == nullptr || !memory->analog_queue_ || track == nullptr || recon == nullptr) {
            return;
        }
        auto& state = State();
        // Read once, so that the gate, the dequeue and the delay below follow the same mode even
        // if StopAnalogOutput clears the flag meanwhile.
        const bool delayOn = state.delay_on.load();
        // Tested before the dequeue: a code that has to wait keeps its place in the queue.
        if (delayOn && track->analog_output_ready.load() == 0) {
            return;  // the previous code has not come out yet
        }
        std::shared_ptr<FrameMemoryManager::AnalogRecord> record;
        if (delayOn) {
            if (!memory->analog_queue_->try_dequeue(record)) {
                return;
            }
        } else {
            std::shared_ptr<FrameMemoryManager::AnalogRecord> newer;
            // With codes 10, 20 and 30 queued, only 30 is left in record after the loop.
            while (memory->analog_queue_->try_dequeue(newer)) {
                record = std::move(newer);
            }
        }
        if (!record) {
            return;
        }
        const auto [code, position] = *record;
        if (delayOn) {
            const std::uint32_t domain = state.delay_domain.load();
            auto& camera = CamearManager::Instance();
            // The clock must match the position's domain. CollectResult chose time stamp or
            // encoder position by the same scheduled_type.
            const std::uint64_t now =
                domain == 0 ? camera.GetSensorTimeStamp() : camera.GetSensorEncoderStamp();
            const std::int64_t remaining = outpro::RemainingOutputDelay(
                domain, state.total_delay.load(), state.resolution.load(), now, position, 0);
            // Capped before the narrowing cast: a remainder of 4294967296 would otherwise become a
            // delay of 0.
            recon->SetDAOutputDelay(static_cast<std::uint32_t>(
                std::min<std::int64_t>(remaining, std::numeric_limits<std::uint32_t>::max())));
        }
        recon->DAWrite(static_cast<std::int32_t>(code));
        // Taken only after the write, so an exception above leaves the report for the next code.
        if (delayOn) {
            TakeDaReport(track->analog_output_ready);
        }
    } catch (const std::exception& error) {
        spdlog::error("analog output: {}", error.what());
    }
}

void AnalogControlVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_Core) {
        try {
            CorePass();
        } catch (const std::exception& error) {
            spdlog::error("analog output settings: {}", error.what());
        }
    } else if (cur_module_ == EModuleTyp_ReConstruction) {
        try {
            ReconstructionPass();
        } catch (const std::exception& error) {
            spdlog::error("analog output settings: {}", error.what());
        }
        // Outside the try block, so the notification goes out even when the pass has failed.
        ProtocolUtility::NotifyVisitorDone(notify_config_finished, notify_all_stopped);
    }
}

void AnalogControlVisitor::CorePass() {
    protocol_ = outpro::CurrentProtocolAs<outpro::AnalogProtocol>(
        outpro::EProtocolType_Analog, outpro::EThernetSubType_Analog, "Analog output");
    auto& state = State();
    state.resolution.store(outpro::ResolutionInUse());
    if (!protocol_) {
        // Makes ReconstructionPass take its switching-off branch.
        protocol_enable = false;
        Unsubscribe();
        return;
    }
    protocol_->settings = settings;
    protocol_->send_selection = send_selection;
    protocol_->protocol_enable = protocol_enable;
    // Comes before the append below: applying settings again would otherwise overwrite the handle
    // of a subscription that is still active.
    Unsubscribe();
    if (!protocol_enable) {
        // Without this hook CollectResult returns at once, so no further codes are queued.
        protocol_->output_hook = nullptr;
        return;
    }
    if (auto* events = outpro::RunningModule<event::EventManager>()) {
        state.subscription = events->resolution_callbacks.append(
            [](const double& resolution) { State().resolution.store(resolution); });
    }
    protocol_->output_hook = &AnalogControlVisitor::HandOver;
    // Reads the key at each call, not at installation, so a pair gets the position of its own
    // frame.
    protocol_->frame_key_hook = [] { return std::make_shared<FrameKey>(ProtocolFrameKey::Get()); };
}

void AnalogControlVisitor::ReconstructionPass() {
    auto& recon = ReConstructionLightLineModule::Instance();
    auto& state = State();
    if (protocol_enable && protocol_) {
        const outpro::AnalogOutputSettings applied = protocol_->settings;
        state.delay_domain.store(applied.scheduled_type);
        state.delay_on.store(applied.scheduled_enable);
        recon.SetDADelayEnState(applied.scheduled_enable ? 1U : 0U);
        // A fixed value written once; the codes from the queue replace it later.
        if (applied.enable_da) {
            recon.DAWrite(applied.da_val);
        }
        recon.RegisterUpdateCallback(ReConstructionLightLineModule::PreUpdateCallback, kDaCallbackKey,
                                     &AnalogControlVisitor::WriteNextCode);
        if (applied.scheduled_enable) {
            recon.SetExtTriDelayStandard(kDaIoIndex, applied.scheduled_type);
            // Only one of the two stored delays applies. With the defaults, type 0 gives 100 and
            // type 1 gives 200.
            if (applied.scheduled_type == 0) {
                state.total_delay.store(applied.scheduled_time_value);
            } else if (applied.scheduled_type == 1) {
                state.total_delay.store(applied.scheduled_encoder_value);
            }
        }
    } else {
        // This is code 0, not ad_min, so with the default ad_min of 100 it lies below the 4 mA
        // code.
        recon.DAWrite(0);
        recon.SetDADelayEnState(0);
        state.delay_on.store(false);
        if (auto* memory = outpro::RunningModule<FrameMemoryManager>();
            memory != nullptr && memory->analog_queue_) {
            std::shared_ptr<FrameMemoryManager::AnalogRecord> stale[10];
            // Emptied in batches of ten; codes left here would be written when the output is next
            // enabled.
            while (memory->analog_queue_->try_dequeue_bulk(stale, 10) != 0) {
            }
        }
        recon.UnReigsterUpdateCallback(ReConstructionLightLineModule::PreUpdateCallback, kDaCallbackKey);
    }
}

// The subscription goes first, since a later resolution event would overwrite the 0.0 stored at
// the end. Unsubscribe ties this to the core module's thread. The loop's callback and the queue
// are left as they are.
void StopAnalogOutput() {
    Unsubscribe();
    auto& state = State();
    state.delay_on.store(false);
    state.delay_domain.store(0);
    state.total_delay.store(0);
    state.resolution.store(0.0);
}

}  // namespace Quorvane
