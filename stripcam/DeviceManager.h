#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace QuorvaneSDK {

class CmosSensor;
class FpgaLogic;
class XSysMonTemperatureOnChip;
class DigitalPOT;
class DaChip;
class Laser;
class RangeLed;
class LaserLed;
namespace DevFOps {
class V4l2Base;
}

// The one set of device objects of the sensor head, built for the selected
// series by Init. Slots are replaced under slot_mutex_ and handed out as
// shared references, so a caller keeps its device alive for its call.
class DeviceManager {
public:
    // False, with nothing built, when no series logic exists.
    bool Init();

    std::shared_ptr<CmosSensor> GetCmosSensor() const;
    std::shared_ptr<DevFOps::V4l2Base> GetV4l2Device() const;
    std::shared_ptr<XSysMonTemperatureOnChip> GetTemperatureOnChip() const;
    std::shared_ptr<FpgaLogic> GetFpgaLogic() const;
    std::shared_ptr<DigitalPOT> GetDigitalPOT() const;
    std::shared_ptr<DaChip> GetDaChip() const;
    std::shared_ptr<Laser> GetLaser() const;
    std::shared_ptr<RangeLed> GetRangeLed() const;
    std::shared_ptr<LaserLed> GetLaserLed() const;
    std::string GetModel() const;
    void SetModel(const std::string& model);

private:
    mutable std::mutex slot_mutex_;
    std::shared_ptr<CmosSensor> cmos_sensor_;
    std::shared_ptr<DevFOps::V4l2Base> v4l2_device_;
    std::shared_ptr<XSysMonTemperatureOnChip> temperature_on_chip_;
    std::shared_ptr<FpgaLogic> fpga_logic_;
    std::shared_ptr<DigitalPOT> digital_pot_;
    std::shared_ptr<DaChip> da_chip_;
    std::shared_ptr<Laser> laser_;
    std::shared_ptr<RangeLed> range_led_;
    std::shared_ptr<LaserLed> laser_led_;
    std::string model_;
};

// The device manager's current FPGA logic and CMOS sensor; empty before Init.
std::shared_ptr<FpgaLogic> CurrentFpgaLogic();
std::shared_ptr<CmosSensor> CurrentCmosSensor();

}  // namespace QuorvaneSDK
