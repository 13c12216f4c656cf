// Reboots go through the device platform's hook and report failure; a remote
// reboot never lets the link's exception out.

#include "Quorvane/command/SystemLayoutCmds.h"
#include "common/runtime/DevicePlatform.h"
#include "common/testing/LogLineCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Quorvane;
using namespace Quorvane::command;

class RebootThroughPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DevicePlatform::SetSystemCommandHandler([this](const std::string& command, const std::string&) {
            commands_.push_back(command);
            return status_;
        });
    }
    void TearDown() override {
        platform::DevicePlatform::ResetSystemCommandHandler();
        RemoteSysCmd::SetPeerCall(nullptr);
    }

    std::vector<std::string> commands_;
    int status_ = 0;
};

TEST_F(RebootThroughPlatform, LocalRebootRunsTheHookAndReportsItsFailure) {
    SysCmdUtility local(false);
    EXPECT_TRUE(local.Reboot());
    status_ = 1;
    EXPECT_FALSE(local.Reboot()) << "a failed reboot is reported, not swallowed";
    EXPECT_EQ(commands_, (std::vector<std::string>{"reboot", "reboot"}));
}

TEST_F(RebootThroughPlatform, RemoteRebootLogsTheLinkFailureAndReturns) {
    EXPECT_THROW(SysCmdUtility(true), std::logic_error) << "no link to the sensor head";
    std::vector<std::string> called;
    RemoteSysCmd::SetPeerCall([&called](const std::string& procedure, std::chrono::milliseconds timeout) {
        called.push_back(procedure);
        EXPECT_EQ(timeout, std::chrono::milliseconds(5000));
        throw std::out_of_range("timeout or deferred");
    });
    Quorvane::testing::SpdlogCapture log;
    SysCmdUtility remote(true);
    EXPECT_FALSE(remote.Reboot());
    EXPECT_EQ(called, std::vector<std::string>{"Reboot"});
    EXPECT_NE(log.Text().find("timeout or deferred [Reboot]"), std::string::npos);
    EXPECT_TRUE(commands_.empty()) << "the accelerator itself is not rebooted";
}

}  // namespace
