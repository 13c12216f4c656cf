#include "CommonLib/protocol/ModebusBufferMapImp.h"

#include "CommonLib/protocol/ModbusRequest.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "Quorvane/Tools/framework/ToolRuntimeDataShareManager.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/recon/InteractiveStateManager.h"

#include <modbus.h>
#include <spdlog/spdlog.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

namespace Quorvane {

std::unique_ptr<ModebusBufferMapImp> g_modbus_imp_;

namespace {

template <class ModuleT>
ModuleT* Running() {
    using M = utility::Module<ModuleT>;
    return M::IsStartedUp() && !M::IsDestroyed() ? &M::Instance() : nullptr;
}

// Four registers per 64-bit value, bits 0-15 first, as the entry stores it.
void PutWords(std::uint16_t* registers, std::uint64_t value) {
    for (int i = 0; i < 4; ++i) {
        registers[i] = static_cast<std::uint16_t>((value >> (16 * i)) & 0xFFFF);
    }
}

}  // namespace

ModebusBufferMapImp::Hooks ModebusBufferMapImp::Hooks::Backend() {
    Hooks hooks;
    hooks.take_entry = []() -> std::shared_ptr<Entry> {
        auto* memory = Running<FrameMemoryManager>();
        std::shared_ptr<Entry> entry;
        if (memory != nullptr && memory->modbus_queue_ && memory->modbus_queue_->try_dequeue(entry)) {
            return entry;
        }
        return nullptr;
    };
    hooks.playing = [] {
        auto* state = Running<InteractiveStateManager>();
        return state != nullptr && state->live_acquisition.load() != 0;
    };
    hooks.job_index = []() -> std::uint32_t {
        auto* state = Running<InteractiveStateManager>();
        return state != nullptr ? state->default_job_index.load() : 0;
    };
    hooks.request_in_progress = [] {
        auto* state = Running<InteractiveStateManager>();
        return state != nullptr && state->request_in_progress.load();
    };
    hooks.job_run_count = []() -> std::uint64_t {
        auto* shared = Running<tools::ToolRuntimeDataShareManager>();
        return shared != nullptr ? shared->GetResultCount() : 0;
    };
    hooks.request_play = [](bool play) { ProtocolUtility::MakeProtocolPlayStateControlInfo(play); };
    hooks.request_switch_job = [](std::uint32_t index) {
        ProtocolUtility::MakeProtocolSwitchJobControlInfo(index);
    };
    return hooks;
}

ModebusBufferMapImp::ModebusBufferMapImp(std::string listenAddress, std::uint16_t port, Hooks hooks)
    : listen_address_(std::move(listenAddress)), port_(port), hooks_(std::move(hooks)) {
    thread_ = std::thread([this] { Run(); });
}

ModebusBufferMapImp::~ModebusBufferMapImp() {
    exit_.store(true);
    if (thread_.joinable()) {
        thread_.join();
    }
}

void ModebusBufferMapImp::RefreshState(std::uint16_t* inputRegisters, bool acknowledge) {
    const std::uint64_t runs = hooks_.job_run_count ? hooks_.job_run_count() : 0;
    std::array<std::uint16_t, 15> words{};
    words[0] = runs != acknowledged_runs_ ? 1 : 0;
    words[1] = hooks_.playing && hooks_.playing() ? 1 : 0;
    words[2] = static_cast<std::uint16_t>(hooks_.job_index ? hooks_.job_index() : 0);
    if (current_) {
        const FrameKey& key = std::get<1>(*current_);
        PutWords(&words[3], std::get<0>(key));
        PutWords(&words[7], std::get<1>(key));
        PutWords(&words[11], static_cast<std::uint64_t>(std::get<2>(key)));
    }
    std::copy(words.begin(), words.end(), inputRegisters);
    if (acknowledge) {
        acknowledged_runs_ = runs;
    }
}

bool ModebusBufferMapImp::HandleRequest(const std::uint8_t* request, int length,
                                        std::uint16_t* inputRegisters) {
    const auto action =
        outpro::ClassifyModbusRequest(request, length < 0 ? 0 : static_cast<std::size_t>(length));
    using Kind = outpro::ModbusRequestAction::Kind;
    switch (action.kind) {
        case Kind::Drop:
            return false;
        case Kind::ControlWrite: {
            const bool inProgress = hooks_.request_in_progress && hooks_.request_in_progress();
            const bool playing = hooks_.playing && hooks_.playing();
            const std::uint32_t job = hooks_.job_index ? hooks_.job_index() : 0;
            const auto decision = outpro::DecideModbusControl(action, playing, job, inProgress);
            using Decision = outpro::ModbusControlDecision::Kind;
            if ((decision.kind == Decision::Play || decision.kind == Decision::Stop) && hooks_.request_play) {
                hooks_.request_play(decision.kind == Decision::Play);
            } else if (decision.kind == Decision::SwitchJob && hooks_.request_switch_job) {
                hooks_.request_switch_job(decision.job_index);
            }
            break;
        }
        case Kind::TakeEntry:
            if (auto entry = hooks_.take_entry ? hooks_.take_entry() : nullptr) {
                current_ = std::move(entry);
                std::copy(std::get<0>(*current_).begin(), std::get<0>(*current_).end(), inputRegisters);
            }
            break;
        case Kind::RefreshState:
            RefreshState(inputRegisters, action.acknowledges);
            break;
        case Kind::Answer:
            break;
    }
    return true;
}

bool ModebusBufferMapImp::WaitListening() const {
    while (!started_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return listening_.load();
}

void ModebusBufferMapImp::Run() {
    modbus_t* context = modbus_new_tcp(listen_address_.empty() ? nullptr : listen_address_.c_str(), port_);
    modbus_mapping_t* mapping =
        modbus_mapping_new_start_address(0, 0, 0, 0, 0, kHoldingCount, kInputStart, kInputCount);
    int server = -1;
    if (context != nullptr && mapping != nullptr) {
        modbus_set_indication_timeout(context, 1, 0);
        server = modbus_tcp_listen(context, 8);
        if (server < 0) {
            spdlog::error("Modbus server: cannot listen on port {}: {}", port_, modbus_strerror(errno));
        } else if (server >= FD_SETSIZE) {
            close(server);
            server = -1;
        }
    }
    listening_.store(server >= 0);
    started_.store(true);
    std::vector<int> clients;
    std::array<std::uint8_t, MODBUS_TCP_MAX_ADU_LENGTH> request{};
    const auto drop = [&](int socket) {
        clients.erase(std::remove(clients.begin(), clients.end(), socket), clients.end());
        close(socket);
    };
    while (!exit_.load()) {
        if (server < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(server, &ready);
        int highest = server;
        for (int client : clients) {
            FD_SET(client, &ready);
            highest = std::max(highest, client);
        }
        timeval wait{0, 100000};
        if (select(highest + 1, &ready, nullptr, nullptr, &wait) <= 0) {
            continue;
        }
        const std::vector<int> polled = clients;
        for (int client : polled) {
            if (!FD_ISSET(client, &ready)) {
                continue;
            }
            try {
                modbus_set_socket(context, client);
                const int length = modbus_receive(context, request.data());
                if (length < 0) {
                    drop(client);
                    continue;
                }
                if (length == 0) {
                    continue;  // a request for another unit
                }
                if (HandleRequest(request.data(), length, mapping->tab_input_registers) &&
                    modbus_reply(context, request.data(), length, mapping) < 0) {
                    drop(client);
                }
            } catch (const std::exception& error) {
                spdlog::error("Modbus server: request not handled: {}", error.what());
            }
        }
        if (FD_ISSET(server, &ready)) {
            int listener = server;
            const int client = modbus_tcp_accept(context, &listener);
            if (client >= FD_SETSIZE) {
                close(client);  // select cannot watch it
            } else if (client >= 0) {
                clients.push_back(client);
            }
        }
        client_flag_.store(!clients.empty());
    }
    for (int client : clients) {
        close(client);
    }
    client_flag_.store(false);
    if (server >= 0) {
        close(server);
    }
    if (mapping != nullptr) {
        modbus_mapping_free(mapping);
    }
    if (context != nullptr) {
        modbus_set_socket(context, -1);
        modbus_free(context);
    }
    current_.reset();
}

}  // namespace Quorvane
