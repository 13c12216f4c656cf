#pragma once

// Test support of the output-protocol models: the sensor's forms of
// ../contract, a new object of each kind by its pair, and a count of the
// hub's log lines.

#include "command/CommandTestSupport.h"
#include "common/utility/JsonText.h"
#include "model/outpro/AnalogProtocol.h"
#include "model/outpro/AsciiProtocol.h"
#include "model/outpro/DigitalProtocol.h"
#include "model/outpro/EthernetAsciiProtocol.h"
#include "model/outpro/EthernetIpProtocol.h"
#include "model/outpro/ModbusProtocol.h"
#include "model/outpro/ProfinetProtocol.h"
#include "model/outpro/ProtocolManager.h"
#include "shell/UISignalsAndSlots.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Quorvane::outpro::testing {

inline Json::Value ReadContract(const std::string& name) {
    std::ifstream file(std::string(QUORVANE_DESKTOP_MODEL_CONTRACT_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    Json::Value value;
    EXPECT_TRUE(utility::ParseJsonText(text.str(), value)) << name;
    return value;
}

// One entry of the contract's protocol list with its pair.
struct ContractEntry {
    std::uint8_t type;
    std::uint8_t sub_type;
    Json::Value protocol;
};

inline std::vector<ContractEntry> ContractProtocols() {
    std::vector<ContractEntry> entries;
    for (const Json::Value& element : ReadContract("protocol_list.json")) {
        for (const Json::Value& entry : element["list"]) {
            entries.push_back({static_cast<std::uint8_t>(element["protocol_type"].asUInt()),
                               static_cast<std::uint8_t>(entry["protocol_sub_type"].asUInt()),
                               entry["protocol"]});
        }
    }
    return entries;
}

// A new object of the kind under the pair, as the manager makes them.
inline std::shared_ptr<IProtocol> MakeProtocol(std::uint8_t type, std::uint8_t subType) {
    auto protocol = ProtocolManager::CreateProtocol(subType);
    EXPECT_TRUE(protocol && protocol->protocol_type == type) << int(type) << "/" << int(subType);
    return protocol;
}

inline Json::Value Written(const IProtocol& protocol) {
    Json::Value value(Json::objectValue);
    EXPECT_TRUE(protocol.ConvertToJsonValue(value));
    return value;
}

// The text of a value, for comparisons that ignore how a number was typed.
inline std::string Text(const Json::Value& value) {
    return utility::JsonToStdString(value);
}

// The contract's Modbus and first digital output, switched off so the
// sensor opens no server and drives no line.
inline Json::Value StoredEntry(std::uint8_t subType) {
    for (const auto& entry : ContractProtocols()) {
        if (entry.sub_type == subType) {
            Json::Value stored(Json::objectValue);
            stored["protocol_sub_type"] = subType;
            stored["protocol"] = entry.protocol;
            stored["protocol"]["protocol_enable"] = false;
            stored["protocol"]["enable"] = false;
            return stored;
        }
    }
    ADD_FAILURE() << "no contract entry " << int(subType);
    return Json::Value();
}

// The shipped project with a Modbus and a digital-output set for its job
// (the prepare step of a sensor run in a test folder).
inline void WriteProjectWithProtocols(const std::string& root) {
    const std::string path = root + "/Data/Vek/Project.json";
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    Json::Value project;
    ASSERT_TRUE(utility::ParseJsonText(text.str(), project)) << path;
    Json::Value set(Json::arrayValue);
    for (const auto& [type, subType] :
         {std::pair<int, std::uint8_t>{0, EThernetSubType_Modbus}, {2, EThernetSubType_Digital3}}) {
        Json::Value element(Json::objectValue);
        element["protocol_type"] = type;
        element["list"].append(StoredEntry(subType));
        set.append(element);
    }
    Json::Value stored(Json::objectValue);
    stored["run_time_guid"] = project["job"]["jobs"][0]["guid"];
    stored["protoclos"] = set;
    project["out_pro"] = Json::Value(Json::arrayValue);
    project["out_pro"].append(stored);
    std::ofstream(path) << utility::JsonToStdString(project);
}

// Starts the hub when it does not run and counts its log lines.
class HubLogScope {
public:
    HubLogScope() : started_(!ui::UISignalsAndSlots::IsStartedUp() || ui::UISignalsAndSlots::IsDestroyed()) {
        if (started_) {
            ui::UISignalsAndSlots::StartUp();
        }
        recorder_ = std::make_unique<Quorvane::testing::HubRecorder>();
    }
    ~HubLogScope() {
        recorder_.reset();
        if (started_) {
            ui::UISignalsAndSlots::ShutDown();
        }
    }
    HubLogScope(const HubLogScope&) = delete;
    HubLogScope& operator=(const HubLogScope&) = delete;

    std::size_t Lines() const { return recorder_->LogLines().size(); }
    std::string LastLine() const {
        const auto lines = recorder_->LogLines();
        return lines.empty() ? std::string() : lines.back().second.toStdString();
    }

private:
    bool started_;
    std::unique_ptr<Quorvane::testing::HubRecorder> recorder_;
};

}  // namespace Quorvane::outpro::testing
