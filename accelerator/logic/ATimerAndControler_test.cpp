#include "accelerator/logic/ATimerAndControler.h"

#include "accelerator/service/AcceleratorCommands.h"
#include "accelerator/testing/FakeAccSvc.h"

#include <Poco/Net/DatagramSocket.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::ALogic {
namespace {

using Accelerator::testing::FakeAccSvc;
using std::chrono::milliseconds;
using ControllerModule = utility::Module<ATimerAndControler>;

// Everything the controller emits and logs, in order, as short texts.
class ControllerRecord {
public:
    void Add(std::string event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    std::size_t Count(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<std::size_t>(std::count(events_.begin(), events_.end(), event));
    }
    bool WaitFor(const std::string& event, std::size_t count = 1,
                 milliseconds timeout = milliseconds(20000)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            return static_cast<std::size_t>(std::count(events_.begin(), events_.end(), event)) >= count;
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};

class ControllerTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (ControllerModule::IsStartedUp()) {
            ControllerModule::ShutDown();
        }
    }

    ControllerSettings QuickSettings() {
        ControllerSettings settings;
        settings.tick = milliseconds(100);
        settings.expiry = milliseconds(800);
        settings.retry = milliseconds(200);
        settings.disconnect_pause = milliseconds(20);
        settings.service.heartbeat_wait = milliseconds(600000);
        settings.service.command.receive_timeout = milliseconds(5000);
        settings.log_sink = [this](const QString& src, const QString& msg, const QString& level) {
            record_.Add("log " + src.toStdString() + "|" + level.toStdString());
            std::lock_guard<std::mutex> lock(messages_mutex_);
            messages_.push_back(msg.toStdString());
        };
        return settings;
    }

    ATimerAndControler& Start(ControllerSettings settings) {
        ControllerModule::StartUp(std::move(settings));
        ATimerAndControler& controller = ControllerModule::Instance();
        QObject::connect(&controller, &ATimerAndControler::AcceleratorListChanged,
                         [this](std::vector<Accelerator::DeviceIdentityInfoModel> devices) {
                             std::string names;
                             for (const auto& device : devices) {
                                 names += "," + device.host_name;
                             }
                             record_.Add("list" + names);
                         });
        QObject::connect(&controller, &ATimerAndControler::NetworkFaultNotify,
                         [this] { record_.Add("fault"); });
        QObject::connect(&controller, &ATimerAndControler::DisConnectNotify,
                         [this] { record_.Add("disconnected"); });
        QObject::connect(&controller, &ATimerAndControler::ConnectResult,
                         [this](bool ok) { record_.Add(ok ? "connect true" : "connect false"); });
        QObject::connect(&controller, &ATimerAndControler::CommandResult,
                         [this](bool ok) { record_.Add(ok ? "command true" : "command false"); });
        QObject::connect(&controller, &ATimerAndControler::ARuntimeInfoChanged,
                         [this](Accelerator::RuntimeInfoModel info) {
                             record_.Add("runtime " + std::to_string(info.visible.size()));
                         });
        return controller;
    }

    // Announces until the controller lists the host.
    void AnnounceUntilListed(const std::string& host,
                             const std::vector<std::pair<std::string, std::string>>& ifs) {
        const std::string text = FakeAccSvc::Announcement(host, ifs);
        for (int attempt = 0; attempt < 400; ++attempt) {
            FakeAccSvc::SendAnnouncement(text);
            for (const std::string& event : record_.Events()) {
                if (event.find("," + host) != std::string::npos) {
                    return;
                }
            }
            std::this_thread::sleep_for(milliseconds(50));
        }
        FAIL() << host << " was never listed";
    }

    ControllerRecord record_;
    std::mutex messages_mutex_;
    std::vector<std::string> messages_;
};

TEST_F(ControllerTest, EveryTickListsTheAnnouncingAcceleratorsInHostNameOrder) {
    Start(QuickSettings());
    ASSERT_TRUE(record_.WaitFor("list", 3)) << "an empty list every tick";
    EXPECT_TRUE(record_.WaitFor("log INFO|INFO"));
    FakeAccSvc::SendAnnouncement(FakeAccSvc::Announcement("acc-a", {{"eth0", "10.0.0.1"}}));
    FakeAccSvc::SendAnnouncement(FakeAccSvc::Announcement("Acc-B", {{"eth0", "10.0.0.2"}}));
    EXPECT_TRUE(record_.WaitFor("list,Acc-B,acc-a"));
    EXPECT_EQ(record_.Count("log INFO|INFO"), 1u);
}

TEST_F(ControllerTest, ASilentConnectedAcceleratorIsReportedOnceThenLeftOut) {
    FakeAccSvc service;
    ATimerAndControler& controller = Start(QuickSettings());
    AnnounceUntilListed("acc", {{"eth0", "10.9.9.9"}, {"eth1", "127.0.0.1"}});
    controller.OnConnectAccelerator("127.0.0.1");
    EXPECT_EQ(record_.Count("connect true"), 1u);
    // Announced on its second interface: the connection holds.
    for (int i = 0; i < 10; ++i) {
        FakeAccSvc::SendAnnouncement(
            FakeAccSvc::Announcement("acc", {{"eth0", "10.9.9.9"}, {"eth1", "127.0.0.1"}}));
        std::this_thread::sleep_for(milliseconds(100));
    }
    EXPECT_EQ(record_.Count("fault"), 0u);
    // Then it falls silent.
    ASSERT_TRUE(record_.WaitFor("fault"));
    ASSERT_TRUE(record_.WaitFor("list", 2));
    std::this_thread::sleep_for(milliseconds(500));
    const auto events = record_.Events();
    const auto fault = std::find(events.begin(), events.end(), "fault");
    ASSERT_NE(fault + 1, events.end());
    EXPECT_EQ(*(fault + 1), "list") << "the list without it follows at once";
    EXPECT_EQ(record_.Count("fault"), 1u);
}

TEST_F(ControllerTest, ASecondConnectDropsTheFirstAndAFailedOneLeavesNothing) {
    FakeAccSvc first(7001, 7002, "127.0.0.1");
    FakeAccSvc second(7001, 7002, "127.0.0.2");
    ATimerAndControler& controller = Start(QuickSettings());
    controller.OnConnectAccelerator("127.0.0.1");
    ASSERT_TRUE(first.WaitForRequestsOf(Accelerator::HeartbeatCommand::kGuid, 1, milliseconds(10000)));
    controller.OnConnectAccelerator("127.0.0.2");
    ASSERT_TRUE(second.WaitForRequestsOf(Accelerator::HeartbeatCommand::kGuid, 1, milliseconds(10000)));
    controller.OnStateChanged(true, Accelerator::SIdentification("S1"), {"127.0.0.2", "eth0"});
    ASSERT_TRUE(record_.WaitFor("command true"));
    EXPECT_EQ(first.RequestCountOf(Accelerator::AddAcceleratorCommand::kGuid), 0u);
    EXPECT_EQ(second.RequestCountOf(Accelerator::AddAcceleratorCommand::kGuid), 1u);

    ::testing::internal::CaptureStdout();
    controller.OnConnectAccelerator("no such address");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(record_.Count("connect false"), 1u);
    controller.OnStateChanged(true, Accelerator::SIdentification("S1"), {"127.0.0.2", "eth0"});
    ASSERT_TRUE(record_.WaitFor("command false"));
    EXPECT_EQ(second.RequestCountOf(Accelerator::AddAcceleratorCommand::kGuid), 1u)
        << "nothing reached the old one";
}

TEST_F(ControllerTest, AnAnnouncedAcceleratorWithNothingListeningConnects) {
    // The channels are set up in the background: whether a service answers
    // shows only in the heartbeats, never in the connect result.
    ATimerAndControler& controller = Start(QuickSettings());
    AnnounceUntilListed("acc", {{"eth0", "127.0.0.1"}});
    controller.OnConnectAccelerator("127.0.0.1");
    EXPECT_EQ(record_.Count("connect true"), 1u);
    EXPECT_EQ(record_.Count("connect false"), 0u);
    for (int i = 0; i < 5; ++i) {
        FakeAccSvc::SendAnnouncement(FakeAccSvc::Announcement("acc", {{"eth0", "127.0.0.1"}}));
        std::this_thread::sleep_for(milliseconds(100));
    }
    EXPECT_EQ(record_.Count("fault"), 0u) << "still announced: the connection holds";
}

TEST_F(ControllerTest, ADisconnectIsNotifiedEvenWithNothingConnected) {
    ATimerAndControler& controller = Start(QuickSettings());
    controller.OnDisConnectAccelerator();
    EXPECT_EQ(record_.Count("disconnected"), 1u);
}

TEST_F(ControllerTest, SwitchingOffSendsOnlyTheSerialNumber) {
    FakeAccSvc service;
    service.ScriptFor(Accelerator::RemoveAcceleratorCommand::kGuid, FakeAccSvc::Code(4));
    ATimerAndControler& controller = Start(QuickSettings());
    controller.OnConnectAccelerator("127.0.0.1");
    controller.OnStateChanged(false, Accelerator::SIdentification("SN-7"), {"10.0.0.1", "eth0"});
    ASSERT_TRUE(record_.WaitFor("command false")) << "code 4";
    controller.OnStateChanged(false, Accelerator::SIdentification("SN-7"), {"10.0.0.1", "eth0"});
    ASSERT_TRUE(record_.WaitFor("command true"));
    Accelerator::RemoveAcceleratorCommand expected;
    expected.guid = Accelerator::RemoveAcceleratorCommand::kGuid;
    expected.sn = "SN-7";
    for (const std::string& request : service.Requests()) {
        if (FakeAccSvc::GuidOf(request) == expected.guid) {
            EXPECT_EQ(request, *expected.Pack());
        }
    }
    EXPECT_EQ(service.RequestCountOf(expected.guid), 2u);
}

TEST_F(ControllerTest, RuntimeTextsAreReadIntoAFreshModelEachTime) {
    FakeAccSvc service;
    ATimerAndControler& controller = Start(QuickSettings());
    controller.OnConnectAccelerator("127.0.0.1");
    const std::string runtime =
        R"({"MemroyTotal":1,"MemroyAvailable":1,"MemroyUtilisation":0.5,)"
        R"("Visible":[{"SN":"S1","Series":"s","Version":"v","IPAddr":"1.1.1.1"}],"Accelerated":[],)"
        R"("Exception":[],"CpuUtilisation":[0.1],"CpuSpeed":[1],"NetResource":[]})";
    ::testing::internal::CaptureStdout();
    for (int attempt = 0; attempt < 400 && record_.Count("runtime 1") < 3; ++attempt) {
        service.Publish({"Accelerator/Runtime", "not json"});
        service.Publish({"Accelerator/Runtime", runtime});
        std::this_thread::sleep_for(milliseconds(25));
    }
    ::testing::internal::GetCapturedStdout();
    EXPECT_GE(record_.Count("runtime 1"), 3u);
    for (const std::string& event : record_.Events()) {
        EXPECT_TRUE(event.rfind("runtime", 0) != 0 || event == "runtime 1") << event;
    }
}

TEST_F(ControllerTest, AHeldPortIsRetriedWithOneErrorLinePerAttempt) {
    auto holder =
        std::make_unique<Poco::Net::DatagramSocket>(Poco::Net::SocketAddress("0.0.0.0", 6007), false, false);
    Start(QuickSettings());
    ASSERT_TRUE(record_.WaitFor("log ERROR|ERROR", 3));
    EXPECT_EQ(record_.Count("log INFO|INFO"), 0u);
    EXPECT_EQ(record_.Count("list"), 0u);
    holder.reset();
    ASSERT_TRUE(record_.WaitFor("log INFO|INFO"));
    ASSERT_TRUE(record_.WaitFor("list"));
    const std::size_t errors = record_.Count("log ERROR|ERROR");
    std::this_thread::sleep_for(milliseconds(500));
    EXPECT_EQ(record_.Count("log ERROR|ERROR"), errors) << "no more attempts once bound";
    std::lock_guard<std::mutex> lock(messages_mutex_);
    EXPECT_FALSE(messages_.front().empty());
}

TEST_F(ControllerTest, AShutDownBeforeScanningStartsStillWritesTheInfoLine) {
    auto holder =
        std::make_unique<Poco::Net::DatagramSocket>(Poco::Net::SocketAddress("0.0.0.0", 6007), false, false);
    Start(QuickSettings());
    ASSERT_TRUE(record_.WaitFor("log ERROR|ERROR"));
    ControllerModule::ShutDown();
    EXPECT_EQ(record_.Count("log INFO|INFO"), 1u);
    EXPECT_EQ(record_.Count("list"), 0u);
}

TEST_F(ControllerTest, ShutDownWaitsForAWorkerStillWaitingForItsAnswer) {
    FakeAccSvc service;
    service.ScriptFor(Accelerator::AddAcceleratorCommand::kGuid, FakeAccSvc::Silence());
    ControllerSettings settings = QuickSettings();
    settings.service.command.receive_timeout = milliseconds(1500);
    ATimerAndControler& controller = Start(settings);
    controller.OnConnectAccelerator("127.0.0.1");
    controller.OnStateChanged(true, Accelerator::SIdentification("S1"), {});
    ASSERT_TRUE(service.WaitForRequestsOf(Accelerator::AddAcceleratorCommand::kGuid, 1, milliseconds(10000)));
    ControllerModule::ShutDown();
    EXPECT_EQ(record_.Count("command false"), 1u) << "the worker ended before the controller went";
    const std::size_t lists = record_.Count("list");
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(record_.Count("list"), lists) << "no tick after the shut-down";
}

}  // namespace
}  // namespace Quorvane::ALogic
