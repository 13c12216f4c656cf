/*
 * Tests the accelerator join visitors on three levels: run directly on the test thread, reached
 * through real remote calls to a local server, and reduced to the waiter alone. The fixture starts
 * a logic module from a settings text in which device D1 is already joined to an accelerator with
 * two data ports. Checks look at the answer, the settings in memory, the saved file and the system
 * commands, which a handler records instead of running them. That handler and the installed join
 * requests refer to local variables, so a test has to remove them before it returns.
 */
#include "Quorvane/route/job_system/AcceleratorJoinVisitors.h"
#include "Quorvane/accelerator/LogicRpcHandle.h"
#include "Quorvane/accelerator/RpcClient.h"
#include "Quorvane/accelerator/RpcServer.h"
#include "Quorvane/modules/LogicModuleTestSupport.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "common/runtime/DevicePlatform.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

namespace Quorvane {
namespace {

class AcceleratorJoinTest : public testing::LogicModuleFixture {
protected:
    void SetUp() override {
        Start(R"({"main_sensor":true,"main_sensor_id":"D1","row_index":0,"column_index":0,"master_id":0,
            "accelerator":{"is_accelerator_joined":true,"accelerator_ip":"10.0.0.2","sensor_ip":"10.0.0.3",
            "accelerator_data_port":["18991","18992"]},"master_info":{"existed":false,"device_id":""}})");
    }
    // Runs the visitor as the logic module runs it and waits for its answer.
    static std::optional<bool> Run(AcceleratorJoinVisitorBase& visitor) {
        // The visitor runs on this thread, so its decision is in place before the wait starts and
        // the 20 seconds are just an upper bound. A visitor that did not report would give an
        // empty optional, which equals neither true nor false in the checks.
        auto waiter = std::make_shared<AcceleratorJoinWaiter>();
        visitor.SetWaiter(waiter);
        visitor.EntranceModule(EModuleTyp_Logic);
        visitor.PreUpdate();
        return waiter->WaitForResult(std::chrono::seconds(20));
    }
    Json::Value SavedAccelerator() {
        // Reads the file and not the manager, so it proves that the settings reached the disk. If
        // no list entry has a sensor layout the result is null, whose flag would also read as
        // false; the checks on address and ports rule that out.
        std::ifstream file(folder / "Data/Vek/Settings.json");
        std::stringstream text;
        text << file.rdbuf();
        Json::Value document;
        EXPECT_TRUE(utility::ParseJsonText(text.str(), document));
        for (const Json::Value& model : document["global_setting"]["list"]) {
            if (model.isMember("sensor_layout")) return model["sensor_layout"]["accelerator"];
        }
        return Json::Value();
    }
};

// The failing cases each differ from the first in one respect: the number of ports, the address or
// the device.
TEST_F(AcceleratorJoinTest, OnlyTheJoinedAcceleratorPassesTheHandShake) {
    struct Case {
        const char* device;
        const char* address;
        std::vector<std::string> ports;
        bool passes;
    };
    const Case cases[] = {
        {"D1", "10.0.0.2", {"18991", "18992"}, true},
        {"D1", "10.0.0.2", {"1", "2"}, true},  // other ports, same number
        {"D1", "10.0.0.2", {"18991"}, false},
        {"D1", "10.0.0.9", {"18991", "18992"}, false},
        {"D2", "10.0.0.2", {"18991", "18992"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        AcceleratorTryHandShakeVistor visitor(c.device, c.address, c.ports, EModuleTyp_Logic);
        EXPECT_EQ(Run(visitor), c.passes);
    }
    // A sensor head no accelerator joined answers no to everyone.
    {
        auto& settings = APPSettingManager::Instance();
        auto lock = settings.Lock();
        settings.sensor_layout_.accelerator_joined = false;
    }
    // The same arguments passed in the first case above, so the cleared flag alone causes the no.
    AcceleratorTryHandShakeVistor visitor("D1", "10.0.0.2", {"18991", "18992"}, EModuleTyp_Logic);
    EXPECT_EQ(Run(visitor), false);
}

TEST_F(AcceleratorJoinTest, AJoinForAnotherDeviceChangesNothingAndStillAnswers) {
    IsAcceleratorJoinVistor visitor(false, "D2", "10.0.0.7", {"1"}, EModuleTyp_Logic);
    // The network is opened first, because the later check that it is still open would otherwise
    // say nothing about the visitor.
    ASSERT_TRUE(Logic().InitNet());
    EXPECT_EQ(Run(visitor), false);
    EXPECT_TRUE(Logic().IsNetInit());
    auto& settings = APPSettingManager::Instance();
    auto lock = settings.Lock();
    EXPECT_TRUE(settings.sensor_layout_.accelerator_joined);
    EXPECT_EQ(settings.sensor_layout_.accelerator_ip, "10.0.0.2");
}

// Even when leaving, the given address and three ports replace the stored ones. The network starts
// open, so finding it closed afterwards is the visitor's doing.
TEST_F(AcceleratorJoinTest, LeavingStoresTheFlagSavesSyncsAndClosesTheNetwork) {
    ASSERT_TRUE(Logic().InitNet());
    std::vector<std::string> commands;
    platform::DevicePlatform::SetSystemCommandHandler([&](const std::string& command, const std::string&) {
        commands.push_back(command);
        return 0;
    });
    IsAcceleratorJoinVistor visitor(false, "D1", "10.0.0.7", {"5", "6", "7"}, EModuleTyp_Logic);
    EXPECT_EQ(Run(visitor), true);
    platform::DevicePlatform::ResetSystemCommandHandler();
    // Compares the whole list, so a second sync or any other command would fail too.
    EXPECT_EQ(commands, std::vector<std::string>{"sync"});
    EXPECT_FALSE(Logic().IsNetInit());
    Json::Value saved = SavedAccelerator();
    EXPECT_FALSE(saved["is_accelerator_joined"].asBool());
    EXPECT_EQ(saved["accelerator_ip"].asString(), "10.0.0.7");
    EXPECT_EQ(saved["accelerator_data_port"].size(), 3u);
}

// The logic procedures of a head reach these visitors in its logic module,
// as the program wires them, and answer with what they decided.
TEST_F(AcceleratorJoinTest, TheLogicProceduresRunTheVisitorsInTheLogicModule) {
    // Guarded because system commands may be issued from a server thread while this thread runs
    // the visitors.
    std::mutex commandsMutex;
    std::vector<std::string> commands;
    platform::DevicePlatform::SetSystemCommandHandler([&](const std::string& command, const std::string&) {
        std::lock_guard<std::mutex> lock(commandsMutex);
        commands.push_back(command);
        return 0;
    });
    // Posted visitors wait here for the logic module's turn; a dropped one
    // never runs.
    std::mutex postedMutex;
    std::vector<std::shared_ptr<IModuleVisitor>> posted;
    bool dropVisitors = false;
    InstallAcceleratorJoinRequests([&](std::shared_ptr<IModuleVisitor> visitor) {
        std::lock_guard<std::mutex> lock(postedMutex);
        if (!dropVisitors) {
            // When this is skipped, the by-value parameter holds the last reference, so the
            // visitor is destroyed on return and its destructor reports no.
            posted.push_back(std::move(visitor));
        }
    });
    rpc::RpcServerOptions options;
    options.bind_address = "127.0.0.1";
    // Port 0 lets the system pick a free port, which the client then asks the server for; a fixed
    // number could clash with another process.
    options.port = 0;
    auto server = std::make_shared<rpc::RpcServer>(options);
    auto handle = std::make_shared<LogicRpcHandle>(true, folder / "Data");
    handle->RegisterRpcServerHandle(server);
    server->AsyncRun();
    rpc::RpcClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", server->Port(), std::chrono::seconds(20)));
    // The logic module's turns run here while the call waits.
    auto answer = [&](std::future<bool> call) {
        // The call blocks until a visitor has decided, so it runs on its own thread while this one
        // polls every 5 ms and plays the logic module. Calling directly from here would leave
        // nobody to run the visitor.
        while (call.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            std::vector<std::shared_ptr<IModuleVisitor>> due;
            {
                std::lock_guard<std::mutex> lock(postedMutex);
                // Takes the batch under the lock and runs it after releasing it, so a server
                // thread can post while a visitor is busy saving.
                due.swap(posted);
            }
            for (auto& visitor : due) {
                visitor->EntranceModule(EModuleTyp_Logic);
                visitor->PreUpdate();
            }
        }
        return call.get();
    };
    const std::vector<std::string> ports{"18991", "18992"};
    EXPECT_TRUE(answer(std::async(std::launch::async, [&] {
        return client.Call<bool>("TryHandShake", std::chrono::seconds(30), std::string("D1"),
                                 std::string("10.0.0.2"), ports);
    })));
    // Four ports are accepted although two are stored: the join checks the device and replaces the
    // rest, whereas the handshake insists on the same number.
    EXPECT_TRUE(answer(std::async(std::launch::async, [&] {
        return client.Call<bool>("ModifyAcceleratorJoined", std::chrono::seconds(30), true, std::string("D1"),
                                 std::string("10.0.0.5"), std::vector<std::string>{"1", "2", "3", "4"});
    })));
    EXPECT_EQ(SavedAccelerator()["accelerator_ip"].asString(), "10.0.0.5");
    EXPECT_EQ(SavedAccelerator()["accelerator_data_port"].size(), 4u);
    {
        std::lock_guard<std::mutex> lock(commandsMutex);
        // Counted rather than compared as a whole list, because the visitor's "sync" is recorded
        // there as well.
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "reboot"), 1);
    }
    {
        std::lock_guard<std::mutex> lock(postedMutex);
        dropVisitors = true;
    }
    // Called without the helper, since no visitor needs a turn: the dropped one has answered no by
    // being destroyed, well before the 30 seconds are over.
    EXPECT_FALSE(client.Call<bool>("ModifyAcceleratorJoined", std::chrono::seconds(30), true,
                                   std::string("D1"), std::string("10.0.0.6"), ports));
    EXPECT_EQ(SavedAccelerator()["accelerator_ip"].asString(), "10.0.0.5") << "nothing changed";
    // The server goes first, so no call can reach the join requests while they are being removed;
    // they refer to the mutex and list of this function.
    server->Stop();
    LogicRpcHandle::SetJoinRequests({});
    platform::DevicePlatform::ResetSystemCommandHandler();
}

TEST(AcceleratorJoinWaiter, NoDecisionIsLostAndNoWaiterIsLeftHanging) {
    // Decided before anyone waits.
    auto early = std::make_shared<AcceleratorJoinWaiter>();
    early->Decide(true);
    EXPECT_EQ(early->WaitForResult(std::chrono::seconds(20)), true);

    // Decided on another thread while the handler waits; the visitor goes
    // there and is destroyed there, the state stays with the handler.
    auto waiter = std::make_shared<AcceleratorJoinWaiter>();
    {
        auto visitor = std::make_shared<AcceleratorTryHandShakeVistor>("D1", "A", std::vector<std::string>{},
                                                                        EModuleTyp_Logic);
        visitor->SetWaiter(waiter);
        // The thread owns the sole reference, so reset() runs the destructor there and its report
        // crosses threads to the waiter held here.
        std::thread logicThread([visitor = std::move(visitor)]() mutable { visitor.reset(); });
        logicThread.join();
    }
    EXPECT_EQ(waiter->WaitForResult(std::chrono::seconds(20)), false) << "a visitor that never ran answers no";

    // Nobody decides: the wait ends by its time-out.
    AcceleratorJoinWaiter silent;
    // An empty optional means undecided, which a caller can tell apart from a visitor's no.
    EXPECT_FALSE(silent.WaitForResult(std::chrono::milliseconds(10)).has_value());
}

}  // namespace
}  // namespace Quorvane
