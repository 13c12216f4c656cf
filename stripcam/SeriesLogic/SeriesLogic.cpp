#include "stripcam/SeriesLogic/SeriesLogic.h"

#include "stripcam/DeviceManager.h"
#include "stripcam/Devices/DeviceFactories.h"
#include "stripcam/Devices/FpgaLogic.h"
#include "stripcam/Log.h"
#include "stripcam/Runnable/CaptureStripStream.h"
#include "stripcam/Runnable/RunnableObjectManager.h"
#include "stripcam/SingletonHolder.h"

namespace QuorvaneSDK {

SeriesLogic::SeriesLogic(std::shared_ptr<FpgaRegister> fpga_register, SeriesNumber series_number,
                         SeriesDeviceStrings device_strings)
    : fpga_register_(std::move(fpga_register)),
      series_number_(series_number),
      device_strings_(std::move(device_strings)),
      strip_parse_protocol_(std::make_shared<StripParseProtocol>()) {}

void SeriesLogic::RegisterNotificationCallback(Notification n, std::function<void()> f) {
    std::lock_guard<std::mutex> guard(notification_mutex_);
    notifications_[n].push_back(std::move(f));
}

void SeriesLogic::Notify(Notification n) {
    std::lock_guard<std::mutex> guard(notification_mutex_);
    const auto entry = notifications_.find(n);
    if (entry == notifications_.end()) {
        return;
    }
    for (const std::function<void()>& reaction : entry->second) {
        reaction();
    }
}

std::shared_ptr<FpgaLogic> SeriesLogic::CreateFpgaLogic() const {
    log_trace("%s", "CreateFpgaLogic");
    return FpgaLogicFactory::CreateFpgaLogicBySeries(series_number_);
}

std::shared_ptr<CmosSensor> SeriesLogic::CreateCmosSensor() const {
    log_trace("%s", "CreateCmosSensor");
    return CmosSensorFactory::CreateCmosSensorBySeries(series_number_);
}

std::shared_ptr<DevFOps::V4l2Base> SeriesLogic::CreateV4l2Buf() const {
    log_trace("%s", "CreateV4l2Buf");
    return V4l2BufFactory::CreateV4l2BufBySeries(series_number_);
}

std::shared_ptr<XSysMonTemperatureOnChip> SeriesLogic::CreateXSysMonTemperatureOnChip() const {
    log_trace("%s", "CreateXSysMonTemperatureOnChip");
    return XSysMonTemperatureOnChipFactory::CreateXSysMonTemperatureOnChipBySeries(series_number_);
}

std::shared_ptr<DigitalPOT> SeriesLogic::CreateDigitalPOT() const {
    log_trace("%s", "CreateDigitalPOT");
    return DigitalPOTFactory::CreateDigitalPOTBySeries(series_number_);
}

uint64_t SeriesLogic::StripStreamCallbackLostCount() {
    auto stream = Foundation::SingletonHolder<RunnableObjectManager>::Instance()->GetStripStream();
    return stream->GetCallbackLostCount();
}

bool SeriesLogic::ResetStripStreamCallbackLostCount() {
    auto stream = Foundation::SingletonHolder<RunnableObjectManager>::Instance()->GetStripStream();
    return stream->ResetCallbackLostCount();
}

uint64_t SeriesLogic::FpgaCallbackLostCount() {
    std::shared_ptr<FpgaLogic> fpga = Foundation::SingletonHolder<DeviceManager>::Instance()->GetFpgaLogic();
    return fpga ? fpga->GetCallbackLostNum() : 0;
}

bool SeriesLogic::ResetFpgaCallbackLostCount() {
    std::shared_ptr<FpgaLogic> fpga = Foundation::SingletonHolder<DeviceManager>::Instance()->GetFpgaLogic();
    if (!fpga) {
        return false;
    }
    fpga->ResetCallbackLostNum();
    return true;
}

}  // namespace QuorvaneSDK
