#include "accelerator/service/RuntimeInfoModel.h"

#include "accelerator/service/JsonFields.h"

#include <Poco/Exception.h>

#include <cstdio>

namespace Accelerator {

namespace {

SDeviceInfo ReadDevice(const Poco::JSON::Object& entry) {
    SDeviceInfo device;
    device.sn = json::TextAt(entry, "SN");
    device.series = json::TextAt(entry, "Series");
    device.version = json::TextAt(entry, "Version");
    device.ip_addr = json::TextAt(entry, "IPAddr");
    return device;
}

// "Accelerated" and "Exception": one record per serial number, the later
// element of a repeated one replacing the earlier.
void ReadDetailedList(const Poco::JSON::Object& root, const std::string& key,
                      std::unordered_map<std::string, std::shared_ptr<ADetailedInfo>>& into) {
    const Poco::JSON::Array::Ptr list = json::ArrayAt(root, key);
    for (unsigned i = 0; i < list->size(); ++i) {
        const Poco::JSON::Object::Ptr entry = json::ObjectIn(*list, i, key);
        auto detailed = std::make_shared<ADetailedInfo>();
        detailed->s_info = ReadDevice(*entry);
        detailed->a_inf.name = json::TextAt(*entry, "ANetworkInterfaceName");
        detailed->a_inf.ip = json::TextAt(*entry, "ANetworkInterfaceIP");
        into[detailed->s_info.sn] = std::move(detailed);
    }
}

ANetResource ReadNetResource(const Poco::JSON::Object& entry) {
    ANetResource resource;
    resource.a_inf.name = json::TextAt(entry, "ANetworkInterfaceName");
    resource.a_inf.ip = json::TextAt(entry, "ANetworkInterfaceIP");
    resource.current_band_width = json::NumberAt(entry, "CurrentBandWidth");
    resource.bytes_received_per_sec = json::NumberAt(entry, "BytesReceivedPerSec");
    resource.bytes_sent_per_sec = json::NumberAt(entry, "BytesSentPerSec");
    resource.bytes_total_per_sec = json::NumberAt(entry, "BytesTotalPerSec");
    resource.packet_outbound_discarded = json::UnsignedAt(entry, "PacketOutboundDiscarded");
    resource.packet_outbound_errors = json::UnsignedAt(entry, "PacketOutboundErrors");
    resource.packet_received_discarded = json::UnsignedAt(entry, "PacketReceivedDiscarded");
    resource.packet_received_errors = json::UnsignedAt(entry, "PacketReceivedErrors");
    return resource;
}

}  // namespace

bool RuntimeInfoModel::Json2Model(const std::string& text) {
    try {
        const Poco::JSON::Object::Ptr root = json::ParseObject(text);
        // The service spells these keys so.
        memory_total = json::NumberAt(*root, "MemroyTotal");
        memory_available = json::NumberAt(*root, "MemroyAvailable");
        memory_utilisation = json::NumberAt(*root, "MemroyUtilisation");

        const Poco::JSON::Array::Ptr visibleList = json::ArrayAt(*root, "Visible");
        for (unsigned i = 0; i < visibleList->size(); ++i) {
            visible.push_back(ReadDevice(*json::ObjectIn(*visibleList, i, "Visible")));
        }
        ReadDetailedList(*root, "Accelerated", accelerated);
        ReadDetailedList(*root, "Exception", exception);

        const Poco::JSON::Array::Ptr cpuLoad = json::ArrayAt(*root, "CpuUtilisation");
        for (unsigned i = 0; i < cpuLoad->size(); ++i) {
            cpu_utilisation.push_back(json::Number(cpuLoad->get(i), "CpuUtilisation"));
        }
        const Poco::JSON::Array::Ptr cpuSpeed = json::ArrayAt(*root, "CpuSpeed");
        for (unsigned i = 0; i < cpuSpeed->size(); ++i) {
            cpu_speed.push_back(json::StrictInteger(cpuSpeed->get(i), "CpuSpeed"));
        }
        const Poco::JSON::Array::Ptr resources = json::ArrayAt(*root, "NetResource");
        for (unsigned i = 0; i < resources->size(); ++i) {
            net_resource.push_back(ReadNetResource(*json::ObjectIn(*resources, i, "NetResource")));
        }
        return true;
    } catch (const Poco::Exception& error) {
        std::printf("RuntimeInfoModel::Json2Model %s", error.message().c_str());
        std::fflush(stdout);
        return false;
    }
}

}  // namespace Accelerator
