/*
 * Switches the current job's EtherNet/IP output on or off and feeds its images to the adapter's
 * queue. PreUpdate, in the core module, starts the adapter held in g_imp before it installs
 * HandOver as the protocol's image sink, so a failed start leaves no sink behind. From then on
 * CollectResult calls HandOver, which writes the current frame key into a copy of the image and
 * queues that copy. StopEthernetIpWorker drops the same g_imp.
 */
#include "CommonLib/protocol/EthernetIpControlVisitor.h"

#include "CommonLib/protocol/EthernetIpBufferMapImp.h"
#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "CommonLib/protocol/ReportedFrameKey.h"
#include "Quorvane/camera/FrameMemoryManager.h"

namespace Quorvane {
namespace {

// Writes exactly 8 bytes, so the caller must leave that much room at the pointer. For 0x0102, big
// endian puts 01 in at[6] and 02 in at[7]; otherwise 02 lands in at[0] and 01 in at[1].
void PutValue(std::uint8_t* at, std::uint64_t value, bool bigEndian) {
    for (int i = 0; i < 8; ++i) {
        at[i] = static_cast<std::uint8_t>(value >> (8 * (bigEndian ? 7 - i : i)));
    }
}

}  // namespace

EModuleTyp EthernetIpControlVisitor::GetNexVekModule() {
    return cur_module_ == EModuleTyp_Logic ? EModuleTyp_Core : EModuleTyp_None;
}

std::shared_ptr<EthernetIpControlVisitor> EthernetIpControlVisitor::FromProtocol(
    const outpro::EthernetIpProtocol& protocol) {
    auto visitor = std::make_shared<EthernetIpControlVisitor>();
    visitor->enable = protocol.protocol_enable;
    visitor->byte_order = static_cast<std::int32_t>(protocol.byte_order);
    visitor->protocol_enable_copy = protocol.enable;
    return visitor;
}

void EthernetIpControlVisitor::HandOver(
    const std::shared_ptr<outpro::EthernetIpProtocol::ResultTuple>& result) {
    if (!result || !EipUtility::client_connect_.load()) {
        return;
    }
    auto* memory = outpro::RunningModule<FrameMemoryManager>();
    if (memory == nullptr || !memory->ethernet_ip_measurement_queue_) {
        return;
    }
    const auto& [bigEndian, resolution, image] = *result;
    const FrameKey key = ProtocolFrameKey::Get();
    // The image is const here, so the record gets its own copy and the tuple stays unchanged.
    auto entry = std::make_shared<FrameMemoryManager::EthernetIpRecord>(image);
    // The three 8-byte fields fill bytes 2 to 25, below the default result base of 100, so no
    // measured value is overwritten.
    PutValue(entry->data() + 2, std::get<0>(key), bigEndian);
    PutValue(entry->data() + 10, std::get<1>(key) * 20U, bigEndian);
    PutValue(entry->data() + 18,
             static_cast<std::uint64_t>(outpro::ReportedPosition(std::get<2>(key), resolution)), bigEndian);
    outpro::CountHandOver(memory->ethernet_ip_measurement_queue_->try_enqueue(std::move(entry)),
                          &TrackStatisManager::ethernet_protocol_output_result_input_queue,
                          &TrackStatisManager::ethernet_protocol_output_result_drop_input_queue);
}

void EthernetIpControlVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    const auto eip = outpro::CurrentProtocolAs<outpro::EthernetIpProtocol>(
        outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetIp, "EtherNet/IP");
    if (!eip) {
        // Nothing to switch, and nothing reported: the waiting control
        // answers with its time-out rather than with a success.
        return;
    }
    eip->byte_order = static_cast<std::uint32_t>(byte_order);
    eip->enable = protocol_enable_copy;
    if (enable && !g_imp) {
        g_imp = std::make_unique<EthernetIpBufferMapImp>();
        if (!g_imp->Running()) {
            g_imp.reset();  // the output stays off, as the state read back shows
        }
    }
    // g_imp is tested again because a start that failed above must take the same path as a request
    // to switch off.
    if (enable && g_imp) {
        eip->protocol_enable = true;
        eip->image_source = [] { return std::make_shared<outpro::EthernetIpProtocol::Image>(); };
        eip->image_sink = &EthernetIpControlVisitor::HandOver;
    } else {
        g_imp.reset();
        eip->protocol_enable = false;
        eip->image_source = nullptr;
        eip->image_sink = nullptr;
        if (auto* memory = outpro::RunningModule<FrameMemoryManager>()) {
            memory->ClearEthernetCacheBuffer();
        }
    }
    // Reached after a failed start too, so the notice means the request was handled;
    // protocol_enable tells whether the output is on.
    ProtocolUtility::NotifyVisitorDone(notify_config_finished, notify_all_stopped);
}

void StopEthernetIpWorker() {
    g_imp.reset();
}

}  // namespace Quorvane
