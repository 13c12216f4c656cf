#include "Quorvane/system/DevReader.h"

#include "Quorvane/system/ProcFiles.h"
#include "common/runtime/DevicePlatform.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace Quorvane {
namespace {

constexpr const char* kNetFolder = "/sys/class/net";
constexpr const char* kEntries[] = {
    "statistics/rx_bytes",  "statistics/tx_bytes",  "statistics/rx_packets", "statistics/tx_packets",
    "statistics/rx_errors", "statistics/tx_errors", "statistics/rx_dropped", "statistics/tx_dropped",
};

bool IsFolder(const std::string& absolutePath) {
    struct stat status {};
    return ::stat(platform::DevicePlatform::SystemFilePath(absolutePath).c_str(), &status) == 0 &&
           S_ISDIR(status.st_mode);
}

}  // namespace

std::string DevReader::getDeviceIp4Address() const {
    if (deviceName.empty()) {
        return {};
    }
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return {};
    }
    ifreq request{};
    std::strncpy(request.ifr_name, deviceName.c_str(), IFNAMSIZ - 1);
    std::string address;
    if (::ioctl(descriptor, SIOCGIFADDR, &request) == 0 && request.ifr_addr.sa_family == AF_INET) {
        char text[INET_ADDRSTRLEN] = {};
        const auto* inet = reinterpret_cast<const sockaddr_in*>(&request.ifr_addr);
        if (::inet_ntop(AF_INET, &inet->sin_addr, text, sizeof text) != nullptr) {
            address = text;
        }
    }
    ::close(descriptor);
    return address;
}

DataFrame DevReader::getNewDataFrame() {
    DataFrame frame;
    const auto sinceStart =
        std::chrono::duration_cast<std::chrono::microseconds>(clock_().time_since_epoch());
    const auto micros = static_cast<std::uint64_t>(sinceStart.count() < 0 ? 0 : sinceStart.count());
    readFromDevice(frame);
    frame.deviceName = deviceName;
    frame.timeStampSeconds = static_cast<std::uint32_t>(micros / 1000000u);
    frame.timeStampMicroseconds = static_cast<std::uint32_t>(micros % 1000000u);
    frame.ipV4Address = getDeviceIp4Address();
    return frame;
}

bool DevReaderLinuxSys::isAvailable() {
    return IsFolder(kNetFolder);
}

std::vector<std::string> DevReaderLinuxSys::findAllDevices() {
    std::vector<std::string> names;
    DIR* folder = ::opendir(platform::DevicePlatform::SystemFilePath(kNetFolder).c_str());
    if (folder == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (!name.empty() && name[0] != '.' && IsFolder(std::string(kNetFolder) + "/" + name)) {
            names.push_back(name);
        }
    }
    ::closedir(folder);
    return names;
}

std::optional<std::uint64_t> DevReaderLinuxSys::readULongSysEntry(const std::string& entry) const {
    const std::vector<std::string> words =
        procfiles::Words(procfiles::ReadSystemFile(std::string(kNetFolder) + "/" + deviceName + "/" + entry));
    unsigned long long value = 0;
    if (words.empty() || !procfiles::ParseUnsigned(words[0], value)) {
        return std::nullopt;
    }
    return value;
}

void DevReaderLinuxSys::readFromDevice(DataFrame& frame) {
    // A name that leaves the interfaces' folder names no interface.
    if (deviceName.empty() || deviceName.find('/') != std::string::npos || deviceName == "." ||
        deviceName == ".." || !IsFolder(std::string(kNetFolder) + "/" + deviceName)) {
        return;
    }
    for (std::size_t i = 0; i < last_read_.size(); ++i) {
        if (const auto value = readULongSysEntry(kEntries[i])) {
            last_read_[i] = *value;
        }
        frame.*kFrameCounters[i] = last_read_[i];
    }
    frame.valid = true;
}

}  // namespace Quorvane
