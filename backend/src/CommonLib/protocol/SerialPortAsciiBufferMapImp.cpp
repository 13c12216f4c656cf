/*
 * Runs the thread that owns the serial ASCII line. Other threads hand it strings through a
 * lock-free queue, and it alternates between writing these and answering the commands it reads.
 * The atomics open_state_ and stop_ carry the result of the open out and the wish to end in.
 * BackendHooks connects the commands to the running modules, which are looked up anew at each
 * call.
 */
#include "CommonLib/protocol/SerialPortAsciiBufferMapImp.h"

#include "CommonLib/protocol/ProtocolManager.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "CommonLib/protocol/SerialPort.h"
#include "CommonLib/protocol/SerialPortAsciiProtocol.h"
#include "Quorvane/recon/InteractiveStateManager.h"

#include <concurrentqueue/concurrentqueue.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>

namespace Quorvane {

std::unique_ptr<SerialPortAsciiBufferMapImp> g_serial_ascii_imp_;

namespace {

template <class ModuleT>
ModuleT* RunningModule() {
    using M = utility::Module<ModuleT>;
    // Instance() is reached only between start-up and destruction; outside that span callers get
    // null and must cope.
    return M::IsStartedUp() && !M::IsDestroyed() ? &M::Instance() : nullptr;
}

}  // namespace

struct SerialPortAsciiBufferMapImp::Strings {
    moodycamel::ConcurrentQueue<std::shared_ptr<std::string>> queue{kQueueEntries};
};

outpro::AsciiCommandHooks SerialPortAsciiBufferMapImp::BackendHooks() {
    outpro::AsciiCommandHooks hooks;
    hooks.protocol = []() -> std::shared_ptr<const outpro::AsciiOutputProtocol> {
        auto* manager = RunningModule<outpro::ProtocolManager>();
        if (manager == nullptr) {
            return nullptr;
        }
        try {
            // A protocol of another type gives null through the cast, and a lookup that throws
            // gives null below, so the caller sees one form of absence.
            return std::dynamic_pointer_cast<outpro::SerialPortAsciiProtocol>(manager->GetProtocol(
                outpro::EProtocolType_SerialPort, outpro::EThernetSubType_SerialPortAscii));
        } catch (const std::exception&) {
            return nullptr;
        }
    };
    hooks.request_in_progress = [] {
        auto* state = RunningModule<InteractiveStateManager>();
        return state != nullptr && state->request_in_progress.load();
    };
    hooks.request_play = [](bool play) { ProtocolUtility::MakeProtocolPlayStateControlInfo(play); };
    hooks.request_switch_job = [](std::uint32_t index) {
        ProtocolUtility::MakeProtocolSwitchJobControlInfo(index);
    };
    return hooks;
}

SerialPortAsciiBufferMapImp::SerialPortAsciiBufferMapImp(std::uint32_t baud, outpro::AsciiCommandHooks hooks)
    : baud_(baud), hooks_(std::move(hooks)), strings_(std::make_unique<Strings>()) {
    // The thread starts in the body, after every member is built, because Run uses strings_,
    // hooks_ and the atomics at once.
    thread_ = std::thread([this] { Run(); });
}

SerialPortAsciiBufferMapImp::~SerialPortAsciiBufferMapImp() {
    // The flag must be set before the join, or Run would never leave its loop.
    stop_.store(true);
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool SerialPortAsciiBufferMapImp::WaitOpened() {
    // Run stores 1 or 2 on both of its paths, which ends this wait.
    while (open_state_.load() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return open_state_.load() == 1;
}

bool SerialPortAsciiBufferMapImp::Queue(std::shared_ptr<std::string> text) {
    // A null text is refused here, so Run can dereference whatever it takes out.
    return text && strings_->queue.try_enqueue(std::move(text));
}

void SerialPortAsciiBufferMapImp::Run() {
    // The port is local to the thread, so no other thread touches it and it needs no mutex.
    rawc::com::SerialPort port;
    if (!port.open(kPort, baud_, "8N1")) {
        open_state_.store(2);
        return;
    }
    open_state_.store(1);
    outpro::AsciiCommandBuffer commands(outpro::AsciiCommandBuffer::Echo::Ignored);
    while (!stop_.load()) {
        try {
            std::shared_ptr<std::string> text;
            // The queue is emptied before each read. A string that fails to go out is reported and
            // dropped, not tried again.
            while (strings_->queue.try_dequeue(text)) {
                if (!port.send_data(text->data(), text->size())) {
                    std::printf("Serialport ascii send data %s failed\n", text->c_str());
                    std::fflush(stdout);
                }
            }
            char data[kReceiveBytes];
            const int got = port.receive_data(data, kReceiveBytes);
            if (got > 0) {
                for (const std::string& reply :
                     commands.Receive(data, static_cast<std::size_t>(got), hooks_)) {
                    port.send_data(reply.data(), reply.size());
                }
            }
            // The port does not block, so this pause keeps an idle loop from spinning.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        } catch (const std::exception& error) {
            spdlog::error("Serial ASCII worker: {}", error.what());
        }
    }
    port.close();
}

}  // namespace Quorvane
