#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "stripcam/SeriesLogic/FpgaRegister.h"
#include "stripcam/SeriesLogic/StripParseProtocol.h"

namespace QuorvaneSDK {

class FpgaLogic;
class CmosSensor;
class XSysMonTemperatureOnChip;
class DigitalPOT;
namespace DevFOps {
class V4l2Base;
}

// 0 to 9 name the series logic classes, 10 an unknown model.
using SeriesNumber = int32_t;

// Events after which a series may need steps of its own.
enum class Notification : int32_t {
    CollectModeChanged = 0,
    HardwareInitFinished = 1,
    CmosInitialized = 2,
    ExposureConfigured = 3,
    TriggerConfigured = 4,
    StripDataModeChanged = 5,
};

// Device files and GPIO numbers of one series.
struct SeriesDeviceStrings {
    std::string da_chip_bus;
    std::string potentiometer_bus;
    std::string sensor_bus;
    std::string laser_gpio1;
    std::string laser_gpio2;
    std::string range_led_red_gpio;
    std::string range_led_green_gpio;
    std::string range_led_blue_gpio;
    std::string laser_led_gpio;  // "0" when the series has none
};

// Everything that differs between the hardware series and is not a driver of
// its own. One instance per process (SeriesLogicFactory).
class SeriesLogic {
public:
    virtual ~SeriesLogic() = default;

    virtual float GetRisingEdgeThresholdCoeff() const { return 1.0f; }
    virtual uint64_t GetCallbackLostCount() = 0;
    virtual bool ResetCallbackLostCount() = 0;

    void RegisterNotificationCallback(Notification n, std::function<void()> f);
    void Notify(Notification n);

    std::shared_ptr<FpgaLogic> CreateFpgaLogic() const;
    std::shared_ptr<CmosSensor> CreateCmosSensor() const;
    std::shared_ptr<DevFOps::V4l2Base> CreateV4l2Buf() const;
    std::shared_ptr<XSysMonTemperatureOnChip> CreateXSysMonTemperatureOnChip() const;
    std::shared_ptr<DigitalPOT> CreateDigitalPOT() const;

    const FpgaRegister& GetFpgaRegister() const { return *fpga_register_; }
    SeriesNumber GetSeriesNumber() const { return series_number_; }
    const SeriesDeviceStrings& GetDeviceStrings() const { return device_strings_; }
    std::shared_ptr<StripParseProtocol> GetStripParseProtocol() const { return strip_parse_protocol_; }

protected:
    SeriesLogic(std::shared_ptr<FpgaRegister> fpga_register, SeriesNumber series_number,
                SeriesDeviceStrings device_strings);
    void SetStripParseProtocol(std::shared_ptr<StripParseProtocol> protocol) {
        strip_parse_protocol_ = std::move(protocol);
    }

    // Lost-callback counts of the two sources a series may use.
    static uint64_t StripStreamCallbackLostCount();
    static bool ResetStripStreamCallbackLostCount();
    static uint64_t FpgaCallbackLostCount();
    static bool ResetFpgaCallbackLostCount();

private:
    std::shared_ptr<FpgaRegister> fpga_register_;
    SeriesNumber series_number_;
    std::map<Notification, std::vector<std::function<void()>>>
        notifications_;  // guarded by notification_mutex_
    std::mutex notification_mutex_;
    SeriesDeviceStrings device_strings_;
    std::shared_ptr<StripParseProtocol> strip_parse_protocol_;
};

}  // namespace QuorvaneSDK
