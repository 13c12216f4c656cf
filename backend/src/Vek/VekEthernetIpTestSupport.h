#pragma once

// The backend on the simulated head's plate scene with its EtherNet/IP
// output switched on in both jobs (least significant byte first).

#include "CommonLib/protocol/EthernetIpProtocol.h"
#include "CommonLib/protocol/ProtocolManager.h"
#include "Vek/ProtocolProjectTestSupport.h"
#include "common/testing/TestFolder.h"
#include "common/testing/VekTestProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quorvane::testing {

inline void WriteEthernetIpProject(const std::string& root) {
    WriteProtocolProject(root, [](outpro::ProtocolManager& protocols, bool) {
        auto eip = std::dynamic_pointer_cast<outpro::EthernetIpProtocol>(
            protocols.GetProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetIp));
        eip->protocol_enable = true;
        eip->enable = true;
        eip->byte_order = 0;
    });
}

class VekEthernetIpTest : public ::testing::Test {
protected:
    void SetUp() override { vek_ = StartOnPlate(root_, WriteEthernetIpProject); }
    std::string Log() { return ReadAll(root_ / "stdout.txt") + ReadAll(root_ / "data/logs/rotating.txt"); }

    TestFolder root_;
    std::unique_ptr<VekProcess> vek_;
};

}  // namespace Quorvane::testing
