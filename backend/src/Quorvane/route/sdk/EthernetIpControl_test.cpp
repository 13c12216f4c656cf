/*
 * Checks how the Modbus, PROFINET and EtherNet/IP outputs displace one another when a desktop
 * request switches one of them, and that the reply shows the state actually reached. Modbus and
 * EtherNet/IP handlers write the visitor's settings straight into the protocol objects, while
 * PROFINET runs its own visitor code over a replaced link. Two flags of the fixture simulate a
 * start that fails. Protocols and the PROFINET worker outlive a single request, so the table test
 * resets them before each case.
 */
#include "Quorvane/route/sdk/EthernetIpControl.h"

#include "CommonLib/protocol/DisableAllOutputProtocolControlVisitor.h"
#include "CommonLib/protocol/EthernetIpControlVisitor.h"
#include "CommonLib/protocol/EthernetIpProtocol.h"
#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ModbusProtocol.h"
#include "CommonLib/protocol/PnetTestController.h"
#include "CommonLib/protocol/ProfinetBufferMapImp.h"
#include "CommonLib/protocol/ProfinetControlVisitor.h"
#include "CommonLib/protocol/ProtocolUtility.h"
#include "Quorvane/route/sdk/ModbusControl.h"
#include "Quorvane/route/sdk/OutputControlTestSupport.h"
#include "Quorvane/route/sdk/ProfinetControl.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <typeinfo>

namespace Quorvane::route {
namespace {

// Each id selects the control under test and is expected back as the reply's guid.
constexpr const char* kModbusCmdGuid = "7AF991F9-B004-4104-AA5A-5130E3E431ED";
constexpr const char* kProfinetCmdGuid = "3EB21C58-18BD-471C-861E-334B08286850";
constexpr const char* kEthernetIpCmdGuid = "FFBFBF12-E5A8-4224-B9C6-61339B73BF7C";

class NetworkOutputControls : public ::testing::Test {
protected:
    // PROFINET runs on an in-memory link here, or on none ("no link").
    void SetUp() override {
        // The factory is a static member shared by the whole process, so the previous one is kept
        // and put back in TearDown.
        saved_factory_ = ProfinetBufferMapImp::link_factory_;
        ProfinetBufferMapImp::link_factory_ = [this]() -> std::shared_ptr<outpro::PnetFrameLink> {
            // Read when a link is asked for, not when the factory is installed, so a test can
            // change the flag after SetUp.
            if (pnet_without_link_) {
                return nullptr;
            }
            return std::make_shared<testing::PnetTestController>();
        };
    }
    void TearDown() override {
        // The worker is stopped before the factory is put back, so it is no longer running on a
        // link made here when the fixture goes away. The replaced factory holds this and must not
        // stay installed either.
        StopProfinetWorker();
        ProfinetBufferMapImp::link_factory_ = saved_factory_;
    }

    // The visitors as the modules run them; the EtherNet/IP one opens no
    // socket here: it applies its settings and starts unless the port is
    // taken.
    std::unique_ptr<testing::ControlDriver> Driver() {
        auto made = std::make_unique<testing::ControlDriver>(rig_.Hub(), rig_.Layout(), rig_.Peers());
        made->Handle<DisableAllOutputProtocolControlVisitor>(
            [](DisableAllOutputProtocolControlVisitor& v) { testing::WalkVisitor(v, EModuleTyp_Core); });
        made->Handle<ModbusControlVisitor>([this](ModbusControlVisitor& v) {
            // The server is not started here: the settings go in and the
            // output counts as on.
            auto modbus = Eip<outpro::ModbusProtocol>(outpro::EThernetSubType_Modbus);
            modbus->server_port = static_cast<std::uint32_t>(v.server_port);
            modbus->little_endian = v.little_endian;
            modbus->enable_cache = v.enable_cache;
            modbus->protocol_enable = v.enable;
            // This handler serves Modbus both as the requested output and as one being stopped for
            // another. The flags in the visitor tell the two apart.
            ProtocolUtility::NotifyVisitorDone(v.notify_config_finished, v.notify_all_stopped);
        });
        made->Handle<ProfinetControlVisitor>(
            [](ProfinetControlVisitor& v) { testing::WalkVisitor(v, EModuleTyp_Core | EModuleTyp_Logic); });
        made->Handle<EthernetIpControlVisitor>([this](EthernetIpControlVisitor& v) {
            // Kept by value before the settings are applied, so a test can inspect the visitor
            // after the run.
            eip_seen_.push_back(v);
            auto eip = Eip<outpro::EthernetIpProtocol>(outpro::EThernetSubType_EthernetIp);
            eip->byte_order = static_cast<std::uint32_t>(v.byte_order);
            eip->enable = v.protocol_enable_copy;
            // With the port taken, enable true gives true && !true, so the output stays off. The
            // settings are stored and completion is reported all the same, which is why such a
            // request is answered without an error.
            eip->protocol_enable = v.enable && !port_taken_;
            ProtocolUtility::NotifyVisitorDone(v.notify_config_finished, v.notify_all_stopped);
        });
        made->Handle<SendModbusControlResultToFrontend>(
            [](SendModbusControlResultToFrontend& v) { testing::WalkVisitor(v, EModuleTyp_Core); });
        made->Handle<SendProfinetControlResultToFrontend>(
            [](SendProfinetControlResultToFrontend& v) { testing::WalkVisitor(v, EModuleTyp_Core); });
        made->Handle<SendEthernetIpControlResultToFrontend>(
            [](SendEthernetIpControlResultToFrontend& v) { testing::WalkVisitor(v, EModuleTyp_Core); });
        return made;
    }
    // Returns any protocol of the Ethernet family, not just EtherNet/IP; the tests use it for
    // Modbus and PROFINET too.
    template <class T>
    std::shared_ptr<T> Eip(outpro::EThernetSubType subType) const {
        return rig_.Protocol<T>(outpro::EProtocolType_Ethernet, subType);
    }
    static std::vector<std::string> Walked(const testing::ControlDriver& driver) {
        // Pairs each class with the word used in the expected lists. A visitor of another class,
        // such as a reply, is left out of the result.
        const std::pair<const std::type_info*, const char*> known[] = {
            {&typeid(DisableAllOutputProtocolControlVisitor), "DisableAll"},
            {&typeid(ModbusControlVisitor), "Modbus"},
            {&typeid(ProfinetControlVisitor), "Profinet"},
            {&typeid(EthernetIpControlVisitor), "EthernetIp"},
        };
        std::vector<std::string> names;
        for (const std::string& name : driver.Walk()) {
            for (const auto& [type, shown] : known) {
                if (name == type->name()) {
                    names.push_back(shown);
                }
            }
        }
        return names;
    }

    testing::OutputControlRig rig_;
    std::vector<EthernetIpControlVisitor> eip_seen_;
    // Both flags are read while a request runs, so they have to be set before the driver is
    // started.
    bool port_taken_ = false;
    bool pnet_without_link_ = false;
    ProfinetBufferMapImp::LinkFactory saved_factory_;
};

// One row of the table: the request to send, the state before it, and the expected walk, error
// record and reported state.
struct RequestCase {
    const char* what;
    const char* guid;
    int group;
    const char* name;
    Json::Value keys;
    bool modbus_on;  // before the request
    bool eip_on;
    // Makes the start fail for either kind of output: the loop copies it to port_taken_ and to
    // pnet_without_link_.
    bool port_taken;
    std::vector<std::string> walked;
    bool error;  // the error record set: an output that did not start shows in the state alone
    // (sub-type, protocol_enable) read back from the reply's state.
    std::vector<std::pair<int, bool>> state;
};

// Parses the keys that a case adds to the common request fields.
Json::Value Keys(const char* text) {
    Json::Value value;
    utility::ParseJsonText(text, value);
    return value;
}

TEST_F(NetworkOutputControls, RequestsAreAnsweredWithTheStateReadBack) {
    // In the expected states, sub-type 0 is Modbus, 6 is PROFINET and 7 is EtherNet/IP. The
    // EtherNet/IP rows send the name ProfinetControlCmd with their own guid and group and still
    // reach the EthernetIp visitor, so the name is not what selects the control. An output that is
    // on shows up between DisableAll and the requested one, and a request to switch off leaves the
    // others alone.
    const RequestCase cases[] = {
        {"Modbus on while EtherNet/IP runs",
         kModbusCmdGuid,
         34,
         "ModbusControlCmd",
         Keys(R"({"enable":true,"little_endian":true,"enable_cache":false,"server_port":1502})"),
         false,
         true,
         false,
         {"DisableAll", "EthernetIp", "Modbus"},
         false,
         {{0, true}, {7, false}}},
        {"Modbus off never stops another output",
         kModbusCmdGuid,
         34,
         "ModbusControlCmd",
         Keys(R"({"enable":false,"little_endian":true,"enable_cache":false,"server_port":1502})"),
         true,
         true,
         false,
         {"Modbus"},
         false,
         {{0, false}, {7, true}}},
        {"EtherNet/IP on while Modbus runs",
         kEthernetIpCmdGuid,
         36,
         "ProfinetControlCmd",
         Keys(R"({"enable":true,"byte_order":1})"),
         true,
         false,
         false,
         {"DisableAll", "Modbus", "EthernetIp"},
         false,
         {{0, false}, {7, true}}},
        {"EtherNet/IP on with its port taken",
         kEthernetIpCmdGuid,
         36,
         "ProfinetControlCmd",
         Keys(R"({"enable":true,"byte_order":0})"),
         false,
         false,
         true,
         {"DisableAll", "EthernetIp"},
         false,
         {{7, false}}},
        {"EtherNet/IP off",
         kEthernetIpCmdGuid,
         36,
         "ProfinetControlCmd",
         Keys(R"({"enable":false,"byte_order":1})"),
         false,
         true,
         false,
         {"EthernetIp"},
         false,
         {{7, false}}},
        {"PROFINET on while EtherNet/IP runs",
         kProfinetCmdGuid,
         35,
         "ProfinetControlCmd",
         Keys(R"({"enable":true})"),
         false,
         true,
         false,
         {"DisableAll", "EthernetIp", "Profinet"},
         false,
         {{6, true}, {7, false}}},
        {"PROFINET on without a link: the stack does not start",
         kProfinetCmdGuid,
         35,
         "ProfinetControlCmd",
         Keys(R"({"enable":true})"),
         false,
         false,
         true,
         {"DisableAll", "Profinet"},
         false,
         {{6, false}}},
        {"PROFINET off",
         kProfinetCmdGuid,
         35,
         "ProfinetControlCmd",
         Keys(R"({"enable":false})"),
         false,
         false,
         false,
         {"Profinet"},
         false,
         {{6, false}}},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto modbus = Eip<outpro::ModbusProtocol>(outpro::EThernetSubType_Modbus);
        // The rig is shared by all cases, so the start state is written in full each time.
        modbus->protocol_enable = c.modbus_on;
        modbus->server_port = 10051;
        auto eip = Eip<outpro::EthernetIpProtocol>(outpro::EThernetSubType_EthernetIp);
        eip->protocol_enable = c.eip_on;
        eip->byte_order = 1;
        port_taken_ = c.port_taken;
        // One column drives both failures; an EtherNet/IP case is affected by the first flag and a
        // PROFINET case by the second.
        pnet_without_link_ = c.port_taken;
        // An earlier case may have left PROFINET running, as the one that switches it on does. The
        // worker is stopped before its flag is cleared, so that the flag and the worker agree when
        // the case begins.
        StopProfinetWorker();
        Eip<outpro::IProtocol>(outpro::EThernetSubType_Profinet)->protocol_enable = false;
        eip_seen_.clear();
        Json::Value request = testing::DesktopRequest(c.guid, c.group, c.name, "REQ-N");
        // The case's keys are laid over the common fields and would replace one of the same name.
        for (const auto& key : c.keys.getMemberNames()) {
            request[key] = c.keys[key];
        }
        auto driver = Driver();
        driver->Request(utility::JsonToStdString(request));
        // ASSERT, because the next line takes the last reply.
        ASSERT_TRUE(driver->RunUntilReplied());
        const Json::Value reply = driver->Replies().back();
        EXPECT_EQ(Walked(*driver), c.walked);
        // An output that failed to start is no error here. With the port taken, the reply succeeds
        // and lists sub-type 7 as off.
        EXPECT_EQ(testing::ReplyFailed(reply), c.error) << reply;
        EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-N");
        EXPECT_EQ(reply["guid"].asString(), c.guid);
        Json::Value state;
        ASSERT_TRUE(utility::ParseJsonText(reply["protocol_serialize_string"].asString(), state)) << reply;
        for (const auto& [subType, enabled] : c.state) {
            // Without this flag, a sub-type absent from the reply would pass unnoticed, since the
            // comparison inside the loop would not run.
            bool found = false;
            // The Ethernet outputs are looked up in the first family of the reply.
            for (const Json::Value& entry : state[0]["list"]) {
                if (entry["protocol_sub_type"].asInt() == subType) {
                    found = true;
                    EXPECT_EQ(entry["protocol"]["protocol_enable"].asBool(), enabled) << subType;
                }
            }
            EXPECT_TRUE(found) << subType;
        }
    }
}

// The byte order reaches the visitor alike whether the output is switched
// on (after the others stopped) or off; a switched-off EtherNet/IP output
// keeps it.
TEST_F(NetworkOutputControls, TheByteOrderIsTheSameOnEveryPath) {
    // The first pass switches the output on, and the second switches off what the first left on.
    for (const bool enable : {true, false}) {
        SCOPED_TRACE(enable);
        eip_seen_.clear();
        Json::Value request = testing::DesktopRequest(kEthernetIpCmdGuid, 36, "ProfinetControlCmd", "REQ-B");
        request["enable"] = enable;
        request["byte_order"] = 1;
        auto driver = Driver();
        driver->Request(utility::JsonToStdString(request));
        ASSERT_TRUE(driver->RunUntilReplied());
        // Exactly one visitor per request, so the output is not stopped before it is configured.
        // ASSERT also guards the index below.
        ASSERT_EQ(eip_seen_.size(), 1U);
        EXPECT_EQ(eip_seen_[0].byte_order, 1);
        EXPECT_EQ(eip_seen_[0].enable, enable);
        // The visitor of the requested output reports a finished configuration, whether it
        // switches on or off.
        EXPECT_TRUE(eip_seen_[0].notify_config_finished);
    }
    // Modbus switched on stops EtherNet/IP and leaves its byte order.
    auto eip = Eip<outpro::EthernetIpProtocol>(outpro::EThernetSubType_EthernetIp);
    // The loop left the output off, so it is switched on here to give the Modbus request something
    // to stop.
    eip->protocol_enable = true;
    eip->byte_order = 1;
    eip_seen_.clear();
    Json::Value request = testing::DesktopRequest(kModbusCmdGuid, 34, "ModbusControlCmd", "REQ-M");
    request["enable"] = true;
    request["little_endian"] = false;
    request["enable_cache"] = false;
    request["server_port"] = 1502;
    auto driver = Driver();
    driver->Request(utility::JsonToStdString(request));
    ASSERT_TRUE(driver->RunUntilReplied());
    ASSERT_EQ(eip_seen_.size(), 1U);
    EXPECT_FALSE(eip_seen_[0].enable);
    // Stopped on behalf of Modbus, the visitor reports to the stopping step and not as a finished
    // configuration, the reverse of the requested output.
    EXPECT_TRUE(eip_seen_[0].notify_all_stopped);
    EXPECT_FALSE(eip_seen_[0].notify_config_finished);
    // The handler overwrites the stored byte order with the visitor's, so finding 1 here shows
    // that the stopping visitor carried the value set above.
    EXPECT_EQ(eip->byte_order, 1U);
    EXPECT_FALSE(eip->protocol_enable);
}

}  // namespace
}  // namespace Quorvane::route
