#include "accelerator/service/AccSvcSdkImpl.h"

#include "accelerator/service/AcceleratorCommands.h"
#include "accelerator/service/CommandFactory.h"

#include <msgpack.hpp>
#include <zmq.hpp>

#include <cstdio>

namespace Accelerator {

namespace {

CommandFactory& Factory() {
    return utility::Module<CommandFactory>::Instance();
}

template <class C>
std::shared_ptr<C> CreateCommand() {
    return std::dynamic_pointer_cast<C>(Factory().CreateCommandByGuid(C::kGuid));
}

void ReportExchangeError(const char* kind, const char* text) {
    std::printf("AccSvcSdkImpl::Exchange %s: %s\n", kind, text);
    std::fflush(stdout);
}

}  // namespace

AccSvcSdkImpl::AccSvcSdkImpl(AccSvcSettings settings) : settings_(settings) {
    utility::Module<CommandFactory>::StartUp();
}

AccSvcSdkImpl::~AccSvcSdkImpl() {
    // No heartbeat may outlive the factory it creates its commands with.
    DisConnect();
    utility::Module<CommandFactory>::ShutDown();
}

bool AccSvcSdkImpl::Connect(const std::string& address, AccSvcInterface::RuntimeCallback callback) {
    if (heartbeat_thread_.joinable()) {
        DisConnect();
    }
    stop_requested_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    ++connection_;
    ip_ = address;
    cmd_channel_.reset();
    cmd_channel_ = std::make_unique<CmdReqChannel>(ip_, settings_.command);
    if (!cmd_channel_->Initialize()) {
        return false;
    }
    data_channel_.reset();
    data_channel_ = std::make_unique<DataSubChannel>(ip_, settings_.runtime);
    // Set before the receive thread starts, so only that thread uses the socket.
    data_channel_->Subscribe(kRuntimeTopic);
    if (!data_channel_->Initialize(std::move(callback))) {
        return false;
    }
    heartbeat_thread_ = std::thread([this] { HeartbeatLoop(); });
    return true;
}

bool AccSvcSdkImpl::DisConnect() {
    stop_requested_ = true;
    wake_event_.set();
    if (heartbeat_thread_.joinable()) {
        heartbeat_thread_.join();
    }
    // After the join: the heartbeat takes the lock in every pass. A command
    // in flight on another thread completes before its channel goes.
    std::lock_guard<std::mutex> lock(mutex_);
    ++connection_;
    cmd_channel_.reset();
    data_channel_.reset();
    return true;
}

ConnectionId AccSvcSdkImpl::CurrentConnection() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connection_;
}

void AccSvcSdkImpl::HeartbeatLoop() {
    while (!stop_requested_) {
        bool answered = false;
        bool failedWithError = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            answered = Exchange(CreateCommand<HeartbeatCommand>(), failedWithError) != nullptr;
        }
        // A failed exchange's own time-out paces the next one; an error that
        // comes at once waits a period so the loop does not spin.
        if (answered || failedWithError) {
            wake_event_.tryWait(static_cast<long>(settings_.heartbeat_wait.count()));
        }
    }
}

std::shared_ptr<RepCommand> AccSvcSdkImpl::Exchange(const std::shared_ptr<Command>& request,
                                                    bool& failedWithError) {
    failedWithError = false;
    if (!cmd_channel_) {
        return nullptr;
    }
    try {
        return std::dynamic_pointer_cast<RepCommand>(cmd_channel_->Send(request));
    } catch (const zmq::error_t& error) {
        ReportExchangeError("transport", error.what());
        cmd_channel_->Initialize();
    } catch (const msgpack::unpack_error& error) {
        ReportExchangeError("decoding", error.what());
    } catch (const msgpack::type_error& error) {
        ReportExchangeError("decoding", "bad cast");
    }
    failedWithError = true;
    return nullptr;
}

bool AccSvcSdkImpl::MayIssue(std::optional<ConnectionId> issuedOn) const {
    if (!cmd_channel_) {
        return false;
    }
    if (issuedOn && *issuedOn != connection_) {
        std::printf("AccSvcSdkImpl: a command of an earlier connection is dropped\n");
        std::fflush(stdout);
        return false;
    }
    return true;
}

bool AccSvcSdkImpl::AddAccelerator(const SIdentification& s_id, const ANetworkInterface& a_inf,
                                   std::optional<ConnectionId> issuedOn) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!MayIssue(issuedOn)) {
        return false;
    }
    const auto command = CreateCommand<AddAcceleratorCommand>();
    command->a_inf = a_inf;
    command->sn = s_id.sn();
    bool failedWithError = false;
    const std::shared_ptr<RepCommand> reply = Exchange(command, failedWithError);
    return reply && reply->code == 0;
}

bool AccSvcSdkImpl::RemoveAccelerator(const SIdentification& s_id, std::optional<ConnectionId> issuedOn) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!MayIssue(issuedOn)) {
        return false;
    }
    const auto command = CreateCommand<RemoveAcceleratorCommand>();
    command->sn = s_id.sn();
    bool failedWithError = false;
    const std::shared_ptr<RepCommand> reply = Exchange(command, failedWithError);
    return reply && reply->code == 0;
}

}  // namespace Accelerator
