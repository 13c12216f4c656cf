#pragma once

// The real backend on the simulated head for desktop tests that talk to a
// sensor. The test target needs quorvane_gui_test_runs_vek() in CMake.

#include "common/runtime/IpAddress.h"
#include "common/runtime/UdpListen.h"
#include "common/testing/TestFolder.h"
#include "common/testing/VekTestProcess.h"
#include "common/utility/JsonText.h"

#include <json/value.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quorvane::testing {

// Starts Vek on a stand-alone main sensor's data folder (device "00000000").
class DesktopVek {
public:
    // prepare may change the data folder (its root given) before the backend
    // starts; environment ("NAME=value") is the backend's alone. A run
    // folder ("app1") makes the root an install folder below the test folder.
    explicit DesktopVek(const std::function<void(const std::string&)>& prepare = {},
                        const std::vector<std::string>& environment = {}, const std::string& runFolder = {})
        : run_folder_(runFolder),
          process_(std::make_unique<VekProcess>(Arguments(prepare), folder_ / "stdout.txt", environment)) {}

    // Waits for the backend's first announcement on port 6005 (with
    // job_sync_finish when asked); the announcement, or none.
    std::optional<Json::Value> WaitForAnnouncement(std::chrono::seconds limit, bool runTime = false) {
        UdpListen listen;
        if (!listen.Listen(6005)) {
            return std::nullopt;
        }
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline && process_ && process_->Running()) {
            std::size_t length = 0;
            IpAddress sender;
            if (const char* data = listen.Read(length, sender)) {
                Json::Value value;
                if (utility::ParseJsonText(std::string(data, length), value) && value.isObject() &&
                    (!runTime || value["job_sync_finish"].asBool())) {
                    return value;
                }
            }
        }
        return std::nullopt;
    }

    bool Running() const { return process_ && process_->Running(); }
    void Stop(int signalNumber) {
        if (process_) {
            process_->Signal(signalNumber);
            process_->WaitForExit(std::chrono::seconds(60));
        }
    }
    std::string Log() const { return ReadAll(folder_ / "stdout.txt"); }
    // The test folder, and the backend's root within it.
    const std::string& Folder() const { return folder_.Path(); }
    std::string Root() const { return run_folder_.empty() ? folder_.Path() : folder_ / run_folder_; }

private:
    std::vector<std::string> Arguments(const std::function<void(const std::string&)>& prepare) {
        PrepareMainSensorFolder(Root());
        if (prepare) {
            prepare(Root());
        }
        return {"--root_dir", Root()};
    }

    TestFolder folder_;
    std::string run_folder_;
    std::unique_ptr<VekProcess> process_;
};

}  // namespace Quorvane::testing
