// The exported C functions over the facade: one sensor in a process-wide
// slot, or any number of sensors in a registry under integer ids. No
// exception leaves them.

#include "velnor_sdk.h"

#include "ControlInfo.h"
#include "FrameBuffers.h"
#include "SdkDataClient.h"
#include "SdkSoftControlAndDataReciveClient.h"

#include <flatbuffers/flatbuffers.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>

namespace {

using velnor::SdkSoftControlAndDataReciveClient;
using Facade = SdkSoftControlAndDataReciveClient;
using FacadePtr = std::shared_ptr<Facade>;

// A slot or registry entry's facade is used through its own shared copy, so
// removing it while another call runs on it is safe; the last copy stops it.
class ClientRegistry {
public:
    // The shared tasks start before a client can be registered. Statics are destroyed in reverse
    // order of construction, so a function-local static that this call completes outlives the
    // registry and can still be used while the destructor stops the remaining clients.
    ClientRegistry() { velnor::StartSharedTasks(); }
    ~ClientRegistry() { Clear(); }

    // Builds, starts and registers a facade. The lock is held from choosing the id to storing the
    // facade, so two concurrent calls cannot pick the same id; lookups and removals wait for that
    // time. With ids 1 and 3 present the new one is 4.
    int Add(const char* ip, int option, std::uint16_t control, std::uint16_t data, std::uint16_t notify) {
        std::lock_guard<std::mutex> lock(mutex_);
        // One past the largest id present: an id comes back only once it
        // was the largest and its client is gone.
        const int largest = clients_.empty() ? 0 : clients_.rbegin()->first;
        // Guards the addition below: adding one to the largest int is undefined behaviour.
        if (largest == std::numeric_limits<int>::max()) {
            return VELNOR_SDK_FAILURE;
        }
        const int id = largest + 1;
        auto facade = std::make_shared<Facade>(ip, static_cast<velnor::EPointCloudConfigOpt>(option), control,
                                               data, notify);
        // The facade is stored only after it has started. When starting fails, the map is
        // unchanged, this copy is dropped and the same id is offered to the next caller.
        if (!facade->init_client()) {
            return -1;
        }
        clients_[id] = std::move(facade);
        return id;
    }
    // Gives the caller its own shared copy, or null for an unknown id. The lock ends with the
    // lookup, so a long wait on the returned facade does not block other ids.
    FacadePtr Find(int id) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = clients_.find(id);
        return found == clients_.end() ? nullptr : found->second;
    }
    // Takes the entry out under the lock but does not stop the client. The caller does that with
    // unit_client after the lock is released, so a slow stop does not hold up the registry.
    FacadePtr Remove(int id) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = clients_.find(id);
        if (found == clients_.end()) {
            return nullptr;
        }
        // The pointer is moved out before erase, which destroys the map node it lives in.
        FacadePtr facade = std::move(found->second);
        clients_.erase(found);
        return facade;
    }
    // Empties the map by a swap under the lock and stops the clients outside it. A client added
    // after the swap is not touched, and since the map is then empty, numbering starts at 1 again.
    void Clear() {
        std::map<int, FacadePtr> removed;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            removed.swap(clients_);
        }
        // Each client is stopped explicitly rather than by dropping the pointer, because a call
        // still running on one holds its own copy and would keep it alive.
        for (auto& entry : removed) {
            entry.second->unit_client();
        }
    }

private:
    std::mutex mutex_;  // guards clients_
    std::map<int, FacadePtr> clients_;
};

// Holds at most one facade; a null pointer means that no sensor is set up. Start fills the slot,
// Get shares its content and Take empties it, all under one mutex, while calls on the facade
// itself run without it.
class SingleClient {
public:
    SingleClient() { velnor::StartSharedTasks(); }
    ~SingleClient() {
        // Taking the facade first leaves the slot empty, and nothing is stopped when no sensor was
        // set up.
        if (auto facade = Take()) {
            facade->unit_client();
        }
    }
    // Fills the slot, or returns false if it is occupied or the facade does not start. Holding the
    // lock during init_client keeps two concurrent starts from both finding the slot free.
    bool Start(const char* ip, int option) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (facade_) {
            return false;
        }
        // The single sensor uses fixed control, data and notify ports, in that order; clients in
        // the registry get theirs from the caller.
        auto facade = std::make_shared<Facade>(ip, static_cast<velnor::EPointCloudConfigOpt>(option), 10061,
                                               10062, 10063);
        if (!facade->init_client()) {
            return false;
        }
        facade_ = std::move(facade);
        return true;
    }
    FacadePtr Get() {
        std::lock_guard<std::mutex> lock(mutex_);
        return facade_;
    }
    // Moving from a shared_ptr leaves it null, so this both returns the facade and frees the slot.
    // Of two concurrent callers, one gets the facade and the other null.
    FacadePtr Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::move(facade_);
    }

private:
    std::mutex mutex_;  // guards facade_
    FacadePtr facade_;
};

// A dotted IPv4 address or a host name: labels of letters, digits and
// hyphens, none longer than 63, 253 characters in all. A name of digits and
// dots only must be an IPv4 address ("999.1.1.1" is not).
bool UsableAddress(const char* ip) {
    constexpr std::size_t kMaxName = 253;
    constexpr std::size_t kMaxLabel = 63;
    // Reads at most 254 characters, enough to tell that a name is too long without walking the
    // rest. A text of 100000 letters gives 254 and is refused by the next check.
    const std::size_t size = ::strnlen(ip, kMaxName + 1);
    if (size == 0 || size > kMaxName) {
        return false;
    }
    const std::string text(ip, size);
    if (text.find_first_not_of("0123456789.") == std::string::npos) {
        in_addr address{};
        return ::inet_pton(AF_INET, text.c_str(), &address) == 1;
    }
    std::size_t start = 0;
    for (;;) {
        // Without a further dot, find gives npos and min turns it into the end of the text. For
        // "a..b" the first label is "a" (0 to 1); the second starts and ends at 2, is empty and is
        // refused. A trailing dot also leaves an empty last label.
        const std::size_t end = std::min(text.find('.', start), text.size());
        const std::string label = text.substr(start, end - start);
        if (label.empty() || label.size() > kMaxLabel || label.front() == '-' || label.back() == '-') {
            return false;
        }
        for (char c : label) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold for bytes above 127.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') {
                return false;
            }
        }
        if (end == text.size()) {
            return true;
        }
        start = end + 1;
    }
}

// Built on the first call, which the language makes thread-safe, and destroyed at process exit.
// The exported functions reach it inside a try block, so an exception from its constructor is
// caught there too.
ClientRegistry& Registry() {
    static ClientRegistry registry;
    return registry;
}

// Built on first use like the registry and independent of it: clearing the registry leaves this
// slot alone.
SingleClient& Single() {
    static SingleClient single;
    return single;
}

// Runs the call and turns an exception into VELNOR_SDK_FAILURE. Callers may be C or another
// language and cannot handle a C++ exception, so code that may throw has to run inside the
// callable passed here.
template <class Call>
int Guarded(Call call) {
    try {
        return call();
    } catch (...) {
        return VELNOR_SDK_FAILURE;
    }
}

// Success means that the facade accepted the command, not that the sensor has carried it out; Wait
// reports the result of a command.
int Status(bool accepted) {
    return accepted ? VELNOR_SDK_SUCCESS : VELNOR_SDK_FAILURE;
}

// Runs the call on the single sensor, or returns VELNOR_SDK_FAILURE if there is none. The local
// copy keeps the facade alive until the call returns, even if the slot is emptied meanwhile.
template <class Call>
int OnSingle(Call call) {
    return Guarded([&] {
        const FacadePtr facade = Single().Get();
        return facade ? call(*facade) : VELNOR_SDK_FAILURE;
    });
}

// The registry's counterpart of OnSingle; a missing id has its own code,
// VELNOR_SDK_UNKNOWN_CLIENT, so callers can tell it from a refused command.
template <class Call>
int OnClient(int id, Call call) {
    return Guarded([&] {
        const FacadePtr facade = Registry().Find(id);
        return facade ? call(*facade) : VELNOR_SDK_UNKNOWN_CLIENT;
    });
}

// Takes frames and hands them out as one finished buffer the caller owns.
// Only frames that fit one buffer are built: a builder that outgrew its
// 2 GiB would abort the caller's process.
template <class Take, class Build>
int DataCall(void** buffer, std::size_t* length, Take take, Build build) {
    auto taken = take();
    // Having no frames is not an error: the caller sees success with the null buffer and zero
    // length that DataFunction has set.
    if (!taken.first) {
        return VELNOR_SDK_SUCCESS;
    }
    const std::size_t fitting =
        velnor::FrameBuffers::FramesThatFit(taken.second, velnor::FrameBuffers::kMaxBytes);
    const bool dropped = fitting < taken.second.size();
    if (dropped) {
        std::cerr << "velnor: " << taken.second.size() - fitting
                  << " frames dropped, too large for one buffer\n";
        // The frames at the front are kept and the rest are discarded. If 5 were taken and 3 fit,
        // the first 3 go into the buffer and the message reports 2 dropped.
        taken.second.resize(fitting);
        // Not even the first frame fits, so the code is returned with no buffer.
        if (fitting == 0) {
            return VELNOR_SDK_DATA_TOO_LARGE;
        }
    }
    flatbuffers::FlatBufferBuilder builder(1024);
    build(taken.second, builder);
    // The builder frees its memory when this function returns, so the result is copied into a
    // malloc block, which free_data_memory releases.
    void* copy = std::malloc(builder.GetSize());
    // The outputs are assigned only after this check, so they stay null and 0 when memory runs
    // out.
    if (copy == nullptr) {
        return VELNOR_SDK_FAILURE;
    }
    std::memcpy(copy, builder.GetBufferPointer(), builder.GetSize());
    *buffer = copy;
    *length = builder.GetSize();
    // VELNOR_SDK_DATA_TOO_LARGE can come with a valid, shortened buffer. The caller has to look at
    // the pointer as well as the code, and free the buffer in both cases.
    return dropped ? VELNOR_SDK_DATA_TOO_LARGE : VELNOR_SDK_SUCCESS;
}

// The return code says that the question was answered, and the answer is in *success. A refusal
// and a time-out look the same to the caller.
int Wait(Facade& facade, bool* success, int kind, std::int64_t timeout) {
    // Only the low 8 bits of kind select the command, so 256 asks for the same kind as 0.
    switch (facade.wait_cmd_vek_result(static_cast<Facade::ECmdVekType>(kind & 0xFF), timeout)) {
        case Facade::ECmdResult::Succeeded:
            *success = true;
            return VELNOR_SDK_SUCCESS;
        default:
            // Refused, or no result of this kind in time.
            *success = false;
            return VELNOR_SDK_SUCCESS;
    }
}

// Taker and Builder share the Frame parameter, and DataFunction deduces it from both. Pairing a
// function that takes profiles with a builder for images therefore does not compile.
template <class Frame>
using Taker = std::pair<bool, std::vector<std::shared_ptr<Frame>>> (Facade::*)(std::int64_t);
template <class Frame>
using Builder = void (*)(const std::vector<std::shared_ptr<Frame>>&, flatbuffers::FlatBufferBuilder&);

// A data function of either family: its facade found by find (OnSingle or
// OnClient), frames taken with take and handed out as a buffer made by build.
template <class Find, class Frame>
int DataFunction(Find find, std::int64_t timeout, void** buffer, std::size_t* length, Taker<Frame> take,
                 Builder<Frame> build) {
    // Both outputs are checked before they are written, and cleared before the facade is looked
    // up. An unknown id or an empty queue thus leaves null and 0, not the caller's old values.
    if (buffer == nullptr || length == nullptr) {
        return VELNOR_SDK_NULL_POINTER;
    }
    *buffer = nullptr;
    *length = 0;
    // The lookup runs the lambda inside Guarded, so exceptions from taking frames or building the
    // buffer also become a return code.
    return find([&](Facade& facade) {
        return DataCall(
            buffer, length, [&] { return (facade.*take)(timeout); }, build);
    });
}

// OnSingle is a function template and cannot be passed as an argument itself; this generic lambda
// can.
const auto kSingle = [](auto call) { return OnSingle(call); };

// The id is captured by value because the returned lambda outlives the parameter.
auto ClientOf(int id) {
    return [id](auto call) { return OnClient(id, call); };
}

}  // namespace

extern "C" {

int init_soft_control_and_data_rec_client(const char* ip, int point_cloud_option) {
    // Null is ruled out first, since UsableAddress reads through the pointer.
    if (ip == nullptr) {
        return VELNOR_SDK_NULL_POINTER;
    }
    if (!UsableAddress(ip)) {
        return VELNOR_SDK_INVALID_ADDRESS;
    }
    // VELNOR_SDK_FAILURE covers an occupied slot, a facade that did not start and an exception
    // alike. To change sensors, the caller first has to release the current one.
    return Guarded([&] { return Status(Single().Start(ip, point_cloud_option)); });
}

int un_init_soft_control_and_data_rec_client(void) {
    return Guarded([] {
        // The slot is emptied before the facade is stopped. A second call finds it empty and
        // returns VELNOR_SDK_FAILURE, and the stop runs without the slot's lock.
        const FacadePtr facade = Single().Take();
        if (!facade) {
            return VELNOR_SDK_FAILURE;
        }
        facade->unit_client();
        return VELNOR_SDK_SUCCESS;
    });
}

int wait_client_connect_server(uint8_t seconds, bool* connected) {
    if (connected == nullptr) {
        return VELNOR_SDK_NULL_POINTER;
    }
    // The wait runs on a copy of the facade without the slot's lock, so other calls can go on.
    // With no sensor set up, *connected is left as it was.
    return OnSingle([&](Facade& facade) {
        *connected = facade.wait_cients_connect_to_server(seconds).first;
        return VELNOR_SDK_SUCCESS;
    });
}

int get_connect_state(bool* connected, size_t* bits) {
    if (connected == nullptr || bits == nullptr) {
        return VELNOR_SDK_NULL_POINTER;
    }
    // Both outputs are written together from one reading of the state; without a sensor neither is
    // touched.
    return OnSingle([&](Facade& facade) {
        std::tie(*connected, *bits) = facade.get_connect_state();
        return VELNOR_SDK_SUCCESS;
    });
}

int reconnect_to_server(void) {
    // The returned 0 tells that the request was passed on, not that the connection is back;
    // get_connect_state or the connection wait shows that.
    return OnSingle([](Facade& f) {
        f.reconnect_to_server();
        return 0;
    });
}
int frame_period_start(void) {
    return OnSingle([](Facade& f) { return Status(f.frame_period_start()); });
}
int frame_period_end(void) {
    return OnSingle([](Facade& f) { return Status(f.frame_period_end()); });
}
int start_scan(void) {
    return OnSingle([](Facade& f) { return Status(f.start_scan()); });
}
int stop_scan(void) {
    return OnSingle([](Facade& f) { return Status(f.stop_scan()); });
}

int switch_job_by_index(uint64_t index) {
    return OnSingle([=](Facade& f) { return Status(f.switch_job_by_index(index)); });
}
int set_point_cloud_length(double length) {
    return OnSingle([=](Facade& f) { return Status(f.SetPointCloudLength(length)); });
}
int set_ext_trigger(int on) {
    // Every non-zero value switches the external trigger on, negative ones included.
    return OnSingle([=](Facade& f) { return Status(f.SetExtTrigger(on != 0)); });
}
int set_scan_mode(int mode) {
    return OnSingle([=](Facade& f) { return Status(f.SetScanMode(mode)); });
}
int set_scan_fps(float rate) {
    // The rate is not checked here. The facade judges it, and a refusal comes back as
    // VELNOR_SDK_FAILURE.
    return OnSingle([=](Facade& f) { return Status(f.SetScanFps(rate)); });
}
int set_trigger_source(int source) {
    return OnSingle([=](Facade& f) { return Status(f.SetTriggerSource(source)); });
}

int try_get_cmd_vek_notify_state(int kind, bool* success, int64_t timeout) {
    // A null pointer gives VELNOR_SDK_FAILURE here and in the variant by id, unlike the
    // VELNOR_SDK_NULL_POINTER of the other functions; the tests hold both to it.
    if (success == nullptr) {
        return VELNOR_SDK_FAILURE;
    }
    return OnSingle([&](Facade& f) { return Wait(f, success, kind, timeout); });
}

int try_get_profile_data(int timeout, void** buffer, size_t* length) {
    return DataFunction(kSingle, timeout, buffer, length, &Facade::try_get_prifile,
                        velnor::FrameBuffers::BuildProfileList);
}

int try_get_point_cloud_data(int timeout, void** buffer, size_t* length) {
    return DataFunction(kSingle, timeout, buffer, length, &Facade::try_get_point_cloud,
                        velnor::FrameBuffers::BuildPointCloudList);
}

int try_get_tools_block_data(uint32_t timeout, void** buffer, size_t* length) {
    // Takes from the same queue as try_get_profile_data and differs only in the builder, so a
    // frame handed out by one is not seen by the other. The unsigned time-out is widened to 64
    // bits and so cannot turn negative.
    return DataFunction(kSingle, timeout, buffer, length, &Facade::try_get_prifile,
                        velnor::FrameBuffers::BuildReducedProfileList);
}

int add_client(const char* ip, int point_cloud_option, uint16_t control_port, uint16_t data_port,
               uint16_t notify_port) {
    // Unlike the init function for the single sensor, this one answers a null address with -1, as
    // it does when the client does not start.
    if (ip == nullptr) {
        return -1;
    }
    if (!UsableAddress(ip)) {
        return VELNOR_SDK_INVALID_ADDRESS;
    }
    // Does not use Guarded: an exception is printed to standard output and the function returns 0,
    // which cannot be mistaken for a client because ids start at 1.
    try {
        return Registry().Add(ip, point_cloud_option, control_port, data_port, notify_port);
    } catch (const std::exception& error) {
        std::cout << error.what() << std::endl;
    } catch (...) {
        std::cout << "Unknown exception" << std::endl;
    }
    return 0;
}

int remove_client(int id) {
    return Guarded([&] {
        const FacadePtr facade = Registry().Remove(id);
        if (!facade) {
            return VELNOR_SDK_UNKNOWN_CLIENT;
        }
        // The entry is already gone, so new calls with this id get VELNOR_SDK_UNKNOWN_CLIENT while
        // the stop runs. It also ends a wait that another thread has under way on this client.
        facade->unit_client();
        return VELNOR_SDK_SUCCESS;
    });
}

int clear_clients(void) {
    return Guarded([] {
        Registry().Clear();
        return VELNOR_SDK_SUCCESS;
    });
}

int wait_connected(int id, uint8_t seconds, bool* connected) {
    if (connected == nullptr) {
        return VELNOR_SDK_NULL_POINTER;
    }
    // Uses Guarded directly instead of OnClient because an unknown id is no error here: the result
    // is VELNOR_SDK_SUCCESS with *connected false.
    return Guarded([&] {
        // The registry is not held while this client's channels come up.
        const FacadePtr facade = Registry().Find(id);
        *connected = facade && facade->wait_cients_connect_to_server(seconds).first;
        return VELNOR_SDK_SUCCESS;
    });
}

int get_connect_state_by_id(int id, bool* connected, size_t* bits) {
    if (connected == nullptr || bits == nullptr) {
        return VELNOR_SDK_NULL_POINTER;
    }
    // An unknown id leaves both outputs unchanged, unlike wait_connected, which writes false.
    return OnClient(id, [&](Facade& facade) {
        std::tie(*connected, *bits) = facade.get_connect_state();
        return VELNOR_SDK_SUCCESS;
    });
}

int reconnect_to_server_by_id(int id) {
    return OnClient(id, [](Facade& f) {
        f.reconnect_to_server();
        return 0;
    });
}
int vek_soft_trigger_by_id(int id) {
    return OnClient(id, [](Facade& f) { return Status(f.vek_soft_trigger()); });
}
int reboot_sensor_by_id(int id) {
    // Success tells that the request reached the facade; no outcome of the reboot is reported.
    return OnClient(id, [](Facade& f) {
        f.reboot_sensor();
        return VELNOR_SDK_SUCCESS;
    });
}
int frame_period_start_by_id(int id) {
    return OnClient(id, [](Facade& f) { return Status(f.frame_period_start()); });
}
int frame_period_end_by_id(int id) {
    return OnClient(id, [](Facade& f) { return Status(f.frame_period_end()); });
}
int start_scan_by_id(int id) {
    return OnClient(id, [](Facade& f) { return Status(f.start_scan()); });
}
int stop_scan_by_id(int id) {
    return OnClient(id, [](Facade& f) { return Status(f.stop_scan()); });
}
int switch_job_by_index_by_id(int id, uint64_t index) {
    return OnClient(id, [=](Facade& f) { return Status(f.switch_job_by_index(index)); });
}
int set_camera_exposure_by_id(int id, uint32_t value) {
    return OnClient(id, [=](Facade& f) { return Status(f.set_camera_exposure_value(value)); });
}
int set_laser_state_by_id(int id, uint8_t state) {
    return OnClient(id, [=](Facade& f) { return Status(f.SetLaserState(state)); });
}
int trigger_io_level_signal_by_id(int id, uint8_t level) {
    return OnClient(id, [=](Facade& f) { return Status(f.TriggerIOLevelSignal(level)); });
}
int set_point_cloud_length_by_id(int id, double length) {
    return OnClient(id, [=](Facade& f) { return Status(f.SetPointCloudLength(length)); });
}
int set_ext_trigger_by_id(int id, int on) {
    return OnClient(id, [=](Facade& f) { return Status(f.SetExtTrigger(on != 0)); });
}
int set_scan_mode_by_id(int id, int mode) {
    return OnClient(id, [=](Facade& f) { return Status(f.SetScanMode(mode)); });
}
int set_scan_fps_by_id(int id, float rate) {
    return OnClient(id, [=](Facade& f) { return Status(f.SetScanFps(rate)); });
}
int set_trigger_source_by_id(int id, int source) {
    return OnClient(id, [=](Facade& f) { return Status(f.SetTriggerSource(source)); });
}
int set_scan_roi_by_id(int id, int selector, double roi0, double roi1, double roi2, double roi3) {
    return OnClient(id, [=](Facade& f) { return Status(f.SetScanRoi(selector, roi0, roi1, roi2, roi3)); });
}

int try_get_cmd_vek_notify_state_by_id(int id, int kind, bool* success, int64_t timeout) {
    if (success == nullptr) {
        return VELNOR_SDK_FAILURE;
    }
    return OnClient(id, [&](Facade& f) { return Wait(f, success, kind, timeout); });
}

int try_get_image_data_by_id(int id, int timeout, void** buffer, size_t* length) {
    // Images are offered by id only; the single sensor has no matching function. The buffer
    // follows the same rules as the other data functions.
    return DataFunction(ClientOf(id), timeout, buffer, length, &Facade::try_get_image,
                        velnor::FrameBuffers::BuildImageList);
}

int try_get_profile_data_by_id(int id, int timeout, void** buffer, size_t* length) {
    return DataFunction(ClientOf(id), timeout, buffer, length, &Facade::try_get_prifile,
                        velnor::FrameBuffers::BuildProfileList);
}

int try_get_point_cloud_data_by_id(int id, int timeout, void** buffer, size_t* length) {
    return DataFunction(ClientOf(id), timeout, buffer, length, &Facade::try_get_point_cloud,
                        velnor::FrameBuffers::BuildPointCloudList);
}

int try_get_tools_block_data_by_id(int id, uint32_t timeout, void** buffer, size_t* length) {
    return DataFunction(ClientOf(id), timeout, buffer, length, &Facade::try_get_prifile,
                        velnor::FrameBuffers::BuildReducedProfileList);
}

int free_data_memory(void* buffer) {
    // Releases what DataCall allocated with malloc. Callers should use this rather than their own
    // free, as their program may be linked to a different C runtime. Null is accepted and does
    // nothing.
    std::free(buffer);
    return VELNOR_SDK_SUCCESS;
}

int get_version(char* text, size_t* length) {
    if (length == nullptr) {
        return VELNOR_SDK_NULL_POINTER;
    }
    const std::string& version = velnor::get_version();
    const std::size_t needed = version.size() + 1;
    // A null text is the size query: the caller learns the size, allocates that much and calls
    // again.
    if (text == nullptr) {
        *length = needed;
        return VELNOR_SDK_SUCCESS;
    }
    // *length is left unchanged here, so the needed size has to be asked for with a null text.
    if (*length < needed) {
        return VELNOR_SDK_BUFFER_TOO_SHORT;
    }
    std::memcpy(text, version.c_str(), needed);
    *length = needed;
    return VELNOR_SDK_SUCCESS;
}

int is_invalid_double_value_in_point_cloud(double value, bool* invalid) {
    // A null output is accepted and skipped, with success returned. Near 1e9 neighbouring doubles
    // lie about 1.2e-7 apart, far more than epsilon, so the comparison amounts to equality with
    // 1e9: 1e9 + 1 is not a marker.
    if (invalid != nullptr) {
        *invalid = std::fabs(value - 1e9) <= std::numeric_limits<double>::epsilon();
    }
    return VELNOR_SDK_SUCCESS;
}

int is_invalid_uint16_t_value_in_point_cloud(uint16_t value, bool* invalid) {
    // The marker for 16-bit values is exactly 32000; 31999 is an ordinary value.
    if (invalid != nullptr) {
        *invalid = value == 32000;
    }
    return VELNOR_SDK_SUCCESS;
}

int is_invalid_value_in_profile(double value, bool* invalid) {
    // The rule for profiles belongs to ProfilePoint and is asked for there, so it stays in one
    // place.
    if (invalid != nullptr) {
        *invalid = velnor::ProfilePoint::is_invalid_value(value);
    }
    return VELNOR_SDK_SUCCESS;
}

}  // extern "C"
