/*
 * Runs address change requests through the control with the device replaced by recordings: delays
 * and system commands become entries in a step list, the device root is a test folder, and the
 * peers are fakes. A request goes in through the driver, which works until a condition holds; the
 * tests then compare the interfaces file, the stored address, the replies and the order of the
 * steps. Waits are noted instead of slept, and timeouts come from a manual clock, so the order can
 * be checked exactly. The second fixture repeats this with two assist sensors.
 */
#include "Quorvane/route/ModifyNetWorkAddressControl.h"

#include "Quorvane/camera/RecordPlayBackStateManager.h"
#include "Quorvane/core/DevicePlatform.h"
#include "Quorvane/core/TestFolder.h"
#include "Quorvane/parameter/APPSettingManager.h"
#include "Quorvane/route/ControlTestSupport.h"
#include "Quorvane/route/RouteTestSupport.h"
#include "Quorvane/route/RunTimeControls.h"
#include "Quorvane/route/SystemControlVisitors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace Quorvane::route {
namespace {

using testing::ControlDriver;
using testing::FakePeers;

// Sent as the guid of the requests; the first test expects the reply to carry it back.
constexpr const char* kAddressGuid = "4666277B-4626-433E-AEB0-F80D5EB35001";

// Waits and system commands in order, recorded instead of done.
class AddressDeviceSteps {
public:
    // Both handlers capture this, so the object has to outlive their use. Commands report 0, and
    // their second argument is not recorded.
    AddressDeviceSteps() {
        platform::DevicePlatform::SetSystemCommandHandler(
            [this](const std::string& command, const std::string&) {
                Note(command);
                return 0;
            });
        RebootVekVisitor::SetDelay(
            [this](std::chrono::milliseconds delay) { Note("wait " + std::to_string(delay.count())); });
    }
    // The handlers are taken out before the mutex and the list they write to are destroyed.
    ~AddressDeviceSteps() {
        RebootVekVisitor::SetDelay({});
        platform::DevicePlatform::ResetSystemCommandHandler();
    }
    // Returns a copy made under the lock, so a caller can walk it while further steps are being
    // noted.
    std::vector<std::string> Steps() {
        std::lock_guard<std::mutex> lock(mutex_);
        return steps_;
    }
    void Note(std::string step) {
        std::lock_guard<std::mutex> lock(mutex_);
        steps_.push_back(std::move(step));
    }

private:
    std::mutex mutex_;
    std::vector<std::string> steps_;
};

TEST(ModifyNetWorkAddress, OnlyPlainDottedDecimalAddressesAreAccepted) {
    const std::pair<const char*, bool> cases[] = {
        {"192.168.1.2", true}, {"0.0.0.0", true},     {"255.255.255.255", true},
        {"10.0.0.1", true},    {"010.0.0.1", false},  {"1.2.3.00", false},
        {"256.1.1.1", false},  {"1.2.3.1000", false}, {"1.2.3.4.5", false},
        {"1.2.3", false},      {"", false},           {" 1.2.3.4", false},
        {"1.2.3.4 ", false},   {"1.2.3.4\n", false},  {"1.2.3.4\nauto wlan0", false},
        {"1..2.3", false},     {"1.2.3.-4", false},   {"+1.2.3.4", false},
        {"1.2.3.0x4", false},  {"1.2.3.4.", false},
    };
    for (const auto& [text, accepted] : cases) {
        EXPECT_EQ(ModifyNetWorkToGlobalVekVisitor::IsDottedDecimalAddress(text), accepted)
            << "[" << text << "]";
    }
}

class ModifyNetWorkAddressControlTest : public ::testing::Test {
protected:
    // The default argument gives TEST_F the constructor without arguments that it needs. A
    // non-empty list also makes this sensor the master. The old device root is read in the
    // initialiser list, before the body replaces it.
    explicit ModifyNetWorkAddressControlTest(std::initializer_list<const char*> assists = {})
        : layout_(testing::SensorLayout(true, "MAIN", assists)),
          modules_(layout_, assists.size() > 0),
          previous_root_(platform::DevicePlatform::GetDeviceRoot()) {
        // The interfaces file is expected in data below this root, so the folder is there before
        // the first request.
        std::filesystem::create_directories(root_.Path() + "/data");
        platform::DevicePlatform::SetDeviceRoot(root_.Path());
        RecordPlayBackStateManager::StartUp(std::make_shared<testing::QuietPlayBack>());
        RegisterRunTimeControls();
        for (const char* assist : assists) {
            peers_.AddAssist(assist);
        }
        peers_.SetMaster(assists.size() > 0);
        driver_.Handle<ModifyNetWorkToGlobalVekVisitor>([](ModifyNetWorkToGlobalVekVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_Logic | EModuleTyp_ReConstruction);
        });
        driver_.Handle<SendModifyNetWorkVekResultToFrontend>(
            [this](SendModifyNetWorkVekResultToFrontend& visitor) {
                // Noted before the walk, which places the reply among the waits and commands in
                // the step list. Only replies sent through this visitor are noted.
                device_.Note("reply");
                testing::WalkVisitor(visitor, EModuleTyp_Core);
            });
        driver_.Handle<SystemRebootVekVisitor>([](SystemRebootVekVisitor& visitor) {
            testing::WalkVisitor(visitor, EModuleTyp_ReConstruction);
        });
    }
    // Runs before the members are destroyed, so the device root no longer points at the test
    // folder when root_ goes.
    ~ModifyNetWorkAddressControlTest() override {
        UnregisterRunTimeControls();
        RecordPlayBackStateManager::ShutDown();
        platform::DevicePlatform::SetDeviceRoot(previous_root_);
    }

    // The defaults are a valid netmask and gateway, so a test can spoil one value and know which
    // one caused the refusal.
    void Request(const std::string& runTimeGuid, const std::string& address,
                 const std::string& netmask = "255.255.0.0", const std::string& gateway = "10.1.0.1") {
        Json::Value request = testing::DesktopRequest(kAddressGuid, 2, "ModifyNetWorkAddress", runTimeGuid);
        request["ip_address"] = address;
        request["sub_net_mask"] = netmask;
        request["gate_way"] = gateway;
        driver_.Request(utility::JsonToStdString(request));
    }
    // The reboot is the last step, which makes this the end condition for RunUntil. The empty
    // check comes first because back() needs an element.
    bool Rebooted() {
        const auto steps = device_.Steps();
        return !steps.empty() && steps.back() == "reboot";
    }
    // Binary mode keeps the line ends as written. A file that cannot be opened gives an empty
    // string.
    std::string InterfacesFile() const {
        std::ifstream file(root_.Path() + "/data/interfaces", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    static std::string SensorAddress() {
        auto& settings = APPSettingManager::Instance();
        // The lock lasts until the returned copy has been made.
        const auto lock = settings.Lock();
        return settings.interface_address_;
    }

    // Declared first and so destroyed last: the handlers given to driver_ note their steps here.
    // driver_ comes last because it is built from hub_, layout_ and peers_.
    AddressDeviceSteps device_;
    testing::ManualControlClock clock_;
    SensorLayoutInfoType layout_;
    testing::SyncModules modules_;
    Quorvane::testing::TestFolder root_;
    std::string previous_root_;
    testing::RouteTestHub hub_;
    FakePeers peers_;
    ControlDriver driver_{hub_, layout_, peers_};
};

TEST_F(ModifyNetWorkAddressControlTest, TheFileIsWrittenExactlyThenTheReplyThenTheReboot) {
    Request("REQ-1", "10.1.2.3");
    ASSERT_TRUE(driver_.RunUntil([&] { return Rebooted(); }));
    EXPECT_EQ(InterfacesFile(),
              "# interface file auto-generated by buildroot\n\nauto lo\niface lo inet loopback\n\nauto eth0\n"
              "iface eth0 inet static\naddress 10.1.2.3\nnetmask 255.255.0.0\ngateway 10.1.0.1\n");
    ASSERT_EQ(driver_.Replies().size(), 1u);
    const Json::Value& reply = driver_.Replies()[0];
    EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["guid"].asString(), kAddressGuid);
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-1");
    EXPECT_FALSE(reply.isMember("ip_address"));
    EXPECT_EQ(SensorAddress(), "10.1.2.3");
    // Times are in milliseconds. The reply falls between the two waits, so it is on its way 4000
    // ms before sync and reboot.
    EXPECT_EQ(device_.Steps(),
              (std::vector<std::string>{"wait 2000", "reply", "wait 4000", "sync", "reboot"}));
    // Without assist sensors there is nobody to tell, so nothing is published.
    EXPECT_TRUE(peers_.Published().empty());
}

// A refused request or a file that cannot be written changes nothing and
// restarts nothing.
TEST_F(ModifyNetWorkAddressControlTest, RefusedOrUnwritableAddressesChangeNothing) {
    // Kept for the comparison at the end, after all three requests have failed.
    const std::string before = SensorAddress();
    // Written unchecked, this address would add an "auto wlan0" line to the file.
    Request("REQ-BAD", "10.1.2.3\nauto wlan0");
    ASSERT_TRUE(driver_.RunUntilReplied());
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies().back()));
    // The address itself is fine; the gateway fails because its last part, 256, is above 255. This
    // shows that the gateway is checked too.
    Request("REQ-GATEWAY", "10.1.2.3", "255.255.0.0", "10.1.0.256");
    ASSERT_TRUE(driver_.RunUntil([&] { return driver_.Replies().size() == 2; }));
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies().back()));
    EXPECT_FALSE(std::filesystem::exists(root_.Path() + "/data/interfaces"));

    // Something that is no file stands where the file goes.
    std::filesystem::create_directories(root_.Path() + "/data/interfaces/held");
    // All values are valid here, so the error can only come from the write: a non-empty directory
    // occupies the file's path.
    Request("REQ-UNWRITABLE", "10.1.2.3");
    ASSERT_TRUE(driver_.RunUntil([&] { return driver_.Replies().size() == 3; }));
    const Json::Value& reply = driver_.Replies().back();
    EXPECT_TRUE(testing::ReplyFailed(reply)) << reply;
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-UNWRITABLE");
    // Gives outstanding work the chance to run, so that a late reboot or publication would show in
    // the checks below.
    driver_.Settle();
    EXPECT_EQ(SensorAddress(), before);
    // Three error replies went out, yet not even "reply" is noted: they did not pass through the
    // result visitor handled in the fixture.
    EXPECT_TRUE(device_.Steps().empty());
    EXPECT_TRUE(peers_.Published().empty());
}

class ModifyNetWorkAddressWithAssistsTest : public ModifyNetWorkAddressControlTest {
protected:
    // Two names make the base set up the master role and the assist side of the modules.
    ModifyNetWorkAddressWithAssistsTest() : ModifyNetWorkAddressControlTest({"ASSIST-1", "ASSIST-2"}) {}
};

TEST_F(ModifyNetWorkAddressWithAssistsTest, TheAssistSensorsRebootBeforeTheReply) {
    peers_.Script("ASSIST-2", testing::PeerBehaviour::Late);
    Request("REQ-2", "10.1.2.3");
    // From here ASSIST-2 holds its answer back, so the desktop must not have a reply yet.
    ASSERT_TRUE(driver_.RunUntil([&] { return peers_.HasLate(); }));
    driver_.Settle();
    EXPECT_TRUE(driver_.Replies().empty());
    // One message serves both assist sensors.
    ASSERT_EQ(peers_.Published().size(), 1u);
    EXPECT_EQ(peers_.Published()[0]["guid"].asString(), "CF59481C-CC9B-4799-B36C-31C27346CF1E");
    // The request to the peers runs under an id of its own, not under the desktop's.
    EXPECT_NE(peers_.Published()[0]["run_time_guid"].asString(), "REQ-2");
    // The held answer was the last one missing; its delivery lets the sequence go on to the reply
    // and the reboot.
    driver_.Deliver(peers_.ReleaseLate());
    ASSERT_TRUE(driver_.RunUntil([&] { return Rebooted(); }));
    ASSERT_EQ(driver_.Replies().size(), 1u);
    EXPECT_FALSE(testing::ReplyFailed(driver_.Replies()[0])) << driver_.Replies()[0];
    EXPECT_EQ(device_.Steps(),
              (std::vector<std::string>{"wait 2000", "reply", "wait 4000", "sync", "reboot"}));
}

// The assist sensors restart once told: a silent one gives an error reply,
// and this sensor restarts into the address already written.
TEST_F(ModifyNetWorkAddressWithAssistsTest, ASilentAssistEndsInAnErrorAndTheRebootIntoTheNewAddress) {
    peers_.Script("ASSIST-1", testing::PeerBehaviour::Silent);
    Request("REQ-3", "10.1.2.3");
    // The request has to be out before the clock expires, as otherwise there would be no wait to
    // time out.
    ASSERT_TRUE(driver_.RunUntil([&] { return !peers_.Published().empty(); }));
    driver_.Settle();
    driver_.Deliver(clock_.Expire());
    ASSERT_TRUE(driver_.RunUntil([&] { return Rebooted(); }));
    ASSERT_EQ(driver_.Replies().size(), 1u);
    EXPECT_TRUE(testing::ReplyFailed(driver_.Replies()[0]));
    // The error reply does not come from the result visitor, so "reply" is absent while both
    // waits, sync and reboot still take place.
    EXPECT_EQ(device_.Steps(), (std::vector<std::string>{"wait 2000", "wait 4000", "sync", "reboot"}));
}

}  // namespace
}  // namespace Quorvane::route
