#include "accelerator/service/DeviceIdentityInfoModel.h"

#include <gtest/gtest.h>

#include <string>

namespace Accelerator {
namespace {

const std::string kAnnouncement = R"({"HostName":"acc-a","AcceleratorSoftVersion":"1.2.0",
  "SystemVersion":"10.0.19045","Kernel":"10.0","Architecture":"x86_64",
  "InterfaceGroup":[{"InterfaceName":"eth0","IP":"192.168.1.10"},{"InterfaceName":"eth1","IP":"10.0.0.5"}]})";

TEST(DeviceIdentityInfoModelTest, ReadsEveryMemberInAnnouncementOrder) {
    DeviceIdentityInfoModel model;
    ASSERT_TRUE(model.Json2Model(kAnnouncement));
    EXPECT_EQ(model.host_name, "acc-a");
    EXPECT_EQ(model.accelerator_soft_version, "1.2.0");
    EXPECT_EQ(model.system_version, "10.0.19045");
    EXPECT_EQ(model.kernel, "10.0");
    EXPECT_EQ(model.architecture, "x86_64");
    ASSERT_EQ(model.interface_group.size(), 2u);
    EXPECT_EQ(model.interface_group[0].name, "eth0");
    EXPECT_EQ(model.interface_group[0].ip, "192.168.1.10");
    EXPECT_EQ(model.interface_group[1].name, "eth1");
    EXPECT_EQ(model.interface_group[1].ip, "10.0.0.5");
}

TEST(DeviceIdentityInfoModelTest, ReadingTwiceAppendsTheInterfacesAgain) {
    DeviceIdentityInfoModel model;
    ASSERT_TRUE(model.Json2Model(kAnnouncement));
    ASSERT_TRUE(model.Json2Model(kAnnouncement));
    EXPECT_EQ(model.interface_group.size(), 4u);
}

TEST(DeviceIdentityInfoModelTest, ARefusalPrintsTheMessageWithoutTheExceptionsName) {
    DeviceIdentityInfoModel model;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(model.Json2Model(R"({"AcceleratorSoftVersion":"1"})"));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("DeviceIdentityInfoModel::Json2Model ", 0), 0u) << printed;
    EXPECT_NE(printed.find("HostName"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Not found"), std::string::npos) << printed;
    EXPECT_NE(printed.back(), '\n') << "no line break";
}

struct AnnouncementCase {
    const char* name;
    std::string text;
    bool accepted;
    std::size_t interfaces;
};

class AnnouncementCases : public ::testing::TestWithParam<AnnouncementCase> {};

TEST_P(AnnouncementCases, AcceptsOrRefuses) {
    DeviceIdentityInfoModel model;
    EXPECT_EQ(model.Json2Model(GetParam().text), GetParam().accepted);
    EXPECT_EQ(model.interface_group.size(), GetParam().interfaces);
}

const std::string kHead =
    R"("AcceleratorSoftVersion":"1","SystemVersion":"s","Kernel":"k","Architecture":"a")";

INSTANTIATE_TEST_SUITE_P(
    Announcements, AnnouncementCases,
    ::testing::Values(
        AnnouncementCase{"EmptyInterfaceGroup", R"({"HostName":"h",)" + kHead + R"(,"InterfaceGroup":[]})",
                         true, 0},
        AnnouncementCase{"NumberHostNameAsText", R"({"HostName":7,)" + kHead + R"(,"InterfaceGroup":[]})",
                         true, 0},
        AnnouncementCase{"NoHostName", "{" + kHead + R"(,"InterfaceGroup":[]})", false, 0},
        AnnouncementCase{"NullHostName", R"({"HostName":null,)" + kHead + R"(,"InterfaceGroup":[]})", false,
                         0},
        AnnouncementCase{"ObjectHostName", R"({"HostName":{},)" + kHead + R"(,"InterfaceGroup":[]})", false,
                         0},
        AnnouncementCase{"GroupNotArray", R"({"HostName":"h",)" + kHead + R"(,"InterfaceGroup":{}})", false,
                         0},
        AnnouncementCase{"ElementNotObject", R"({"HostName":"h",)" + kHead + R"(,"InterfaceGroup":[1]})",
                         false, 0},
        AnnouncementCase{"SecondElementLacksIp",
                         R"({"HostName":"h",)" + kHead +
                             R"(,"InterfaceGroup":[{"InterfaceName":"a","IP":"1"},{"InterfaceName":"b"}]})",
                         false, 1},
        AnnouncementCase{"RootArray", "[1,2]", false, 0}, AnnouncementCase{"NotJson", "hello", false, 0},
        AnnouncementCase{"Empty", "", false, 0},
        AnnouncementCase{"DeepNesting", std::string(5000, '[') + std::string(5000, ']'), false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Accelerator
