#pragma once

// Test support for the system figures: a private root (device root and
// system files root) to lay the kernel's files out in, the platform's interface name, a stepped clock and
// fresh process-wide samplers, all given back at the end.

#include "Quorvane/system/SystemInfoCollect.h"
#include "common/runtime/DevicePlatform.h"
#include "common/testing/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace Quorvane::testing {

class SystemFilesRoot : public ::testing::Test {
public:
    SystemFilesRoot()
        : previous_root_(platform::DevicePlatform::GetDeviceRoot()),
          previous_system_root_(platform::DevicePlatform::GetSystemFilesRoot()),
          previous_interface_(platform::DevicePlatform::GetNetworkInterfaceName()) {
        platform::DevicePlatform::SetDeviceRoot(root_.Path());
        platform::DevicePlatform::SetSystemFilesRoot(root_.Path());
        platform::DevicePlatform::SetNetworkInterfaceName("eth9");
        SystemInfoCollect::ResetSamplers();
        SystemInfoCollect::SetClock([now = now_] { return *now; });
    }
    ~SystemFilesRoot() override {
        SystemInfoCollect::ResetSamplers();
        SystemInfoCollect::SetClock(nullptr);
        SystemInfoCollect::SetSpaceQuery(nullptr);
        platform::DevicePlatform::SetNetworkInterfaceName(previous_interface_);
        platform::DevicePlatform::SetSystemFilesRoot(previous_system_root_);
        platform::DevicePlatform::SetDeviceRoot(previous_root_);
    }

    // Writes a device file, its folders made as needed.
    void Put(const std::string& absolutePath, const std::string& text) const {
        const std::string path = root_.Path() + absolutePath;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void Remove(const std::string& absolutePath) const {
        std::filesystem::remove_all(root_.Path() + absolutePath);
    }
    // Moves the stepped clock on.
    void Advance(std::chrono::nanoseconds step) { *now_ += step; }
    std::chrono::steady_clock::time_point Now() const { return *now_; }

protected:
    Quorvane::testing::TestFolder root_;
    std::shared_ptr<std::chrono::steady_clock::time_point> now_ =
        std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::hours(1000));
    std::string previous_root_;
    std::string previous_system_root_;
    std::string previous_interface_;
};

}  // namespace Quorvane::testing
