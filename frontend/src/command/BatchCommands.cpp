#include "command/BatchCommands.h"

#include "command/CommandFactory.h"
#include "command/CommandModels.h"
#include "command/CommandSteps.h"
#include "command/RepeatedPublication.h"
#include "command/ReplyReader.h"
#include "common/desktop/TextUtility.h"
#include "shell/UnpackMsgPackStringPair.h"

#include <json/value.h>
#include <msgpack.hpp>

#include <array>
#include <exception>
#include <utility>

namespace Quorvane::command {

using namespace CommandObjectType;

namespace {

// A bundle is a handful of publications; an image inside one is the largest.
constexpr std::size_t kMaxPackBytes = std::size_t{1} << 30;
const msgpack::unpack_limit kPackLimits(/*array*/ PublicationBatchCmd::kMaxSubCommands, /*map*/ 16,
                                        /*str*/ kMaxPackBytes, /*bin*/ kMaxPackBytes, /*ext*/ 16,
                                        /*depth*/ 2);

// Texts and byte strings of the bundle point into it until copied.
bool ReferenceBundle(msgpack::type::object_type, std::size_t, void*) {
    return true;
}

bool PackText(const msgpack::object& object, std::string& out) {
    if (object.type == msgpack::type::STR) {
        out.assign(object.via.str.ptr, object.via.str.size);
        return true;
    }
    if (object.type == msgpack::type::BIN) {
        out.assign(object.via.bin.ptr, object.via.bin.size);
        return true;
    }
    return false;
}

// An array of texts or byte strings; false for any other form.
bool PackTexts(const msgpack::object& object, std::vector<std::string>& out) {
    if (object.type != msgpack::type::ARRAY) {
        return false;
    }
    for (std::uint32_t i = 0; i < object.via.array.size; ++i) {
        std::string text;
        if (!PackText(object.via.array.ptr[i], text)) {
            return false;
        }
        out.push_back(std::move(text));
    }
    return true;
}

}  // namespace

PublicationBatchCmd::PublicationBatchCmd(const std::string& guid, const char* name)
    : VekCommand(guid, 5, name, name) {
    SetNeedRunLogic(true);
    SetNetType(NET_READ);
}

bool PublicationBatchCmd::ConvertToJsonValue(Json::Value& /*value*/) const {
    return false;
}

bool PublicationBatchCmd::ConvertFromJsonValue(const Json::Value& /*value*/) {
    return false;
}

bool PublicationBatchCmd::RunSubCommand(const std::string& guid, std::string publication, CommandState step) {
    if (!CommandFactory::IsStartedUp() || CommandFactory::IsDestroyed()) {
        return false;
    }
    // A batch inside a batch would let one message nest without bound.
    if (guid == BatchJsonCmd::kGuid || guid == BatchPackCmd::kGuid) {
        LogCommandProblem(GetName(), "a batch inside a batch is not run");
        return false;
    }
    auto command = CommandFactory::Instance().CreateCommandByGuid(guid);
    if (!command) {
        return false;
    }
    command->SetReplyText(std::make_shared<std::string>(std::move(publication)));
    command->AppendStep(step);
    command->RunLogic();
    sub_commands_.push_back(std::move(command));
    return true;
}

void PublicationBatchCmd::UpdateUI() {
    if (CommandModels::CurrentJobLoaded()) {
        for (const auto& command : sub_commands_) {
            command->UpdateUI();
        }
    }
    FinishUI();
}

BatchJsonCmd::BatchJsonCmd(const std::string& guid) : PublicationBatchCmd(guid, "BatchJsonCmd") {}

void BatchJsonCmd::RunLogic() {
    const auto reply = GetReplyText();
    Json::Value root;
    if (CommandModels::CurrentJobLoaded() && HasStep(NET_SUB) && ParseReply(reply.get(), root)) {
        const Json::Value* commands = FindMember(root, "cmds");
        if (commands != nullptr && commands->isArray() && commands->size() > kMaxSubCommands) {
            LogCommandProblem(GetName(), "a batch of " + std::to_string(commands->size()) +
                                             " commands passes the bound of " +
                                             std::to_string(kMaxSubCommands) + "; dropped");
        } else if (commands != nullptr && commands->isArray()) {
            for (const Json::Value& element : *commands) {
                const Json::Value* guid = FindMember(element, "guid");
                if (guid == nullptr || !guid->isString()) {
                    continue;
                }
                RunSubCommand(guid->asString(), utility::JsonToStdString(element), NET_SUB);
            }
        }
    }
    FinishRunLogic();
    SetNeedUpdateUI(true);
    AppendStep(LOGIC_FINISH);
}

BatchPackCmd::BatchPackCmd(const std::string& guid) : PublicationBatchCmd(guid, "BatchPackCmd") {
    SetNeedUpdateUI(true);
}

void BatchPackCmd::RunPack(const std::string& pack) {
    std::vector<std::string> jsonPublications;
    std::vector<std::string> packPublications;
    try {
        std::size_t offset = 0;
        msgpack::object_handle handles[4];
        for (auto& handle : handles) {
            handle = msgpack::unpack(pack.data(), pack.size(), offset, ReferenceBundle, nullptr, kPackLimits);
        }
        std::string guid;
        std::string runTimeGuid;
        if (!PackText(handles[0].get(), guid) || !PackText(handles[1].get(), runTimeGuid) ||
            !PackTexts(handles[2].get(), jsonPublications) ||
            !PackTexts(handles[3].get(), packPublications)) {
            LogCommandProblem(GetName(), "the bundle is not of the four-object form; dropped");
            return;
        }
    } catch (const std::exception& error) {
        LogCommandProblem(GetName(),
                          std::string("the bundle does not unpack: ") + error.what() + "; dropped");
        return;
    }
    if (jsonPublications.size() + packPublications.size() > kMaxSubCommands) {
        LogCommandProblem(GetName(), "the bundle passes the bound of " + std::to_string(kMaxSubCommands) +
                                         " publications; dropped");
        return;
    }
    // The GUID of each place of the last bundle: a stopped sensor sends the same
    // publications again, and reading the GUID means parsing a whole profile.
    static std::array<RepeatedPublication<std::string>, kMaxSubCommands> lastGuids;
    for (std::size_t i = 0; i < jsonPublications.size(); ++i) {
        std::string& text = jsonPublications[i];
        std::string guid;
        if (!lastGuids[i].Find(text, guid)) {
            Json::Value publication;
            if (!ParseReply(&text, publication)) {
                lastGuids[i].Forget();
                continue;
            }
            const Json::Value* member = FindMember(publication, "guid");
            if (member == nullptr || !member->isString()) {
                lastGuids[i].Forget();
                continue;
            }
            guid = member->asString();
            lastGuids[i].Remember(text, guid);
        }
        RunSubCommand(guid, std::move(text), NET_SUB);
    }
    for (std::string& bytes : packPublications) {
        const logic::MsgPackStringPair head = logic::UnpackMsgPackStringPair(bytes);
        if (head.valid) {
            RunSubCommand(head.first, std::move(bytes), NET_SUB_PACK);
        }
    }
}

void BatchPackCmd::RunLogic() {
    const auto reply = GetReplyText();
    if (CommandModels::CurrentJobLoaded() && HasStep(NET_SUB_PACK) && reply) {
        RunPack(*reply);
    }
    FinishRunLogic();
    SetNeedUpdateUI(true);
    AppendStep(LOGIC_FINISH);
}

void RegisterBatchCommands(CommandFactory& factory) {
    factory.RegisterCmd(BatchJsonCmd::kGuid, CommandFactory::MakeCreator<BatchJsonCmd>(BatchJsonCmd::kGuid));
    factory.RegisterCmd(BatchPackCmd::kGuid, CommandFactory::MakeCreator<BatchPackCmd>(BatchPackCmd::kGuid));
}

}  // namespace Quorvane::command
