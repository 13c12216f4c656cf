/*
 * Switches the Modbus server on or off and passes frame images from the protocol to it. PreUpdate
 * copies the settings into the current protocol, then either installs the image source and sink or
 * clears them. While they are installed, the protocol calls HandOver with each collected image.
 * HandOver pairs that image with the key last given to ProtocolFrameKey::Set, so the key has to be
 * set before the frame's results are collected, and puts the pair on a queue in
 * FrameMemoryManager.
 */
#include "CommonLib/protocol/ModbusControlVisitor.h"

#include "CommonLib/protocol/ModebusBufferMapImp.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "CommonLib/protocol/ProtocolVisitorSupport.h"
#include "CommonLib/protocol/ReportedFrameKey.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/parameter/APPSettingManager.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <exception>
#include <limits>

namespace Quorvane {
namespace {

FrameKey& CurrentKey() {
    static FrameKey key{0, 0, 0};
    return key;
}

// Swaps the order of the four 16-bit words but not the bytes inside them. The lowest word is taken
// first and pushed up by the later ones, so 1 becomes 0x0001000000000000.
std::uint64_t ReverseWords(std::uint64_t value) {
    std::uint64_t reversed = 0;
    for (int i = 0; i < 4; ++i) {
        reversed = (reversed << 16) | ((value >> (16 * i)) & 0xFFFF);
    }
    return reversed;
}

}  // namespace

void ProtocolFrameKey::Set(const FrameKey& key) {
    CurrentKey() = key;
}
FrameKey ProtocolFrameKey::Get() {
    return CurrentKey();
}

FrameKey ModbusControlVisitor::EntryKey(const FrameKey& raw, double resolution, bool littleEndian) {
    std::uint64_t frame = std::get<0>(raw);
    std::uint64_t time = std::get<1>(raw) * 20U;
    // Held unsigned so that the word swap works on the plain bit pattern; the cast back on return
    // makes a negative position negative again in little endian.
    auto position = static_cast<std::uint64_t>(outpro::ReportedPosition(std::get<2>(raw), resolution));
    if (!littleEndian) {
        frame = ReverseWords(frame);
        time = ReverseWords(time);
        position = ReverseWords(position);
    }
    return FrameKey{frame, time, static_cast<std::int64_t>(position)};
}

void ModbusControlVisitor::HandOver(const std::shared_ptr<outpro::ModbusProtocol::ResultTuple>& result) {
    if (!result || !g_modbus_imp_ || !g_modbus_imp_->HasClient()) {
        return;
    }
    auto* memory = outpro::RunningModule<FrameMemoryManager>();
    if (memory == nullptr || !memory->modbus_queue_) {
        return;
    }
    const auto& [littleEndian, resolution, image, enableCache] = *result;
    auto entry = std::make_shared<FrameMemoryManager::ModbusRecord>(
        image, EntryKey(ProtocolFrameKey::Get(), resolution, littleEndian));
    auto& queue = *memory->modbus_queue_;
    if (!enableCache) {
        // Older entries are taken out in batches of up to 64 and dropped until a batch comes back
        // empty. This has to happen before the enqueue below, or the new entry would be thrown
        // away with them.
        std::shared_ptr<FrameMemoryManager::ModbusRecord> stale[64];
        while (queue.try_dequeue_bulk(stale, 64) != 0) {
        }
    }
    outpro::CountHandOver(queue.try_enqueue(std::move(entry)),
                          &TrackStatisManager::ethernet_protocol_output_result_input_queue,
                          &TrackStatisManager::ethernet_protocol_output_result_drop_input_queue);
}

void ModbusControlVisitor::PreUpdate() {
    if (cur_module_ != EModuleTyp_Core) {
        return;
    }
    const auto modbus = outpro::CurrentProtocolAs<outpro::ModbusProtocol>(
        outpro::EProtocolType_Ethernet, outpro::EThernetSubType_Modbus, "Modbus");
    const auto port = static_cast<std::uint16_t>(server_port);
    if (modbus) {
        modbus->little_endian = little_endian;
        modbus->server_port = static_cast<std::uint32_t>(server_port);
        modbus->enable_cache = enable_cache;
        if (auto* settings = outpro::RunningModule<APPSettingManager>()) {
            const auto lock = settings->Lock();
            settings->protocol_modbus_server_port_ = static_cast<std::uint32_t>(server_port);
        }
    }
    if (modbus && enable) {
        // A running server keeps its port: a new one applies once the output
        // has been switched off and on again.
        if (!g_modbus_imp_) {
            g_modbus_imp_ = std::make_unique<ModebusBufferMapImp>(std::string(), port);
            if (!g_modbus_imp_->WaitListening()) {
                g_modbus_imp_.reset();  // the port is taken: the output stays off
            }
        }
    }
    // The server pointer is tested again because a failed start has just reset it. The else branch
    // then clears the callbacks, as it does when the output is disabled.
    if (modbus && enable && g_modbus_imp_) {
        modbus->protocol_enable = true;
        // make_shared value-initialises the array, so registers that no output writes hold 0.
        modbus->image_source = [] { return std::make_shared<outpro::ModbusProtocol::Image>(); };
        modbus->image_sink = &ModbusControlVisitor::HandOver;
    } else {
        g_modbus_imp_.reset();
        if (modbus) {
            modbus->protocol_enable = false;
            modbus->image_source = nullptr;
            modbus->image_sink = nullptr;
        }
        if (auto* memory = outpro::RunningModule<FrameMemoryManager>()) {
            memory->ClearEthernetCacheBuffer();
        }
    }
    ProtocolUtility::NotifyVisitorDone(notify_config_finished, notify_all_stopped);
}

void StopModbusWorker() {
    g_modbus_imp_.reset();
}

}  // namespace Quorvane
