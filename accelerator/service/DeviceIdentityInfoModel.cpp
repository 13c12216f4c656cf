#include "accelerator/service/DeviceIdentityInfoModel.h"

#include "accelerator/service/JsonFields.h"

#include <Poco/Exception.h>

#include <cstdio>

namespace Accelerator {

bool DeviceIdentityInfoModel::Json2Model(const std::string& text) {
    try {
        const Poco::JSON::Object::Ptr root = json::ParseObject(text);
        host_name = json::TextAt(*root, "HostName");
        accelerator_soft_version = json::TextAt(*root, "AcceleratorSoftVersion");
        system_version = json::TextAt(*root, "SystemVersion");
        kernel = json::TextAt(*root, "Kernel");
        architecture = json::TextAt(*root, "Architecture");
        const Poco::JSON::Array::Ptr interfaces = json::ArrayAt(*root, "InterfaceGroup");
        for (unsigned i = 0; i < interfaces->size(); ++i) {
            const Poco::JSON::Object::Ptr entry = json::ObjectIn(*interfaces, i, "InterfaceGroup");
            ANetworkInterface networkInterface;
            networkInterface.name = json::TextAt(*entry, "InterfaceName");
            networkInterface.ip = json::TextAt(*entry, "IP");
            interface_group.push_back(std::move(networkInterface));
        }
        return true;
    } catch (const Poco::Exception& error) {
        std::printf("DeviceIdentityInfoModel::Json2Model %s", error.message().c_str());
        std::fflush(stdout);
        return false;
    }
}

}  // namespace Accelerator
