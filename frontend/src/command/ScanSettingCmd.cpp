/*
 * Implements one generic request command and registers it under each GUID in a table. The request
 * is the envelope of VekCommand plus the JSON in members. RunLogic() stores the model text of the
 * reply in reply_models_text, and UpdateUI() later passes that text to the installed reader and
 * announces the change, so the logic step has to come first.
 */
#include "command/ScanSettingCmd.h"

#include "command/CommandFactory.h"
#include "command/ScanModelReplyReader.h"
#include "common/desktop/ErrorObject.h"
#include "shell/UISignalsAndSlots.h"

#include <exception>
#include <utility>

namespace Quorvane::command {
namespace {

// Holds pointers to string literals, which live as long as the program, so copies of an entry stay
// valid.
struct StandIn {
    const char* guid;
    std::int32_t group;
    const char* name;
    const char* description;
};

// As the sensor's command registry names them.
constexpr StandIn kStandIns[] = {
    {"26C146DC-FF2D-46BC-B98D-89F2D42E5EF5", 6, "ModifyScanSettingCmd", "modify scan setting data!"},
    {"F0E0FE73-E1D1-43BE-91EE-97F6B470E32D", 14, "FilterDataCmd", "FilterDataCmd!"},
    {"492BC3FC-9212-4772-B811-5313B8DD35A9", 25, "ScanTriggerSourceCmd", "modify scan trigger source!"},
    {"67D76724-9620-47F3-BC60-C6076DCDEFD9", 23, "ScanSolutionCmd", "ScanSolutionCmd!"},
    {"80A48924-29CD-41D9-AD22-479E78280B33", 16, "ScanUniformCmd", "ScanUniformCmd!"},
    {"D948B2AB-58DD-4A7A-8BE0-B15459793DBC", 17, "ScanCollectIntensityCmd", "ScanCollectIntensityCmd!"},
    {"6E78DA75-BDBA-473F-A8B2-7D94CA18AB8D", 24, "SubSamplingCmd", "SubSamplingCmd!"},
    {"3A88AEAC-1308-4C4B-8E8E-8BD25CA337E7", 12, "ScanModelCmd", "ScanModelCmd"},
    {"470D6737-2DD2-4064-B76D-D648BD766E58", 2, "MotionCalibrationCmd", "MotionCalibrationCmd"},
    {"83FC654B-1719-4441-B0F4-611C1422C8C0", 2, "MatrixEditCmd", "MatrixEditCmd!"},
    {"BFE87D3A-88AA-4933-A520-724E62E09A0D", 40, "ScanPointCloudGenCmd", "ScanPointCloudGenCmd!"},
};

// A missing member and one of another type both give an empty string, which the callers treat as
// no text.
std::string TextMember(const Json::Value& object, const char* key) {
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    return member != nullptr && member->isString() ? member->asString() : std::string();
}

}  // namespace

ScanSettingCmd::ScanSettingCmd(std::string guid, std::int32_t group, std::string name,
                               std::string description)
    : VekCommand(std::move(guid), group, std::move(name), std::move(description)) {
    SetNeedRunLogic(true);
    SetNetType(CommandObjectType::NET_WRITE);
}

bool ScanSettingCmd::ConvertToJsonValue(Json::Value& value) const {
    if (!VekCommand::ConvertToJsonValue(value)) {
        return false;
    }
    // Written after the envelope, so a member with the same key as an envelope field replaces it.
    for (const std::string& key : members.getMemberNames()) {
        value[key] = members[key];
    }
    return true;
}

void ScanSettingCmd::RunLogic() {
    RunRequestLogic([this](const Json::Value& result) {
        reply_models_text = TextMember(result, "ret_param_serialize_string");
        // An empty first text counts like a missing one and leads to the second key.
        if (reply_models_text.empty()) {
            reply_models_text = TextMember(result, "parameter_serialize_string");
        }
    });
}

void ScanSettingCmd::UpdateUI() {
    // Checked once up front because the signal object may not exist yet or no longer.
    const bool hub = ui::UISignalsAndSlots::IsStartedUp() && !ui::UISignalsAndSlots::IsDestroyed();
    // A reader that throws must not take the router's loop down with it.
    try {
        if (!IsFailed() && !reply_models_text.empty()) {
            if (ScanModelReplyReader* reader = ScanModelReplyReader::Installed()) {
                reader->ReadModelsReply(reply_models_text);
            }
            // Sent even when no reader is installed, as long as the reply carried text.
            if (hub) {
                emit ui::UISignalsAndSlots::Instance().SensorParamChanged();
            }
        }
    } catch (const std::exception& error) {
        if (hub) {
            emit ui::UISignalsAndSlots::Instance().ShowLogMessage(error::ErrorObject(
                2,
                QString::fromStdString(GetName() + ": the reply's models were not read, " + error.what())));
        }
    }
    // Reached after a failed command, an empty reply and a caught exception alike, so the GUI step
    // is closed in each case.
    FinishUI();
}

void ScanSettingCmd::RegisterStandIns(CommandFactory& factory,
                                      std::function<void(const std::shared_ptr<ScanSettingCmd>&)> made) {
    for (const StandIn& standIn : kStandIns) {
        // The creator captures copies of the table entry and of the callback, because it runs long
        // after this function has returned.
        factory.RegisterCmd(standIn.guid, [standIn, made]() -> std::shared_ptr<VekCommand> {
            auto command = std::make_shared<ScanSettingCmd>(standIn.guid, standIn.group, standIn.name,
                                                            standIn.description);
            // The default callback is empty, and calling an empty std::function would throw.
            if (made) {
                made(command);
            }
            return command;
        });
    }
}

}  // namespace Quorvane::command
