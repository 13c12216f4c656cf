/*
 * Applies a digital line's settings in two passes: the core module stores them in the current
 * job's protocol and the core table and starts or stops the line's worker, then the reconstruction
 * module writes them to the light-line module. The core pass has to come first, since it leaves
 * the protocol pointer and the alignment state in the visitor and the second pass returns without
 * the pointer. While frames run, the hook installed here moves positions into the line's queue.
 * Worker, subscription and delay are kept per output index outside the visitor, so they outlast it
 * until StopDigitalOutputs clears them.
 */
#include "CommonLib/protocol/DigitalControlVisitor.h"

#include "CommonLib/protocol/DigitalBufferMapImp.h"
#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "CommonLib/protocol/ReportedFrameKey.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/core/EventManager.h"
#include "Quorvane/parameter/CoreSettingManager.h"
#include "Quorvane/recon/ReConstructionLightLineModule.h"

#include <spdlog/spdlog.h>

#include <exception>

namespace Quorvane {
namespace {

std::unique_ptr<DigitalBufferMapImp>& WorkerOf(std::uint8_t index) {
    return index == 0 ? g_digital1_imp_ : g_digital2_imp_;
}

// The resolution subscriptions of the two lines; core module's thread only.
event::EventManager::ResolutionCallbacks::Handle& SubscriptionOf(std::uint8_t index) {
    // Zero marks a line without a subscription, so a second StopLine skips the removal.
    static event::EventManager::ResolutionCallbacks::Handle handles[2] = {0, 0};
    return handles[index == 0 ? 0 : 1];
}

void StopLine(std::uint8_t index) {
    WorkerOf(index).reset();
    auto& handle = SubscriptionOf(index);
    if (handle != 0) {
        if (auto* events = outpro::RunningModule<event::EventManager>()) {
            events->resolution_callbacks.remove(handle);
        }
        handle = 0;
    }
}

// The record is built afresh, so a field not assigned here takes the record type's default and not
// the table's previous value.
setting::DigitalOutputSetting CoreRecord(std::uint8_t channel, const outpro::DigitalOutputSettings& settings,
                                         const std::map<std::uint64_t, bool>& selection) {
    setting::DigitalOutputSetting record;
    record.enable = settings.enable;
    record.trigger_event = settings.trigger_event;
    record.channel = channel;
    record.assert_on = settings.assert_on;
    record.signal = settings.signal;
    record.pulsed_width = settings.pulsed_width;
    record.pulsed_width_min = settings.pulsed_width_min;
    record.pulsed_width_max = settings.pulsed_width_max;
    record.scheduled_enable = settings.scheduled_enable;
    record.scheduled_type = settings.scheduled_type;
    record.scheduled_time_value = settings.scheduled_time_value;
    record.scheduled_encoder_value = settings.scheduled_encoder_value;
    record.invert_output_signal = settings.invert_output_signal;
    record.send_selection = selection;
    return record;
}

}  // namespace

// The notify flags keep their defaults, so re-applying stored settings reports config finished but
// not all stopped.
std::shared_ptr<DigitalControlVisitor> DigitalControlVisitor::FromProtocol(
    const outpro::DigitalProtocol& protocol) {
    auto visitor = std::make_shared<DigitalControlVisitor>();
    visitor->protocol_enable = protocol.protocol_enable;
    visitor->channel = static_cast<std::uint8_t>(protocol.protocol_sub_type);
    visitor->settings = protocol.settings;
    visitor->send_selection = protocol.send_selection;
    return visitor;
}

void DigitalControlVisitor::HandOver(std::uint8_t outputIndex,
                                     const std::shared_ptr<outpro::DigitalProtocol::Position>& position) {
    auto* memory = outpro::RunningModule<FrameMemoryManager>();
    if (!position || memory == nullptr) {
        return;
    }
    auto item = std::make_shared<std::int64_t>(std::get<0>(*position));
    // Stays false when the line has no queue, so that case reaches CountHandOver like a position
    // the queue refused; neither is tried again.
    bool queued = false;
    if (outputIndex == 0 && memory->digital1_queue_) {
        queued = memory->digital1_queue_->try_enqueue(std::move(item));
    } else if (outputIndex != 0 && memory->digital2_queue_) {
        queued = memory->digital2_queue_->try_enqueue(std::move(item));
    }
    outpro::CountHandOver(queued,
                          outputIndex == 0 ? &TrackStatisManager::digital1_output_result_input_queue
                                           : &TrackStatisManager::digital2_output_result_input_queue,
                          outputIndex == 0 ? &TrackStatisManager::digital1_output_result_drop_input_queue
                                           : &TrackStatisManager::digital2_output_result_drop_input_queue);
}

// Each pass catches its own exceptions, so a failed core pass still lets the visitor move on to
// the reconstruction module. The notification stands outside the try block and goes out after a
// failed pass too.
void DigitalControlVisitor::PreUpdate() {
    if (cur_module_ == EModuleTyp_Core) {
        try {
            CorePass();
        } catch (const std::exception& error) {
            spdlog::error("digital output {} settings: {}", static_cast<int>(channel), error.what());
        }
    } else if (cur_module_ == EModuleTyp_ReConstruction) {
        try {
            ReconstructionPass();
        } catch (const std::exception& error) {
            spdlog::error("digital output {} settings: {}", static_cast<int>(channel), error.what());
        }
        ProtocolUtility::NotifyVisitorDone(notify_config_finished, notify_all_stopped);
    }
}

void DigitalControlVisitor::CorePass() {
    // This check must stay ahead of OutputIndexOf, which maps everything but 3 to index 1: channel
    // 7 would otherwise overwrite the settings of channel 4.
    if (channel != outpro::EThernetSubType_Digital3 && channel != outpro::EThernetSubType_Digital4) {
        spdlog::error("digital output settings not applied: the sensor has no output channel {}",
                      static_cast<int>(channel));
        return;
    }
    protocol_ = outpro::CurrentProtocolAs<outpro::DigitalProtocol>(
        outpro::EProtocolType_Digital, static_cast<outpro::EThernetSubType>(channel), "Digital output");
    const std::uint8_t index = OutputIndexOf(channel);
    if (!protocol_) {
        StopLine(index);
        return;
    }
    protocol_->settings = settings;
    protocol_->send_selection = send_selection;
    if (auto* core = outpro::RunningModule<setting::CoreSettingManager>()) {
        // One lock covers the alignment read and the table write, and it is released before any
        // worker is started or stopped.
        auto lock = core->Lock();
        alignment_state_ = core->Alignment.aligned;
        core->DigitalOutputTable[index] = CoreRecord(channel, settings, send_selection);
    }
    protocol_->protocol_enable = protocol_enable;
    // Only trigger event 0 needs positions from the frames. Enabled with trigger event 1, the line
    // loses its hook and worker here, yet ReconstructionPass still switches it on.
    if (!protocol_enable || settings.trigger_event != 0) {
        protocol_->output_hook = nullptr;
        StopLine(index);
        return;
    }
    // Into the current job's object, so after a job switch the old job's
    // object fires nothing.
    protocol_->output_hook = [index](std::shared_ptr<outpro::DigitalProtocol::Position> position) {
        HandOver(index, position);
    };
    protocol_->frame_key_hook = [] { return std::make_shared<FrameKey>(ProtocolFrameKey::Get()); };
    // A running worker is kept, so applying settings again adds no second subscription; the hooks
    // above have been renewed by then.
    if (WorkerOf(index)) {
        return;
    }
    // Cleared before the worker exists, so it cannot pick up the resolution of an earlier run.
    DigitalOutputDelay::Of(index).encoder_resolution.store(0.0);
    WorkerOf(index) = std::make_unique<DigitalBufferMapImp>(index);
    if (auto* events = outpro::RunningModule<event::EventManager>()) {
        SubscriptionOf(index) = events->resolution_callbacks.append([index](const double& resolution) {
            DigitalOutputDelay::Of(index).encoder_resolution.store(resolution);
        });
        // Invokes the whole callback list once, which gives the subscriber just added its first
        // value; without this the resolution would stay 0 until the next change.
        events->resolution_callbacks(outpro::ResolutionInUse());
    }
}

void DigitalControlVisitor::ReconstructionPass() {
    if (!protocol_) {
        return;  // no line of this channel was set up
    }
    auto& recon = ReConstructionLightLineModule::Instance();
    const std::uint8_t index = OutputIndexOf(channel);
    DigitalOutputDelay& delay = DigitalOutputDelay::Of(index);
    recon.SetDigitalOutputEnState(index, protocol_enable ? 1U : 0U);
    // Events 0 to 2 pass through and higher ones are written as 0: 2 stays 2, 3 becomes 0.
    recon.SetOutEvent(index, settings.trigger_event < 3 ? settings.trigger_event : 0U);
    recon.SetOutMode(index, settings.signal);
    // Width and delay are written for signal 0 only; with another signal both the module and the
    // shared delay keep what they had.
    if (settings.signal == 0) {
        recon.SetOutWidth(index, settings.pulsed_width);
        if (settings.scheduled_enable) {
            recon.SetOutDelayEn(index, 1);
            recon.SetExtTriDelayStandard(index, settings.scheduled_type);
            delay.delay_domain.store(settings.scheduled_type);
            // The type picks which value counts. With the default settings, type 0 stores 100,
            // type 1 stores 200 and any other type 0. The flag that puts the delay into use is
            // stored last.
            delay.total_delay.store(settings.scheduled_type == 0   ? settings.scheduled_time_value
                                    : settings.scheduled_type == 1 ? settings.scheduled_encoder_value
                                                                   : 0U);
            delay.delay_on.store(true);
        } else {
            recon.SetOutDelayEn(index, 0);
            delay.delay_on.store(false);
        }
    }
    recon.SetOutPolarity(index, settings.invert_output_signal ? 1U : 0U);
    if (settings.trigger_event == setting::DigitalOutputSetting::kAlignmentStateEvent) {
        recon.DigitalAlignmentOutput(index, alignment_state_);
    }
}

void StopDigitalOutputs() {
    for (const std::uint8_t index : {0, 1}) {
        // The line is stopped before its delay is cleared, because a subscription still in place
        // could store a resolution again after the reset.
        StopLine(index);
        DigitalOutputDelay& delay = DigitalOutputDelay::Of(index);
        delay.delay_on.store(false);
        delay.delay_domain.store(0);
        delay.total_delay.store(0);
        delay.encoder_resolution.store(0.0);
    }
}

}  // namespace Quorvane
