#include "accelerator/logic/ABroadcastHandler.h"

#include "accelerator/logic/AcceleratorDiscovery.h"
#include "accelerator/testing/FakeAccSvc.h"

#include <Poco/AutoPtr.h>
#include <Poco/Net/DatagramSocket.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace Quorvane::ALogic {
namespace {

using Accelerator::testing::FakeAccSvc;
using std::chrono::milliseconds;

std::vector<std::string> HostNames(const std::vector<Accelerator::DeviceIdentityInfoModel>& models) {
    std::vector<std::string> names;
    for (const auto& model : models) {
        names.push_back(model.host_name);
    }
    return names;
}

// An announcement padded with blanks inside the object to exactly size bytes.
std::string AnnouncementOfSize(const std::string& host, std::size_t size) {
    std::string text = FakeAccSvc::Announcement(host, {{"eth0", "10.0.0.1"}});
    text.insert(1, size - text.size(), ' ');
    return text;
}

TEST(ABroadcastHandlerTest, OneEntryPerHostNameInByteOrder) {
    auto handler = Poco::makeAuto<ABroadcastHandler>(milliseconds(60000));
    const std::string first = FakeAccSvc::Announcement("acc-a", {{"eth0", "10.0.0.1"}});
    const std::string second = FakeAccSvc::Announcement("Acc-B", {{"eth0", "10.0.0.2"}});
    const std::string again = FakeAccSvc::Announcement("acc-a", {{"eth1", "10.0.1.1"}, {"eth2", "10.0.2.1"}});
    handler->ProcessAnnouncement(first.data(), first.size());
    handler->ProcessAnnouncement(second.data(), second.size());
    handler->ProcessAnnouncement(again.data(), again.size());
    const auto models = handler->ReadOut();
    EXPECT_EQ(HostNames(models), (std::vector<std::string>{"Acc-B", "acc-a"}));
    ASSERT_EQ(models.size(), 2u);
    ASSERT_EQ(models[1].interface_group.size(), 2u) << "the announcement processed last, whole";
    EXPECT_EQ(models[1].interface_group[0].ip, "10.0.1.1");
}

TEST(ABroadcastHandlerTest, UnreadableAnnouncementsLeaveTheListAsItWas) {
    auto handler = Poco::makeAuto<ABroadcastHandler>(milliseconds(60000));
    const std::string good = FakeAccSvc::Announcement("acc", {});
    handler->ProcessAnnouncement(good.data(), good.size());
    ::testing::internal::CaptureStdout();
    for (const std::string& bad :
         {std::string("not json"), std::string(R"({"AcceleratorSoftVersion":"1"})"), std::string()}) {
        handler->ProcessAnnouncement(bad.data(), bad.size());
    }
    ::testing::internal::GetCapturedStdout();
    const auto models = handler->ReadOut();
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].host_name, "acc");
}

TEST(ABroadcastHandlerTest, ANulEndsTheText) {
    auto handler = Poco::makeAuto<ABroadcastHandler>(milliseconds(60000));
    const std::string cut = FakeAccSvc::Announcement("cut", {}) + std::string("\0trailing garbage", 17);
    handler->ProcessAnnouncement(cut.data(), cut.size());
    ::testing::internal::CaptureStdout();
    const std::string broken =
        std::string("{\"HostName\0", 11) + FakeAccSvc::Announcement("x", {}).substr(11);
    handler->ProcessAnnouncement(broken.data(), broken.size());
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(HostNames(handler->ReadOut()), (std::vector<std::string>{"cut"}));
}

TEST(ABroadcastHandlerTest, AnnouncementsExpireAfterThePeriod) {
    auto lasting = Poco::makeAuto<ABroadcastHandler>(milliseconds(60000));
    auto brief = Poco::makeAuto<ABroadcastHandler>(milliseconds(300));
    const std::string text = FakeAccSvc::Announcement("acc", {});
    lasting->ProcessAnnouncement(text.data(), text.size());
    brief->ProcessAnnouncement(text.data(), text.size());
    EXPECT_EQ(lasting->ReadOut().size(), 1u);
    std::this_thread::sleep_for(milliseconds(400));
    EXPECT_TRUE(brief->ReadOut().empty()) << "gone at the first read-out after the period";
    EXPECT_EQ(lasting->ReadOut().size(), 1u);
}

// Real datagrams through the listener on its port.
class DiscoveryListenerTest : public ::testing::Test {
protected:
    static constexpr std::uint16_t kPort = 6007;

    // Sends, then a marker; once the marker is listed everything before it
    // has been processed.
    std::vector<std::string> ListAfter(AcceleratorDiscovery& discovery,
                                       const std::vector<std::string>& payloads) {
        for (const std::string& payload : payloads) {
            FakeAccSvc::SendAnnouncement(payload, kPort);
        }
        const std::string marker = FakeAccSvc::Announcement("~marker" + std::to_string(++markers_), {});
        for (int attempt = 0; attempt < 400; ++attempt) {
            if (attempt % 20 == 0) {
                FakeAccSvc::SendAnnouncement(marker, kPort);
            }
            auto names = HostNames(discovery.ReadOut());
            for (const std::string& name : names) {
                if (name == "~marker" + std::to_string(markers_)) {
                    names.erase(
                        std::remove_if(names.begin(), names.end(),
                                       [](const std::string& n) { return n.rfind("~marker", 0) == 0; }),
                        names.end());
                    return names;
                }
            }
            std::this_thread::sleep_for(milliseconds(25));
        }
        ADD_FAILURE() << "the marker never arrived";
        return {};
    }

    int markers_ = 0;
};

TEST_F(DiscoveryListenerTest, DatagramsUpToTheLongestAnnouncementAreRead) {
    AcceleratorDiscovery discovery(kPort, milliseconds(60000));
    EXPECT_TRUE(discovery.ReadOut().empty()) << "before a start";
    discovery.Start();
    EXPECT_TRUE(discovery.ReadOut().empty());
    ::testing::internal::CaptureStdout();
    const auto names =
        ListAfter(discovery, {AnnouncementOfSize("fits", 1467), AnnouncementOfSize("over", 1468),
                              AnnouncementOfSize("far-over", 4000), std::string(),
                              FakeAccSvc::Announcement("with-nul", {}) + std::string("\0x", 2)});
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(names, (std::vector<std::string>{"fits", "with-nul"}));
}

TEST_F(DiscoveryListenerTest, AStartOnAHeldPortRaisesAndASecondStartBeginsEmpty) {
    {
        Poco::Net::DatagramSocket holder(Poco::Net::SocketAddress("0.0.0.0", kPort), false, false);
        AcceleratorDiscovery discovery(kPort, milliseconds(60000));
        EXPECT_THROW(discovery.Start(), Poco::Exception);
        EXPECT_TRUE(discovery.ReadOut().empty());
    }
    AcceleratorDiscovery discovery(kPort, milliseconds(60000));
    discovery.Start();
    EXPECT_EQ(ListAfter(discovery, {FakeAccSvc::Announcement("first", {})}),
              std::vector<std::string>{"first"});
    discovery.Start();
    EXPECT_TRUE(ListAfter(discovery, {}).empty()) << "a restart forgets the cache";
}

}  // namespace
}  // namespace Quorvane::ALogic
