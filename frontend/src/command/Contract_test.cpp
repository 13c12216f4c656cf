// The files of command/contract/: each is well-formed, its request carries the
// envelope of its GUID, and its reply completes a request command.

#include "command/CommandTestSupport.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <QDir>
#include <QFile>

namespace Quorvane::command {
namespace {

using namespace CommandObjectType;

// Pairs each contract's file name, without ".json", with its parsed content; the name serves as
// the expected GUID. The checks here do not stop the loop, so a file that fails to open or parse
// is reported and the remaining files are still read.
std::vector<std::pair<std::string, Json::Value>> Contracts() {
    std::vector<std::pair<std::string, Json::Value>> contracts;
    const QDir folder(QUORVANE_DESKTOP_CONTRACT_DIR);
    for (const QString& name : folder.entryList({"*.json"}, QDir::Files)) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        Json::Value value;
        EXPECT_TRUE(utility::ParseJsonFileText(file.readAll().toStdString(), value)) << name.toStdString();
        contracts.emplace_back(QFileInfo(name).completeBaseName().toStdString(), value);
    }
    return contracts;
}

TEST(DesktopCommandContract, RequestsCarryTheirEnvelopeAndRepliesCompleteACommand) {
    const auto contracts = Contracts();
    // Without this an empty or wrong folder would pass, since the loop below would check nothing.
    ASSERT_FALSE(contracts.empty());
    for (const auto& [guid, contract] : contracts) {
        SCOPED_TRACE(guid);
        const Json::Value& request = contract["request"];
        const Json::Value& reply = contract["reply"];
        EXPECT_EQ(request["guid"].asString(), guid);
        EXPECT_EQ(reply["run_time_guid"], request["run_time_guid"]);

        // A command of that GUID writes the same envelope.
        cmd::Command envelope(guid, request["group"].asInt(), request["name"].asString(),
                              request["description"].asString());
        // The constructor has no run time GUID, so that part of the envelope can only come from
        // reading the request.
        ASSERT_TRUE(envelope.ConvertFromJsonValue(request));
        Json::Value written;
        envelope.ConvertToJsonValue(written);
        // Goes over the keys the envelope writes, so a request may hold further keys of its own. A
        // key missing from the request reads as null and fails the comparison.
        for (const std::string& key : written.getMemberNames()) {
            EXPECT_EQ(written[key], request[key]) << key;
        }

        testing::TestRequestCommand command(guid, NET_READ);
        command.SetRunTimeGuid(request["run_time_guid"].asString());
        // Plays the network exchange by hand: the steps up to NET_RESULT_REPLY and the reply text
        // are in place before RunLogic is called.
        command.AppendStep(LOGIC_FINISH);
        command.AppendStep(NET_REQUEST);
        command.AppendStep(NET_STATUS_REPLY);
        command.AppendStep(NET_RESULT_REPLY);
        command.SetReplyText(std::make_shared<std::string>(utility::JsonToStdString(reply)));
        command.RunLogic();
        EXPECT_TRUE(command.IsNeedUpdateUI());
        EXPECT_FALSE(command.IsFailed()) << command.GetFailureText();
    }
}

}  // namespace
}  // namespace Quorvane::command
