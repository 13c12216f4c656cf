#pragma once

#include "FrameDecoding.h"
#include "FrameTypes.h"
#include "IClientConnectStateNotifyInterface.h"
#include "VelnorExport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velnor {

// Receiver of decoded frames. point_cloud_notify may be called from several
// threads at once; the others come from the data thread.
class VELNOR_SDK_EXPORT IFrameCallbackInterface {
public:
    virtual void tools_block_data_notify(std::shared_ptr<ToolsBlockDataList> blocks) = 0;
    virtual void image_notify(std::shared_ptr<FrameImage> image) = 0;
    virtual void point_cloud_notify(std::shared_ptr<FramePointCloud> cloud) = 0;
    virtual void profile_notify(std::shared_ptr<FrameProfile> profile) = 0;

protected:
    ~IFrameCallbackInterface() = default;
};

struct SdkDataClientImpPrivate;

// The receiver of one sensor's data stream: a TCP heartbeat connection on
// the data port and a ZeroMQ subscriber on the data port minus 3. Neither
// copied nor moved: the heartbeat thread reports to this object. A class that
// overrides connect_state_notify calls unit_client in its own destructor,
// because its override is gone before this destructor stops the threads.
class VELNOR_SDK_EXPORT SdkDataClient : public IClientConnectStateNotifyInterface {
public:
    struct DataClientOptions {
        using EPointCloudConfigOpt = velnor::EPointCloudConfigOpt;
        std::string ip;
        std::uint16_t port = 10000;
        std::shared_ptr<IFrameCallbackInterface> frame_callback;
        EPointCloudConfigOpt point_cloud_opt = EPointCloudConfigOpt::None;
    };

    explicit SdkDataClient(const DataClientOptions& options);
    explicit SdkDataClient(DataClientOptions&& options);
    SdkDataClient(const SdkDataClient&) = delete;
    SdkDataClient& operator=(const SdkDataClient&) = delete;
    SdkDataClient(SdkDataClient&&) = delete;
    SdkDataClient& operator=(SdkDataClient&&) = delete;
    // Stops and joins the threads when unit_client has not.
    ~SdkDataClient() override;

    bool init_client();
    void run_client();
    // Stops and joins the data and heartbeat threads; a second call does
    // nothing more. Called on either thread (from a frame callback, say), it
    // only asks them to stop and returns false: a thread cannot join itself.
    bool unit_client();
    // True from run_client until both threads have been joined.
    bool is_running() const;
    void connect_state_notify(bool connected) override;

    std::uint8_t get_heartbeat_interval() const;
    void set_heartbeat_interval(std::uint8_t seconds);

    // Data messages dropped because they did not decode.
    std::uint64_t malformed_message_count() const;

    // Decodes one data message (version, type GUID, body) and hands its
    // frames to the callback on the calling thread; false when the message
    // is dropped. Point clouds get the options.
    static bool DeliverMessage(const void* data, std::size_t size, IFrameCallbackInterface& callback,
                               int point_cloud_options);

private:
    std::shared_ptr<SdkDataClientImpPrivate> d_;
};

// Creates the shared executor of point-cloud tasks. Owners that live until
// the library is unloaded call it first, so the executor outlives them and
// its tasks are waited for after their clients have stopped.
void StartSharedTasks();
// Waits for every point-cloud task of the shared executor.
void WaitForSharedTasks();

}  // namespace velnor
