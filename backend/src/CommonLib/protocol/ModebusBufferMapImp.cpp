/*
 * Serves Modbus TCP from a single thread that polls the listening socket and its clients together.
 * Bytes collect per connection until a whole request is there; the request is then classified, its
 * effect applied through the hooks and the input registers brought up to date, and only then does
 * libmodbus write the reply from those registers. That order makes a read return the entry or
 * state it asked for. The registers, the current entry and the acknowledged run count belong to
 * the thread, while other threads see just the atomic flags.
 */
#include "CommonLib/protocol/ModebusBufferMapImp.h"

#include "CommonLib/protocol/ModbusRequest.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "Quorvane/Tools/framework/ToolRuntimeDataShareManager.h"
#include "Quorvane/camera/FrameMemoryManager.h"
#include "Quorvane/recon/InteractiveStateManager.h"

#include <modbus.h>
#include <spdlog/spdlog.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

namespace Quorvane {

std::unique_ptr<ModebusBufferMapImp> g_modbus_imp_;

namespace {

// Gives null before the module has started and after it is destroyed, so callers test the result.
// They ask again on each call instead of keeping the pointer, because the module may go while the
// server runs.
template <class ModuleT>
ModuleT* Running() {
    using M = utility::Module<ModuleT>;
    return M::IsStartedUp() && !M::IsDestroyed() ? &M::Instance() : nullptr;
}

// Four registers per 64-bit value, bits 0-15 first, as the entry stores it.
void PutWords(std::uint16_t* registers, std::uint64_t value) {
    // 0x0001000200030004 becomes 4, 3, 2, 1 in ascending registers.
    for (int i = 0; i < 4; ++i) {
        registers[i] = static_cast<std::uint16_t>((value >> (16 * i)) & 0xFFFF);
    }
}

}  // namespace

// Without its module a state hook reports a neutral value: no entry, not playing, job 0, no
// request in progress, 0 runs. The server therefore keeps answering while the backend starts or
// stops.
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

ModebusBufferMapImp::ModebusBufferMapImp(std::string listenAddress, std::uint16_t port, Hooks hooks,
                                         std::chrono::milliseconds indicationTimeout)
    : listen_address_(std::move(listenAddress)),
      port_(port),
      hooks_(std::move(hooks)),
      indication_timeout_(indicationTimeout) {
    // Started in the body, when the members Run reads are already initialised.
    thread_ = std::thread([this] { Run(); });
}

ModebusBufferMapImp::~ModebusBufferMapImp() {
    // Run tests the flag once per pass and a pass waits at most 100 ms for sockets, so the join
    // normally returns soon after. A hook that blocks would delay it.
    exit_.store(true);
    if (thread_.joinable()) {
        thread_.join();
    }
}

// Writes registers 100-114: run flag, playing, job index, then three key values of four registers
// each, starting at 103, 107 and 111. Taking an entry copies over the same registers, so the state
// has to be written again before a state read is answered.
void ModebusBufferMapImp::RefreshState(std::uint16_t* inputRegisters, bool acknowledge) {
    const std::uint64_t runs = hooks_.job_run_count ? hooks_.job_run_count() : 0;
    std::array<std::uint16_t, 15> words{};
    // Compares for a difference, not a count: runs 5 against acknowledged 0 gives 1, and several
    // runs between two reads still show as a single 1.
    words[0] = runs != acknowledged_runs_ ? 1 : 0;
    words[1] = hooks_.playing && hooks_.playing() ? 1 : 0;
    // Only the low 16 bits fit the register.
    words[2] = static_cast<std::uint16_t>(hooks_.job_index ? hooks_.job_index() : 0);
    // Until a first entry has been taken the twelve key registers read zero.
    if (current_) {
        const FrameKey& key = std::get<1>(*current_);
        PutWords(&words[3], std::get<0>(key));
        PutWords(&words[7], std::get<1>(key));
        // A negative value keeps its two's-complement bits: -2 is stored as 0xFFFE followed by
        // 0xFFFF three times.
        PutWords(&words[11], static_cast<std::uint64_t>(std::get<2>(key)));
    }
    std::copy(words.begin(), words.end(), inputRegisters);
    // Done after the copy, so this reply still shows the flag. It stores the count sampled above,
    // not a fresh one, so a run that finishes in between is reported next time.
    if (acknowledge) {
        acknowledged_runs_ = runs;
    }
}

void ModebusBufferMapImp::RequestSwitchJob(std::uint32_t jobIndex) {
    if (hooks_.request_switch_job) {
        hooks_.request_switch_job(jobIndex);
    }
}

bool ModebusBufferMapImp::HandleRequest(const std::uint8_t* request, int length,
                                        std::uint16_t* inputRegisters) {
    // A negative length counts as 0 and ends up as Drop.
    const auto action =
        outpro::ClassifyModbusRequest(request, length < 0 ? 0 : static_cast<std::size_t>(length));
    using Kind = outpro::ModbusRequestAction::Kind;
    switch (action.kind) {
        case Kind::Drop:
            return false;
        case Kind::ControlWrite: {
            // The written values come from the request bytes, because the holding registers
            // receive them only later, in modbus_reply.
            const bool inProgress = hooks_.request_in_progress && hooks_.request_in_progress();
            const bool playing = hooks_.playing && hooks_.playing();
            const std::uint32_t job = hooks_.job_index ? hooks_.job_index() : 0;
            const auto decision = outpro::DecideModbusControl(action, playing, job, inProgress);
            using Decision = outpro::ModbusControlDecision::Kind;
            if ((decision.kind == Decision::Play || decision.kind == Decision::Stop) && hooks_.request_play) {
                hooks_.request_play(decision.kind == Decision::Play);
            } else if (decision.kind == Decision::SwitchJob) {
                RequestSwitchJob(decision.job_index);
            }
            break;
        }
        case Kind::TakeEntry:
            // With nothing queued both the registers and current_ stay as they are, so the PLC
            // reads the previous entry again.
            if (auto entry = hooks_.take_entry ? hooks_.take_entry() : nullptr) {
                // Kept after the copy because RefreshState reports this entry's key, which then
                // matches the results last shown.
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
    // Relies on Run storing listening_ before started_; in the other order this could return false
    // for a server that is listening.
    while (!started_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return listening_.load();
}

namespace {

constexpr std::size_t kHeaderBytes = 6;  // transaction, protocol, length
constexpr auto kWaitStep = std::chrono::milliseconds(100);

// Adds the flag to those already set. The accept loop in Run ends when no connection is waiting,
// and on a blocking listener it would hang there instead.
int SetNonBlocking(int socket) {
    const int flags = fcntl(socket, F_GETFL, 0);
    return flags < 0 ? -1 : fcntl(socket, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace

std::size_t ModebusBufferMapImp::CompleteRequestBytes(const std::uint8_t* bytes, std::size_t length) {
    if (length < kHeaderBytes) {
        return 0;
    }
    // The length field counts what follows the first six bytes: 6 means a request of 12 bytes, and
    // 254 gives the largest, 260.
    const std::size_t following = (static_cast<std::size_t>(bytes[4]) << 8) | bytes[5];
    if (following < 2 || kHeaderBytes + following > kMaxRequestBytes) {
        return kMalformed;  // no unit and function, or beyond the largest request
    }
    return length >= kHeaderBytes + following ? kHeaderBytes + following : 0;
}

bool ModebusBufferMapImp::ServeReceived(Connection& connection, _modbus* context, _modbus_mapping_t* mapping,
                                        std::chrono::steady_clock::time_point now) {
    // One read may bring several requests, so this goes on until the rest is incomplete, malformed
    // or empty.
    for (;;) {
        const std::size_t size = CompleteRequestBytes(connection.received.data(), connection.filled);
        if (size == kMalformed) {
            return false;
        }
        if (size == 0) {
            if (connection.filled == 0) {
                connection.started = {};
            } else if (connection.started == std::chrono::steady_clock::time_point{}) {
                // Set at the first unfinished bytes only, so a client that sends one byte at a
                // time cannot push its deadline back.
                connection.started = now;
            }
            return true;
        }
        // A zeroed copy: the reply reads fields by the request's own counts.
        std::array<std::uint8_t, kMaxRequestBytes> request{};
        std::copy_n(connection.received.begin(), size, request.begin());
        // Moves the bytes of the next request to the front, where the next pass expects them. The
        // ranges may overlap, which a forward copy to a lower position allows.
        std::copy(connection.received.begin() + static_cast<std::ptrdiff_t>(size),
                  connection.received.begin() + static_cast<std::ptrdiff_t>(connection.filled),
                  connection.received.begin());
        connection.filled -= size;
        connection.started = connection.filled > 0 ? now : std::chrono::steady_clock::time_point{};
        const int length = static_cast<int>(size);
        bool answer = true;
        try {
            answer = HandleRequest(request.data(), length, mapping->tab_input_registers);
        } catch (const std::exception& error) {
            // The PLC still gets its reply; only the request to the hub is lost.
            spdlog::error("Modbus server: request not handled: {}", error.what());
        }
        if (answer) {
            // One context serves all clients, so it must be pointed at this one before the reply.
            // modbus_reply also carries out register writes on the mapping and answers addresses
            // outside it with an exception.
            modbus_set_socket(context, connection.socket);
            if (modbus_reply(context, request.data(), length, mapping) < 0) {
                return false;
            }
        }
    }
}

// Reads until the socket is empty or the buffer full. Bytes that do not fit stay in the kernel,
// and the next poll reports them again.
bool ModebusBufferMapImp::ReadFrom(Connection& connection) {
    for (;;) {
        if (connection.filled == connection.received.size()) {
            return true;  // a whole request is waiting to be served first
        }
        const ssize_t count = recv(connection.socket, connection.received.data() + connection.filled,
                                   connection.received.size() - connection.filled, MSG_DONTWAIT);
        if (count > 0) {
            connection.filled += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A count of 0 means the peer closed; errors other than "nothing there yet" end the
        // connection as well.
        return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void ModebusBufferMapImp::Run() {
    modbus_t* context = modbus_new_tcp(listen_address_.empty() ? nullptr : listen_address_.c_str(), port_);
    // The input registers start at address 100, so index 0 of tab_input_registers is register 100
    // and index 200 is register 300.
    modbus_mapping_t* mapping =
        modbus_mapping_new_start_address(0, 0, 0, 0, 0, kHoldingCount, kInputStart, kInputCount);
    int server = -1;
    if (context != nullptr && mapping != nullptr) {
        server = modbus_tcp_listen(context, 8);
        if (server >= 0 && SetNonBlocking(server) < 0) {
            close(server);
            server = -1;
        }
    }
    // The outcome goes first, then the flag that tells WaitListening it is valid.
    listening_.store(server >= 0);
    started_.store(true);
    // Each connection keeps its own bytes, so a request that arrives slowly
    // holds up no other client; one unfinished for a second is dropped.
    std::vector<Connection> clients;
    std::vector<pollfd> watched;
    while (!exit_.load()) {
        // A failed listen leaves the thread idling until the destructor sets the exit flag.
        if (server < 0) {
            std::this_thread::sleep_for(kWaitStep);
            continue;
        }
        auto now = std::chrono::steady_clock::now();
        auto wait = kWaitStep;
        // The listener takes slot 0, so client i is found at watched[i + 1]. The client list must
        // not change between here and the loop that reads the events.
        watched.assign(1, pollfd{server, POLLIN, 0});
        for (const Connection& client : clients) {
            watched.push_back(pollfd{client.socket, POLLIN, 0});
            if (client.started != std::chrono::steady_clock::time_point{}) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    client.started + indication_timeout_ - now);
                // Wakes poll for the nearest deadline. The cast rounds down, so 40.6 ms left
                // becomes 40 + 1 = 41 and the wake-up does not come too early. The lower bound
                // keeps an overdue client from giving a negative time-out, which poll takes as
                // waiting without limit.
                wait = std::clamp(left + std::chrono::milliseconds(1), std::chrono::milliseconds(1), wait);
            }
        }
        // The pause keeps a failing poll from spinning; the events stay zero as assigned, so no
        // client is read in that pass.
        if (poll(watched.data(), watched.size(), static_cast<int>(wait.count())) < 0 && errno != EINTR) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Taken again because poll may have used up the whole wait.
        now = std::chrono::steady_clock::now();
        std::vector<Connection> kept;
        kept.reserve(clients.size() + 1);
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Connection& client = clients[i];
            const short events = watched[i + 1].revents;
            bool open = true;
            if ((events & (POLLIN | POLLHUP | POLLERR)) != 0) {
                open = ReadFrom(client) && ServeReceived(client, context, mapping, now);
            }
            // Also checked for clients without events, since a silent one is just what has to time
            // out.
            if (open && client.started != std::chrono::steady_clock::time_point{} &&
                now - client.started >= indication_timeout_) {
                open = false;  // the request did not complete in time
            }
            if (open) {
                kept.push_back(std::move(client));
            } else {
                close(client.socket);
            }
        }
        clients.swap(kept);
        if ((watched[0].revents & POLLIN) != 0) {
            // Every connection waiting, each read without blocking from now on.
            for (int client; (client = accept4(server, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
                // Its start time is zero, so a connected client that sends nothing is kept without
                // limit.
                Connection connection;
                connection.socket = client;
                clients.push_back(connection);
            }
        }
        client_flag_.store(!clients.empty());
    }
    for (const Connection& client : clients) {
        close(client.socket);
    }
    client_flag_.store(false);
    if (server >= 0) {
        close(server);
    }
    if (mapping != nullptr) {
        modbus_mapping_free(mapping);
    }
    if (context != nullptr) {
        // The context may still hold the descriptor of the last client answered, which is closed
        // by now.
        modbus_set_socket(context, -1);
        modbus_free(context);
    }
    current_.reset();
}

}  // namespace Quorvane
