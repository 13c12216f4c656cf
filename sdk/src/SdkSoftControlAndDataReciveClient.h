#pragma once

#include "FrameDecoding.h"
#include "FrameTypes.h"
#include "SdkNotifyClient.h"
#include "VelnorExport.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace velnor {

struct SdkSoftControlAndDataReciveClientImpPrivate;
struct RawPtrManagerPrivate;

// The SDK's entry point for one sensor: its control, data and notify
// clients, the commands, the frame and result queues and the connection
// state. Copies share all state.
class VELNOR_SDK_EXPORT SdkSoftControlAndDataReciveClient {
public:
    class VELNOR_SDK_EXPORT IReturnRawPtr {
    public:
        virtual ~IReturnRawPtr() = default;
    };
    // Frames lent out as raw pointers until release_raw_ptr.
    class VELNOR_SDK_EXPORT ImageInfo : public IReturnRawPtr {
    public:
        bool valid = false;
        FrameImage** frames = nullptr;
        std::uint64_t count = 0;
    };
    class VELNOR_SDK_EXPORT PointCloudInfo : public IReturnRawPtr {
    public:
        bool valid = false;
        FramePointCloud** frames = nullptr;
        std::uint64_t count = 0;
    };

    enum ECmdVekType : std::uint8_t {
        PlayState = 0,
        FramePeriod = 1,
        SoftTrigger = 2,
        SwitchJob = 3,
        CameraExpose = 4,
        LaserState = 5,
        IOLevelSignal = 6,
        PointCloudLength = 7,
        ExtTrigger = 8,
        ScanMode = 9,
        ScanFPS = 10,
        TriggerSource = 11,
        ScanRoi = 12,
    };

    // How a wait for a command's result ended.
    enum class ECmdResult { Succeeded, Refused, NoResult };

    SdkSoftControlAndDataReciveClient(const char* ip, EPointCloudConfigOpt point_cloud_opt,
                                      std::uint16_t control_port, std::uint16_t data_port,
                                      std::uint16_t notify_port);
    SdkSoftControlAndDataReciveClient(const SdkSoftControlAndDataReciveClient&) = default;
    SdkSoftControlAndDataReciveClient& operator=(const SdkSoftControlAndDataReciveClient&) = default;
    virtual ~SdkSoftControlAndDataReciveClient();

    // False when a channel cannot start; nothing is left running then.
    bool init_client();
    void unit_client();
    void reconnect_to_server();

    std::pair<bool, std::size_t> get_connect_state() const;
    std::pair<bool, std::size_t> wait_cients_connect_to_server(std::uint8_t seconds) const;

    // Commands are queued in order and sent one by one; false when refused
    // (argument out of range, or too many commands waiting).
    bool vek_soft_trigger();
    void reboot_sensor();
    bool frame_period_start();
    bool frame_period_end();
    bool switch_job_by_index(std::uint64_t index);
    bool start_scan();
    bool stop_scan();
    bool set_camera_exposure_value(std::uint64_t value);
    bool SetLaserState(std::uint8_t state);
    bool TriggerIOLevelSignal(std::uint8_t level);
    bool SetPointCloudLength(double length);
    bool SetExtTrigger(bool on);
    bool SetScanMode(int mode);
    bool SetScanFps(float rate);
    bool SetTriggerSource(int source);
    bool SetScanRoi(int selector, double roi0, double roi1, double roi2, double roi3);

    // Time-outs in microseconds: 0 does not wait, negative waits without limit.
    std::pair<bool, std::vector<std::shared_ptr<FrameImage>>> try_get_image(std::int64_t timeout);
    std::pair<bool, std::vector<std::shared_ptr<FrameProfile>>> try_get_prifile(std::int64_t timeout);
    std::pair<bool, std::vector<std::shared_ptr<FramePointCloud>>> try_get_point_cloud(std::int64_t timeout);
    std::pair<bool, std::vector<std::shared_ptr<ToolsBlockDataList>>> try_get_tools_block_data(
        std::int64_t timeout);

    ImageInfo* try_get_image_return_raw_ptr(std::int64_t timeout);
    PointCloudInfo* try_get_point_cloud_return_raw_ptr(std::int64_t timeout);
    void release_raw_ptr(IReturnRawPtr* record);

    // True when the sensor reported success for a command of this kind.
    bool try_get_cmd_vek_notify_state(ECmdVekType kind, std::int64_t timeout);
    // Takes up to 10 results (waiting for the first as frames are waited
    // for) and uses them all up: Succeeded when one of this kind reports
    // success, else Refused with the first refusal's code stored when one is
    // given, else NoResult.
    ECmdResult wait_cmd_vek_result(ECmdVekType kind, std::int64_t timeout, std::uint16_t* code = nullptr);

    std::uint8_t get_data_server_heartbeat_interval() const;
    void set_data_server_heartbeat_interval(std::uint8_t seconds);

private:
    std::shared_ptr<SdkSoftControlAndDataReciveClientImpPrivate> d_;
    std::shared_ptr<RawPtrManagerPrivate> raw_;
};

}  // namespace velnor
