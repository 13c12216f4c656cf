#pragma once

// Test support for the controls that restart the device: what the device
// was asked to do, recorded instead of done; a sensor's data folder as the
// working directory; the layout requests of the desktop program; and a main
// sensor whose run-time controls a control driver serves.

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/route/job_system/SystemControlVisitors.h"
#include "Quorvane/route/states/RunTimeControls.h"
#include "Quorvane/route/testing/ControlTestSupport.h"
#include "Quorvane/route/testing/RouteTestHub.h"
#include "Quorvane/route/testing/RouteTestSupport.h"
#include "common/runtime/DevicePlatform.h"
#include "common/runtime/FileSystem.h"
#include "common/testing/TestFolder.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::testing {

// The desktop program's layout command and the one a main sensor forwards to
// its assist sensors.
inline constexpr const char* kLayoutGuid = "178C68E0-00A2-4692-8EBA-C28870D821EC";
inline constexpr const char* kLayoutForAssistGuid = "4EE11157-8345-477E-A151-B8A3F190D86E";

// The desktop program's layout request: the assist sensors' ids in order and
// the master.
inline Json::Value DesktopLayoutRequest(const std::string& runTimeGuid, const std::vector<std::string>& ids,
                                        bool masterExisted, const std::string& masterId) {
    Json::Value request = DesktopRequest(kLayoutGuid, 1, "SystemLayoutCmd", runTimeGuid);
    request["group_device_ids"] = Json::Value(Json::arrayValue);
    for (const std::string& id : ids) {
        Json::Value element;
        element["id"] = id;
        request["group_device_ids"].append(element);
    }
    request["master_info"]["existed"] = masterExisted;
    request["master_info"]["device_id"] = masterId;
    return request;
}

// Layouts that are refused and change nothing: ids the layout cannot take.
struct RefusedLayout {
    const char* name;
    std::vector<std::string> ids;
};
inline const std::vector<RefusedLayout>& RefusedLayouts() {
    static const std::vector<RefusedLayout> layouts = {
        {"the own id", {"A", "MAIN"}},
        {"an empty id", {""}},
    };
    return layouts;
}

// A sensor's data folder with "Data/Vek" and a project file, the working
// directory while it lives; the previous one comes back afterwards.
class WorkingDataFolder {
public:
    WorkingDataFolder() : previous_folder_(utility::filesystem::GetWorkingDirectory()) {
        std::filesystem::create_directories(folder_.Path() + "/Data/Vek");
        utility::filesystem::SetWorkingDirectory(folder_.Path());
        std::ofstream(ProjectPath()) << "{}";
    }
    ~WorkingDataFolder() { utility::filesystem::SetWorkingDirectory(previous_folder_); }
    WorkingDataFolder(const WorkingDataFolder&) = delete;
    WorkingDataFolder& operator=(const WorkingDataFolder&) = delete;

    const std::string& Path() const { return folder_.Path(); }
    std::string ProjectPath() const { return folder_.Path() + "/Data/Vek/Project.json"; }
    // A folder with content in the project file's place, so that it cannot
    // be deleted.
    void HoldProjectFile() const {
        std::filesystem::remove(ProjectPath());
        std::filesystem::create_directories(ProjectPath() + "/held");
    }
    // The settings file as read back; null when there is none or it does not parse.
    Json::Value SettingsFile() const {
        std::ifstream file(folder_.Path() + "/Data/Vek/Settings.json", std::ios::binary);
        Json::Value document;
        if (!file ||
            !utility::ParseJsonText(std::string(std::istreambuf_iterator<char>(file), {}), document)) {
            return Json::Value();
        }
        return document;
    }

private:
    TestFolder folder_;
    std::string previous_folder_;
};

// Waits ("wait 4000") and system commands ("sync", "reboot") in order;
// nothing is slept or run. Undone on destruction.
class RecordedDeviceSteps {
public:
    RecordedDeviceSteps() {
        platform::DevicePlatform::SetSystemCommandHandler(
            [this](const std::string& command, const std::string&) {
                Note(command);
                return 0;
            });
        RebootVekVisitor::SetDelay(
            [this](std::chrono::milliseconds delay) { Note("wait " + std::to_string(delay.count())); });
        // Restart threads are kept and joined here, so none outlives the test.
        RebootVekVisitor::SetStarter([this](std::function<void()> work) {
            std::lock_guard<std::mutex> lock(mutex_);
            threads_.emplace_back(std::move(work));
        });
    }
    ~RecordedDeviceSteps() {
        RebootVekVisitor::SetStarter({});
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            threads.swap(threads_);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        RebootVekVisitor::SetDelay({});
        platform::DevicePlatform::ResetSystemCommandHandler();
    }
    RecordedDeviceSteps(const RecordedDeviceSteps&) = delete;
    RecordedDeviceSteps& operator=(const RecordedDeviceSteps&) = delete;

    std::vector<std::string> Steps() {
        std::lock_guard<std::mutex> lock(mutex_);
        return steps_;
    }
    void Note(std::string step) {
        std::lock_guard<std::mutex> lock(mutex_);
        steps_.push_back(std::move(step));
    }
    bool Rebooted() {
        std::lock_guard<std::mutex> lock(mutex_);
        return !steps_.empty() && steps_.back() == "reboot";
    }

private:
    std::mutex mutex_;
    std::vector<std::string> steps_;
    std::vector<std::thread> threads_;
};

// Main sensor "MAIN" with the given assist sensors (and then a master), its
// run-time controls registered and served by a control driver, fake assist
// sensors and master answering, and the device's steps recorded.
class SystemControlTest : public ::testing::Test {
protected:
    SystemControlTest(std::initializer_list<const char*> assists, bool withLogicModule)
        : layout_(SensorLayout(true, "MAIN", assists)),
          modules_(layout_, assists.size() > 0, withLogicModule) {
        RecordPlayBackStateManager::StartUp(std::make_shared<QuietPlayBack>());
        route::RegisterRunTimeControls();
        for (const char* assist : assists) {
            peers_.AddAssist(assist);
        }
        peers_.SetMaster(assists.size() > 0);
    }
    ~SystemControlTest() override {
        route::UnregisterRunTimeControls();
        RecordPlayBackStateManager::ShutDown();
    }

    // The reply notes "reply" among the device's steps, so that the tests see
    // it before or after the restart, and runs in the logic module.
    template <class ReplyVisitor>
    void NoteReply() {
        driver_.Handle<ReplyVisitor>([this](ReplyVisitor& visitor) {
            device_.Note("reply");
            WalkVisitor(visitor, EModuleTyp_Logic);
        });
    }

    RecordedDeviceSteps device_;
    ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    SyncModules modules_;
    RouteTestHub hub_;
    FakePeers peers_;
    ControlDriver driver_{hub_, layout_, peers_};
};

}  // namespace Quorvane::testing
