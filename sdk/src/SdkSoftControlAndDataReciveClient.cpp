#include "SdkSoftControlAndDataReciveClient.h"

#include "ControlInfo.h"
#include "FrameQueue.h"
#include "SdkControlClient.h"
#include "SdkDataClient.h"
#include "SdkNotifyClient.h"

#include <atomic>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace velnor {
namespace {

constexpr std::size_t kTakeAtMost = 10;
constexpr std::uint64_t kControlBit = 1;
constexpr std::uint64_t kDataBit = 2;
constexpr std::uint64_t kNotifyBit = 4;
constexpr std::uint64_t kAllChannels = 7;
// Commands waiting for the control channel; more are refused, not lost.
constexpr std::size_t kMaxPendingCommands = 256;
// Send attempts of one command before it is given up.
constexpr int kSendAttempts = 3;

const char* GuidOf(std::uint8_t kind) {
    static const char* const guids[] = {
        "8D28F952-B56D-41D1-8940-EAFB8973E2A4", "E9E329F1-E49A-4570-B002-5530215184FA",
        "C69C166B-82DD-41E5-A260-CED99C4394C9", "C3B80598-D401-43CD-8623-E94D8FD324DF",
        "4E7853AD-DCB5-4798-A9AC-418BFFD799DD", "D027EB72-F1CB-482A-9BCE-A99F336F4BAD",
        "25D9BF2D-AE16-4605-8E6E-C0C569E719E7", "2D03142E-9DD8-DF11-7B86-187D8468775C",
        "3FA21F0A-594D-410A-A346-CAD53CB514FF", "75589271-C2EA-4C55-A3C9-08789A0A1080",
        "79E3B2E9-0B22-4579-B875-C64FE8EA5220", "CB1F9CDC-E24D-4953-A4FB-A0D0013BA08D",
        "842E7DAB-7427-413A-ABBA-885EB35D40D4"};
    return kind < sizeof(guids) / sizeof(guids[0]) ? guids[kind] : "";
}

// One command with its own arguments, so that no later command can change them.
struct PendingCommand {
    std::uint8_t code = 0;
    std::int64_t integer = 0;
    float rate = 0;
    double reals[4] = {0, 0, 0, 0};
    int attempts = 0;
};

class CommandQueue {
public:
    bool Push(const PendingCommand& command) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (commands_.size() >= kMaxPendingCommands) {
            return false;
        }
        commands_.push_back(command);
        return true;
    }
    bool Front(PendingCommand& command) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (commands_.empty()) {
            return false;
        }
        command = commands_.front();
        return true;
    }
    // The front command went out, or failed once more.
    void Sent(bool sent) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (commands_.empty()) {
            return;
        }
        if (sent || ++commands_.front().attempts >= kSendAttempts) {
            commands_.pop_front();
        }
    }

private:
    std::mutex mutex_;  // guards commands_
    std::deque<PendingCommand> commands_;
};

std::unique_ptr<IControlInfoBase> MakeControl(const PendingCommand& command) {
    switch (command.code) {
        case 1:
            return std::make_unique<SoftTriggerControl>();
        case 2:
            return std::make_unique<RebootSensorControl>();
        case 3:
        case 4: {
            auto control = std::make_unique<FramePeriodControl>();
            control->start = command.code == 3;
            return control;
        }
        case 5: {
            auto control = std::make_unique<SwitchJobControl>();
            control->job_index = static_cast<std::uint64_t>(command.integer);
            return control;
        }
        case 6:
        case 7: {
            auto control = std::make_unique<PlayStateControl>();
            control->play = command.code == 6;
            return control;
        }
        case 8: {
            auto control = std::make_unique<CameraExposeControl>();
            control->exposure = static_cast<std::uint32_t>(command.integer);
            return control;
        }
        case 9: {
            auto control = std::make_unique<LaserStateControl>();
            control->laser_state = static_cast<std::uint8_t>(command.integer);
            return control;
        }
        case 10: {
            auto control = std::make_unique<IOLevelSignalControl>();
            control->level = static_cast<std::uint64_t>(command.integer);
            return control;
        }
        case 11: {
            auto control = std::make_unique<PointCloudLengthControl>();
            control->length = command.reals[0];
            return control;
        }
        case 12: {
            auto control = std::make_unique<ExtTriggerControl>();
            control->enable = command.integer != 0;
            return control;
        }
        case 13: {
            auto control = std::make_unique<ScanModeControl>();
            control->mode = static_cast<std::int32_t>(command.integer);
            return control;
        }
        case 14: {
            auto control = std::make_unique<ScanFPSControl>();
            control->fps = command.rate;
            return control;
        }
        case 15: {
            auto control = std::make_unique<TriggerSourceControl>();
            control->source = static_cast<std::int32_t>(command.integer);
            return control;
        }
        case 16: {
            auto control = std::make_unique<ScanRoiControl>();
            control->selector = static_cast<std::int32_t>(command.integer);
            for (int i = 0; i < 4; ++i) {
                control->roi[i] = command.reals[i];
            }
            return control;
        }
        default:
            return nullptr;
    }
}

class SoftTriggerControlInfoMakeImp : public IControlInfoMakerInterface {
public:
    explicit SoftTriggerControlInfoMakeImp(std::shared_ptr<CommandQueue> commands)
        : commands_(std::move(commands)) {}

    std::unique_ptr<IControlInfoBase> make_control_info() override {
        PendingCommand command;
        while (commands_->Front(command)) {
            if (auto control = MakeControl(command)) {
                return control;
            }
            commands_->Sent(true);
        }
        return nullptr;
    }
    std::unique_ptr<IControlInfoBase> make_connected_control_info() override { return nullptr; }
    void control_send_result(bool sent) override { commands_->Sent(sent); }

private:
    std::shared_ptr<CommandQueue> commands_;
};

using ConnectState = std::atomic<std::uint64_t>;

template <class Client>
class ConnectStateClient : public Client {
public:
    template <class Options>
    ConnectStateClient(Options options, std::shared_ptr<ConnectState> state, std::uint64_t bit)
        : Client(std::move(options)), state_(std::move(state)), bit_(bit) {}
    // The override goes before the base's destructor would stop the thread.
    ~ConnectStateClient() override { Client::unit_client(); }

    void connect_state_notify(bool connected) override {
        Client::connect_state_notify(connected);
        if (connected) {
            state_->fetch_or(bit_);
        } else {
            state_->fetch_and(~bit_);
        }
    }

private:
    std::shared_ptr<ConnectState> state_;
    std::uint64_t bit_;
};

using SdkControlClientImp = ConnectStateClient<SdkControlClient>;
using SdkDataClientImp = ConnectStateClient<SdkDataClient>;
using SdkNotifyClientImp = ConnectStateClient<SdkNotifyClient>;

// What each queue holds before a new element is dropped. Clouds come from
// the decoding threads, up to 1024 from each.
struct Queues {
    FrameQueue<std::shared_ptr<FrameImage>> image_queue{32};
    FrameQueue<std::shared_ptr<FrameProfile>> profile_queue{1024};
    FrameQueue<std::shared_ptr<FramePointCloud>> point_cloud_queue{1024, true};
    FrameQueue<std::shared_ptr<ContorlRetInfo>> cmd_notify_queue{32};
    FrameQueue<std::shared_ptr<ToolsBlockDataList>> tools_block_data_queue{32};

    void CloseAll() {
        image_queue.Close();
        profile_queue.Close();
        point_cloud_queue.Close();
        cmd_notify_queue.Close();
        tools_block_data_queue.Close();
    }
};

class FrameCallbackImp final : public IFrameCallbackInterface {
public:
    explicit FrameCallbackImp(std::shared_ptr<Queues> queues) : queues_(std::move(queues)) {}
    void tools_block_data_notify(std::shared_ptr<ToolsBlockDataList> blocks) override {
        queues_->tools_block_data_queue.Push(std::move(blocks));
    }
    void image_notify(std::shared_ptr<FrameImage> image) override {
        queues_->image_queue.Push(std::move(image));
    }
    void point_cloud_notify(std::shared_ptr<FramePointCloud> cloud) override {
        queues_->point_cloud_queue.Push(std::move(cloud));
    }
    void profile_notify(std::shared_ptr<FrameProfile> profile) override {
        queues_->profile_queue.Push(std::move(profile));
    }

private:
    std::shared_ptr<Queues> queues_;
};

class CmdNotifyCallbackImp final : public ISdkNotifyInterface {
public:
    explicit CmdNotifyCallbackImp(std::shared_ptr<Queues> queues) : queues_(std::move(queues)) {}
    void device_list_notify(const std::vector<std::pair<std::string, std::string>>&) override {}
    void control_ret_notify(std::shared_ptr<ContorlRetInfo> result) override {
        queues_->cmd_notify_queue.Push(std::move(result));
    }

private:
    std::shared_ptr<Queues> queues_;
};

}  // namespace

struct SdkSoftControlAndDataReciveClientImpPrivate {
    std::string ip;
    EPointCloudConfigOpt point_cloud_opt = EPointCloudConfigOpt::None;
    std::uint16_t control_port = 0;
    std::uint16_t data_port = 0;
    std::uint16_t notify_port = 0;
    std::shared_ptr<CommandQueue> commands = std::make_shared<CommandQueue>();
    std::shared_ptr<ConnectState> connect_state = std::make_shared<ConnectState>(0);

    std::mutex lifecycle_mutex;  // serialises init_client and unit_client; guards the three clients
    std::unique_ptr<SdkControlClientImp> control_client;
    std::unique_ptr<SdkDataClientImp> data_client;
    std::unique_ptr<SdkNotifyClientImp> notify_client;

    mutable std::mutex queues_mutex;  // guards queues (the pointer; the queues lock themselves)
    std::shared_ptr<Queues> queues;

    std::shared_ptr<Queues> CurrentQueues() const {
        std::lock_guard<std::mutex> lock(queues_mutex);
        return queues;
    }

    // Called with lifecycle_mutex held.
    void StopClients() {
        if (notify_client) {
            notify_client->unit_client();
            notify_client.reset();
        }
        if (control_client) {
            control_client->unit_client();
            control_client.reset();
        }
        if (data_client) {
            data_client->unit_client();
            data_client.reset();
        }
        *connect_state = 0;
        std::shared_ptr<Queues> old;
        {
            std::lock_guard<std::mutex> lock(queues_mutex);
            old.swap(queues);
        }
        if (old) {
            old->CloseAll();
        }
    }

    ~SdkSoftControlAndDataReciveClientImpPrivate() {
        // The last copy going stops what is still running: no thread may
        // outlive the state it works on.
        std::lock_guard<std::mutex> lock(lifecycle_mutex);
        StopClients();
    }
};

struct RawPtrManagerPrivate {
    struct IMemoryBase {
        virtual ~IMemoryBase() = default;
    };
    template <class Frame, class Info>
    struct Holder : IMemoryBase {
        Info info;
        std::vector<std::shared_ptr<Frame>> frames;
        std::vector<Frame*> pointers;
    };
    using ImageRet = Holder<FrameImage, SdkSoftControlAndDataReciveClient::ImageInfo>;
    using PointCloudRet = Holder<FramePointCloud, SdkSoftControlAndDataReciveClient::PointCloudInfo>;

    template <class Frame, class Info>
    Info* Lend(std::pair<bool, std::vector<std::shared_ptr<Frame>>> taken) {
        auto holder = std::make_unique<Holder<Frame, Info>>();
        holder->frames = std::move(taken.second);
        for (const auto& frame : holder->frames) {
            holder->pointers.push_back(frame.get());
        }
        holder->info.valid = taken.first;
        holder->info.count = holder->pointers.size();
        holder->info.frames = holder->pointers.empty() ? nullptr : holder->pointers.data();
        Info* record = &holder->info;
        std::lock_guard<std::mutex> lock(mutex);
        lent[record] = std::move(holder);
        return record;
    }

    std::mutex mutex;  // guards lent
    std::map<const SdkSoftControlAndDataReciveClient::IReturnRawPtr*, std::unique_ptr<IMemoryBase>> lent;
};

SdkSoftControlAndDataReciveClient::SdkSoftControlAndDataReciveClient(const char* ip,
                                                                     EPointCloudConfigOpt point_cloud_opt,
                                                                     std::uint16_t control_port,
                                                                     std::uint16_t data_port,
                                                                     std::uint16_t notify_port)
    : d_(std::make_shared<SdkSoftControlAndDataReciveClientImpPrivate>()),
      raw_(std::make_shared<RawPtrManagerPrivate>()) {
    d_->ip = ip != nullptr ? ip : "";
    d_->point_cloud_opt = point_cloud_opt;
    d_->control_port = control_port;
    d_->data_port = data_port;
    d_->notify_port = notify_port;
}

SdkSoftControlAndDataReciveClient::~SdkSoftControlAndDataReciveClient() = default;

bool SdkSoftControlAndDataReciveClient::init_client() {
    std::lock_guard<std::mutex> lock(d_->lifecycle_mutex);
    d_->StopClients();
    auto queues = std::make_shared<Queues>();
    {
        std::lock_guard<std::mutex> queuesLock(d_->queues_mutex);
        d_->queues = queues;
    }
    d_->control_client = std::make_unique<SdkControlClientImp>(
        SdkControlClient::ControlClientOptions{d_->ip, d_->control_port,
                                               std::make_shared<SoftTriggerControlInfoMakeImp>(d_->commands)},
        d_->connect_state, kControlBit);
    SdkDataClient::DataClientOptions dataOptions;
    dataOptions.ip = d_->ip;
    dataOptions.port = d_->data_port;
    dataOptions.frame_callback = std::make_shared<FrameCallbackImp>(queues);
    dataOptions.point_cloud_opt = d_->point_cloud_opt;
    d_->data_client = std::make_unique<SdkDataClientImp>(std::move(dataOptions), d_->connect_state, kDataBit);
    SdkNotifyClient::NotifyClientOptions notifyOptions;
    notifyOptions.ip = d_->ip;
    notifyOptions.port = d_->notify_port;
    notifyOptions.notify_mode = 4;
    notifyOptions.notify_callback = std::make_shared<CmdNotifyCallbackImp>(queues);
    d_->notify_client = std::make_unique<SdkNotifyClientImp>(notifyOptions, d_->connect_state, kNotifyBit);
    try {
        if (!d_->control_client->init_client() || !d_->data_client->init_client() ||
            !d_->notify_client->init_client()) {
            d_->StopClients();
            return false;
        }
        d_->control_client->run_client();
        d_->data_client->run_client();
        d_->notify_client->run_client();
    } catch (const std::exception&) {
        // A thread that cannot start leaves nothing running behind it.
        d_->StopClients();
        return false;
    }
    return true;
}

void SdkSoftControlAndDataReciveClient::unit_client() {
    std::lock_guard<std::mutex> lock(d_->lifecycle_mutex);
    d_->StopClients();
}

void SdkSoftControlAndDataReciveClient::reconnect_to_server() {
    unit_client();
    init_client();
}

std::pair<bool, std::size_t> SdkSoftControlAndDataReciveClient::get_connect_state() const {
    const std::uint64_t state = *d_->connect_state;
    return {state == kAllChannels, static_cast<std::size_t>(state)};
}

std::pair<bool, std::size_t> SdkSoftControlAndDataReciveClient::wait_cients_connect_to_server(
    std::uint8_t seconds) const {
    if (seconds == 0) {
        return get_connect_state();
    }
    std::uint64_t state = 0;
    for (std::uint8_t attempt = 0; attempt < seconds; ++attempt) {
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + std::chrono::seconds(1));
        state = *d_->connect_state;
        if (state == kAllChannels) {
            return {true, kAllChannels};
        }
    }
    return {false, static_cast<std::size_t>(state)};
}

namespace {

PendingCommand Command(std::uint8_t code, std::int64_t integer = 0) {
    PendingCommand command;
    command.code = code;
    command.integer = integer;
    return command;
}

}  // namespace

bool SdkSoftControlAndDataReciveClient::vek_soft_trigger() {
    return d_->commands->Push(Command(1));
}

void SdkSoftControlAndDataReciveClient::reboot_sensor() {
    d_->commands->Push(Command(2));
    std::this_thread::sleep_for(std::chrono::seconds(2));
}

bool SdkSoftControlAndDataReciveClient::frame_period_start() {
    return d_->commands->Push(Command(3));
}
bool SdkSoftControlAndDataReciveClient::frame_period_end() {
    return d_->commands->Push(Command(4));
}

bool SdkSoftControlAndDataReciveClient::switch_job_by_index(std::uint64_t index) {
    return d_->commands->Push(Command(5, static_cast<std::int64_t>(index)));
}

bool SdkSoftControlAndDataReciveClient::start_scan() {
    return d_->commands->Push(Command(6));
}
bool SdkSoftControlAndDataReciveClient::stop_scan() {
    return d_->commands->Push(Command(7));
}

bool SdkSoftControlAndDataReciveClient::set_camera_exposure_value(std::uint64_t value) {
    // The sensor takes the low 32 bits.
    return d_->commands->Push(Command(8, static_cast<std::int64_t>(value)));
}

bool SdkSoftControlAndDataReciveClient::SetLaserState(std::uint8_t state) {
    return d_->commands->Push(Command(9, state));
}

bool SdkSoftControlAndDataReciveClient::TriggerIOLevelSignal(std::uint8_t level) {
    if (level > 1) {
        return false;
    }
    return d_->commands->Push(Command(10, level));
}

bool SdkSoftControlAndDataReciveClient::SetPointCloudLength(double length) {
    PendingCommand command = Command(11);
    command.reals[0] = length;
    return d_->commands->Push(command);
}

bool SdkSoftControlAndDataReciveClient::SetExtTrigger(bool on) {
    return d_->commands->Push(Command(12, on ? 1 : 0));
}
bool SdkSoftControlAndDataReciveClient::SetScanMode(int mode) {
    return d_->commands->Push(Command(13, mode));
}

bool SdkSoftControlAndDataReciveClient::SetScanFps(float rate) {
    // A rate goes out in whole frames per second; a negative or non-finite
    // one has no such value.
    if (!std::isfinite(rate) || rate < 0.0f) {
        return false;
    }
    PendingCommand command = Command(14);
    command.rate = std::trunc(rate);
    return d_->commands->Push(command);
}

bool SdkSoftControlAndDataReciveClient::SetTriggerSource(int source) {
    return d_->commands->Push(Command(15, source));
}

bool SdkSoftControlAndDataReciveClient::SetScanRoi(int selector, double roi0, double roi1, double roi2,
                                                   double roi3) {
    PendingCommand command = Command(16, selector);
    const double values[] = {roi0, roi1, roi2, roi3};
    for (int i = 0; i < 4; ++i) {
        command.reals[i] = values[i];
    }
    return d_->commands->Push(command);
}

namespace {

template <class T>
std::pair<bool, std::vector<T>> TakeFrom(FrameQueue<T>* queue, std::int64_t timeout) {
    if (queue == nullptr) {
        return {false, {}};
    }
    auto taken = queue->Take(timeout, kTakeAtMost);
    const bool any = !taken.empty();
    return {any, std::move(taken)};
}

}  // namespace

std::pair<bool, std::vector<std::shared_ptr<FrameImage>>> SdkSoftControlAndDataReciveClient::try_get_image(
    std::int64_t timeout) {
    const auto queues = d_->CurrentQueues();
    return TakeFrom(queues ? &queues->image_queue : nullptr, timeout);
}

std::pair<bool, std::vector<std::shared_ptr<FrameProfile>>>
SdkSoftControlAndDataReciveClient::try_get_prifile(std::int64_t timeout) {
    const auto queues = d_->CurrentQueues();
    return TakeFrom(queues ? &queues->profile_queue : nullptr, timeout);
}

std::pair<bool, std::vector<std::shared_ptr<FramePointCloud>>>
SdkSoftControlAndDataReciveClient::try_get_point_cloud(std::int64_t timeout) {
    const auto queues = d_->CurrentQueues();
    return TakeFrom(queues ? &queues->point_cloud_queue : nullptr, timeout);
}

std::pair<bool, std::vector<std::shared_ptr<ToolsBlockDataList>>>
SdkSoftControlAndDataReciveClient::try_get_tools_block_data(std::int64_t timeout) {
    const auto queues = d_->CurrentQueues();
    return TakeFrom(queues ? &queues->tools_block_data_queue : nullptr, timeout);
}

SdkSoftControlAndDataReciveClient::ImageInfo* SdkSoftControlAndDataReciveClient::try_get_image_return_raw_ptr(
    std::int64_t timeout) {
    return raw_->Lend<FrameImage, ImageInfo>(try_get_image(timeout));
}

SdkSoftControlAndDataReciveClient::PointCloudInfo*
SdkSoftControlAndDataReciveClient::try_get_point_cloud_return_raw_ptr(std::int64_t timeout) {
    return raw_->Lend<FramePointCloud, PointCloudInfo>(try_get_point_cloud(timeout));
}

void SdkSoftControlAndDataReciveClient::release_raw_ptr(IReturnRawPtr* record) {
    std::unique_ptr<RawPtrManagerPrivate::IMemoryBase> released;
    std::lock_guard<std::mutex> lock(raw_->mutex);
    auto found = raw_->lent.find(record);
    if (found != raw_->lent.end()) {
        released = std::move(found->second);
        raw_->lent.erase(found);
    }
}

SdkSoftControlAndDataReciveClient::ECmdResult SdkSoftControlAndDataReciveClient::wait_cmd_vek_result(
    ECmdVekType kind, std::int64_t timeout, std::uint16_t* code) {
    const auto queues = d_->CurrentQueues();
    if (!queues) {
        return ECmdResult::NoResult;
    }
    // Every result taken is used up, whatever its kind.
    const std::string guid = GuidOf(kind);
    const auto taken = queues->cmd_notify_queue.Take(timeout, kTakeAtMost);
    const ContorlRetInfo* refusal = nullptr;
    for (const auto& record : taken) {
        if (!record || guid.empty() || record->control_guid != guid) {
            continue;
        }
        if (record->result_code == 0) {
            return ECmdResult::Succeeded;
        }
        if (refusal == nullptr) {
            refusal = record.get();
        }
    }
    if (refusal == nullptr) {
        return ECmdResult::NoResult;
    }
    if (code != nullptr) {
        *code = refusal->result_code;
    }
    return ECmdResult::Refused;
}

bool SdkSoftControlAndDataReciveClient::try_get_cmd_vek_notify_state(ECmdVekType kind, std::int64_t timeout) {
    return wait_cmd_vek_result(kind, timeout) == ECmdResult::Succeeded;
}

std::uint8_t SdkSoftControlAndDataReciveClient::get_data_server_heartbeat_interval() const {
    std::lock_guard<std::mutex> lock(d_->lifecycle_mutex);
    return d_->data_client ? d_->data_client->get_heartbeat_interval() : 0;
}

void SdkSoftControlAndDataReciveClient::set_data_server_heartbeat_interval(std::uint8_t seconds) {
    std::lock_guard<std::mutex> lock(d_->lifecycle_mutex);
    if (d_->data_client) {
        d_->data_client->set_heartbeat_interval(seconds);
    }
}

}  // namespace velnor
