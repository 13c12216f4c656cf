/*
 * Sends desktop requests for the Ethernet and the serial ASCII output through a control driver and
 * checks which visitors run, in which order, and what state the reply reports. The fixture
 * registers one handler for each visitor class; the ASCII handlers keep a copy of what they
 * receive and store its settings without opening a port. Each test sets the start state directly
 * on the shared protocol objects, sends one request per driver, runs it to its reply and only then
 * compares. The protocols belong to the rig, so changes made by one table case are still there in
 * the next.
 */
#include "Quorvane/route/sdk/EthernetAsciiControl.h"

#include "CommonLib/protocol/DisableAllOutputProtocolControlVisitor.h"
#include "CommonLib/protocol/EthernetAsciiControlVisitor.h"
#include "CommonLib/protocol/EthernetAsciiProtocol.h"
#include "CommonLib/protocol/ModbusControlVisitor.h"
#include "CommonLib/protocol/ModbusProtocol.h"
#include "CommonLib/protocol/ProfinetControlVisitor.h"
#include "CommonLib/protocol/SerialPortAsciiControlVisitor.h"
#include "CommonLib/protocol/SerialPortAsciiProtocol.h"
#include "Quorvane/camera/TrackStatisManager.h"
#include "Quorvane/route/sdk/AsciiControl.h"
#include "Quorvane/route/sdk/OutputControlTestSupport.h"
#include "common/utility/JsonText.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <typeinfo>

namespace Quorvane::route {
namespace {

// Requests are built with these ids, and the reply to an Ethernet request must carry the same one
// back.
constexpr const char* kEthernetAsciiCmdGuid = "4E5CA6EA-0592-481C-8B74-B2CBED96BC9C";
constexpr const char* kSerialAsciiCmdGuid = "21E553B5-4A50-4170-8092-A195E9A43D79";

// The ASCII outputs' visitors as the core module runs them, except that an
// output switched on opens no socket or serial line here: its settings are
// stored and the visitor reports as the real one does.
template <class Visitor, class Protocol>
void RunAsciiVisitor(Visitor& visitor, outpro::EProtocolType type, outpro::EThernetSubType subType,
                     std::vector<std::shared_ptr<Visitor>>& seen) {
    // The copy is taken before anything is applied, so a test sees the values as they arrived,
    // even after the driver has finished with the visitor.
    seen.push_back(std::make_shared<Visitor>(visitor));
    // Switching off needs no port, so the visitor's own code runs here. Only the switching-on path
    // is replaced below.
    if (!visitor.enable) {
        testing::WalkVisitor(visitor, EModuleTyp_Core);
        return;
    }
    // Protocol has to be the class registered under type and subType; for another class the cast
    // gives null.
    auto protocol =
        std::dynamic_pointer_cast<Protocol>(outpro::ProtocolManager::Instance().GetProtocol(type, subType));
    protocol->SetSettings(visitor.settings);
    protocol->protocol_enable = true;
    // The visitor's own two flags decide which event is reported, so the handler doesn't need to
    // know why the visitor was sent.
    ProtocolUtility::NotifyVisitorDone(visitor.notify_config_finished, visitor.notify_all_stopped);
}

class AsciiOutputControls : public ::testing::Test {
protected:
    // A driver that runs the visitors as the modules would.
    std::unique_ptr<testing::ControlDriver> Driver() {
        auto made = std::make_unique<testing::ControlDriver>(rig_.Hub(), rig_.Layout(), rig_.Peers());
        // A local alias for the new driver, not a member of the fixture, in spite of the trailing
        // underscore.
        testing::ControlDriver& driver_ = *made;
        driver_.Handle<DisableAllOutputProtocolControlVisitor>(
            [](DisableAllOutputProtocolControlVisitor& v) { testing::WalkVisitor(v, EModuleTyp_Core); });
        driver_.Handle<ModbusControlVisitor>(
            [](ModbusControlVisitor& v) { testing::WalkVisitor(v, EModuleTyp_Core); });
        // PROFINET is walked through the Logic module as well as Core; the other visitors here
        // need Core alone.
        driver_.Handle<ProfinetControlVisitor>(
            [](ProfinetControlVisitor& v) { testing::WalkVisitor(v, EModuleTyp_Core | EModuleTyp_Logic); });
        // The lambda holds this and appends to ethernet_, so a driver must not outlive the
        // fixture. The tests keep theirs in a local variable.
        driver_.Handle<EthernetAsciiControlVisitor>([this](EthernetAsciiControlVisitor& v) {
            RunAsciiVisitor<EthernetAsciiControlVisitor, outpro::EthernetAsciiProtocol>(
                v, outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetAscii, ethernet_);
        });
        driver_.Handle<SerialPortAsciiControlVisitor>([this](SerialPortAsciiControlVisitor& v) {
            RunAsciiVisitor<SerialPortAsciiControlVisitor, outpro::SerialPortAsciiProtocol>(
                v, outpro::EProtocolType_SerialPort, outpro::EThernetSubType_SerialPortAscii, serial_);
        });
        driver_.Handle<SendEAsciiControlResultToFrontend>(
            [](SendEAsciiControlResultToFrontend& v) { testing::WalkVisitor(v, EModuleTyp_Core); });
        driver_.Handle<SendAsciiControlResultToFrontend>(
            [](SendAsciiControlResultToFrontend& v) { testing::WalkVisitor(v, EModuleTyp_Core); });
        return made;
    }

    // A complete Ethernet ASCII request as JSON text, in which only enable varies. The first test
    // expects these values back from the visitor, so the two have to be changed together.
    static std::string EthernetRequest(bool enable) {
        Json::Value request =
            testing::DesktopRequest(kEthernetAsciiCmdGuid, 44, "EthernetAsciiControlCmd", "REQ-E");
        request["enable"] = enable;
        request["operate"] = 1;
        request["format"] = 2;
        request["format_string"][0]["string"] = "";
        request["format_string"][1]["string"] = "";
        // The entry at index 2 is the one read back later with format_strings.at(2).
        request["format_string"][2]["string"] = "%value[5]";
        request["delimiter_string"] = ";";
        request["termination_string"] = "%n";
        request["invalid_value_string"] = "NONE";
        request["control_port"] = 2345;
        // One id and flag pair: id 5 with true must arrive as the send_list {{5, true}}.
        request["param_enable_send"][0]["id"] = 5;
        request["param_enable_send"][0]["enable_send"] = true;
        return utility::JsonToStdString(request);
    }
    // Carries just the switch and the rate, since the tests look at the order of the visitors for
    // serial requests and not at their settings.
    static std::string SerialRequest(bool enable) {
        Json::Value request =
            testing::DesktopRequest(kSerialAsciiCmdGuid, 43, "SerialPortAsciiControlCmd", "REQ-S");
        request["enable"] = enable;
        request["rate"] = 9600;
        return utility::JsonToStdString(request);
    }
    // Looks the protocol up in the rig, in the Ethernet family unless told otherwise. The object
    // is the one the handlers change, so a pointer fetched before a request shows the state after
    // it.
    template <class T>
    std::shared_ptr<T> Protocol(outpro::EThernetSubType subType,
                                outpro::EProtocolType type = outpro::EProtocolType_Ethernet) const {
        return rig_.Protocol<T>(type, subType);
    }
    // The visitors walked, by class, in order.
    static std::vector<std::string> Walked(const testing::ControlDriver& driver) {
        std::vector<std::string> names;
        for (const std::string& name : driver.Walk()) {
            // Names from typeid differ between compilers, so they are compared with those of the
            // known classes and turned into fixed words. Classes missing from this list are
            // dropped, among them the reply visitors and ProfinetControlVisitor. A stopped
            // PROFINET output therefore has to be checked through its protocol_enable.
            for (const auto* type :
                 {&typeid(DisableAllOutputProtocolControlVisitor), &typeid(ModbusControlVisitor),
                  &typeid(EthernetAsciiControlVisitor), &typeid(SerialPortAsciiControlVisitor)}) {
                if (name == type->name()) {
                    names.push_back(type == &typeid(DisableAllOutputProtocolControlVisitor) ? "DisableAll"
                                    : type == &typeid(ModbusControlVisitor)                 ? "Modbus"
                                    : type == &typeid(EthernetAsciiControlVisitor)          ? "EthernetAscii"
                                                                                            : "SerialAscii");
                }
            }
        }
        return names;
    }
    // Runs the driver up to its reply and returns the last one. It uses EXPECT because ASSERT
    // can't be used in a function that returns a value; with no reply it returns a null JSON value
    // instead of calling back() on an empty list.
    static Json::Value Reply(testing::ControlDriver& driver) {
        EXPECT_TRUE(driver.RunUntilReplied());
        const Json::Value reply = driver.Replies().empty() ? Json::Value() : driver.Replies().back();
        EXPECT_FALSE(testing::ReplyFailed(reply)) << reply;
        return reply;
    }

    testing::OutputControlRig rig_;
    // Visitors in order of arrival, added to by the handlers and not cleared between the cases of
    // a table.
    std::vector<std::shared_ptr<EthernetAsciiControlVisitor>> ethernet_;
    std::vector<std::shared_ptr<SerialPortAsciiControlVisitor>> serial_;
};

TEST_F(AsciiOutputControls, SwitchingEthernetAsciiOnStopsModbusFirst) {
    auto modbus = Protocol<outpro::ModbusProtocol>(outpro::EThernetSubType_Modbus);
    // Modbus gets a port and a byte order before the request, so that the checks can tell a plain
    // stop from a reset of its settings.
    modbus->protocol_enable = true;
    modbus->server_port = 15000;
    modbus->little_endian = true;
    Protocol<outpro::IProtocol>(outpro::EThernetSubType_Profinet)->protocol_enable = true;
    // A start value other than zero, so that reading 0 afterwards proves the switch cleared the
    // counter.
    TrackStatisManager::Instance().ethernet_protocol_output_result_input_queue = 9;
    auto driver = Driver();
    driver->Request(EthernetRequest(true));
    const Json::Value reply = Reply(*driver);
    EXPECT_EQ(Walked(*driver), (std::vector<std::string>{"DisableAll", "Modbus", "EthernetAscii"}));
    EXPECT_FALSE(modbus->protocol_enable);
    // Only the enable state changes.
    EXPECT_EQ(modbus->server_port, 15000u);
    EXPECT_TRUE(modbus->little_endian);
    EXPECT_FALSE(Protocol<outpro::IProtocol>(outpro::EThernetSubType_Profinet)->protocol_enable);
    EXPECT_EQ(TrackStatisManager::Instance().ethernet_protocol_output_result_input_queue.load(), 0u);
    // ASSERT, because back() below needs an element.
    ASSERT_EQ(ethernet_.size(), 1u) << "the output was configured more than once";
    const EthernetAsciiControlVisitor& applied = *ethernet_.back();
    EXPECT_TRUE(applied.enable);
    EXPECT_TRUE(applied.notify_config_finished);
    EXPECT_EQ(applied.control_port, 2345u);
    EXPECT_EQ(applied.settings.operate_or_rate, 1u);
    EXPECT_EQ(applied.settings.format, 2u);
    EXPECT_EQ(applied.settings.format_strings.at(2), "%value[5]");
    EXPECT_EQ(applied.settings.delimiter, ";");
    EXPECT_EQ(applied.settings.invalid_value_string, "NONE");
    EXPECT_EQ(applied.settings.send_list, (std::map<std::uint64_t, bool>{{5, true}}));
    // The reply is the whole protocol state of the job, read back.
    EXPECT_EQ(reply["run_time_guid"].asString(), "REQ-E");
    EXPECT_EQ(reply["guid"].asString(), kEthernetAsciiCmdGuid);
    Json::Value state;
    ASSERT_TRUE(utility::ParseJsonText(reply["protocol_serialize_string"].asString(), state));
    ASSERT_TRUE(state.isArray());
    // The count covers every family in the reply. Modbus and PROFINET both started on, so a total
    // of 1 means they are reported as off and a single output is left on.
    int enabled = 0;
    for (const Json::Value& family : state) {
        for (const Json::Value& entry : family["list"]) {
            enabled += entry["protocol"]["protocol_enable"].asBool() ? 1 : 0;
        }
    }
    EXPECT_EQ(enabled, 1);
}

// Switching on walks DisableAll and then the requested output, while switching off walks the
// requested output alone. Modbus has to keep its start value in all five cases, as it is on only
// for a request that switches off or one for the serial family.
TEST_F(AsciiOutputControls, OnlyTheRequestersFamilyIsStoppedAndOnlyWhenSomethingChanges) {
    struct Case {
        const char* what;
        bool ethernet_on;  // Ethernet ASCII already on
        bool modbus_on;
        bool serial_request;
        bool enable;
        std::vector<std::string> walked;
    };
    // In the second case the output is already on, yet EthernetAscii appears once: it takes the
    // new settings without being stopped first. In the fourth, DisableAll is walked but Modbus
    // stays on, because it belongs to the other family.
    const Case cases[] = {
        {"Ethernet ASCII on, nothing else runs", false, false, false, true, {"DisableAll", "EthernetAscii"}},
        {"new settings for an Ethernet ASCII output already on",
         true,
         false,
         false,
         true,
         {"DisableAll", "EthernetAscii"}},
        {"Ethernet ASCII off", true, true, false, false, {"EthernetAscii"}},
        {"serial on while Modbus runs", false, true, true, true, {"DisableAll", "SerialAscii"}},
        {"serial off", false, true, true, false, {"SerialAscii"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto modbus = Protocol<outpro::ModbusProtocol>(outpro::EThernetSubType_Modbus);
        // Modbus and Ethernet ASCII are set anew for each case, the serial output is not. The last
        // case therefore starts with the serial output that the case before it switched on.
        modbus->protocol_enable = c.modbus_on;
        Protocol<outpro::EthernetAsciiProtocol>(outpro::EThernetSubType_EthernetAscii)->protocol_enable =
            c.ethernet_on;
        // A new driver per case, so the walk and the replies hold nothing from the case before.
        auto driver = Driver();
        driver->Request(c.serial_request ? SerialRequest(c.enable) : EthernetRequest(c.enable));
        Reply(*driver);
        EXPECT_EQ(Walked(*driver), c.walked);
        EXPECT_EQ(modbus->protocol_enable, c.modbus_on) << "Modbus was touched";
    }
}

}  // namespace
}  // namespace Quorvane::route
