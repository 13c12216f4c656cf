#include "dialogs/startup/UdpBroadcastInfoObject.h"

#include <QCoreApplication>

namespace Quorvane::ui {

UdpBroadcastInfoObject::AcceleratorInfo::AcceleratorInfo()
    : device_id(QCoreApplication::translate("UdpBroadcastInfoObject", "None")),
      host_mask_address("255.255.255.0") {}

namespace {

template <class T>
void RegisterUnder(const char* fullName, const char* shortName) {
    qRegisterMetaType<T>(fullName);
    qRegisterMetaType<T>(shortName);
}

}  // namespace

void RegisterDiscoveryMetaTypes() {
    static const bool registered = [] {
        RegisterUnder<BroadSensorType>("Quorvane::ui::BroadSensorType", "BroadSensorType");
        RegisterUnder<UdpBroadcastInfoObject::AcceleratorInfo>(
            "Quorvane::ui::UdpBroadcastInfoObject::AcceleratorInfo",
            "UdpBroadcastInfoObject::AcceleratorInfo");
        RegisterUnder<UdpBroadcastInfoObject::MasterInfo>("Quorvane::ui::UdpBroadcastInfoObject::MasterInfo",
                                                          "UdpBroadcastInfoObject::MasterInfo");
        RegisterUnder<UdpBroadcastInfoObject::AssistSensorInfo>(
            "Quorvane::ui::UdpBroadcastInfoObject::AssistSensorInfo",
            "UdpBroadcastInfoObject::AssistSensorInfo");
        RegisterUnder<UdpBroadcastInfoObject::IndependentMasterInfo>(
            "Quorvane::ui::UdpBroadcastInfoObject::IndependentMasterInfo",
            "UdpBroadcastInfoObject::IndependentMasterInfo");
        RegisterUnder<UdpBroadcastInfoObject::MainSensorInfo>(
            "Quorvane::ui::UdpBroadcastInfoObject::MainSensorInfo", "UdpBroadcastInfoObject::MainSensorInfo");
        RegisterUnder<MultipleSensorInfo>("Quorvane::ui::MultipleSensorInfo", "MultipleSensorInfo");
        RegisterUnder<AssistSensorInfoList>("Quorvane::ui::AssistSensorInfoList", "AssistSensorInfoList");
        RegisterUnder<AllMainSensorList>("Quorvane::ui::AllMainSensorList", "AllMainSensorList");
        return true;
    }();
    (void)registered;
}

}  // namespace Quorvane::ui
