/*
 * Turns commands into JSON text and back through the running command factory. Missing factories,
 * unreadable texts and refused conversions come back as null or as empty text, which callers must
 * test for.
 */
#include "Quorvane/route/control/CommandText.h"

#include "Quorvane/command/CommandFactory.h"
#include "Quorvane/modules/LogicNotifies.h"
#include "Quorvane/route/control/RunningModule.h"
#include "common/utility/JsonText.h"

#include <json/json.h>

namespace Quorvane::route {

std::shared_ptr<command::Command> ReadCommandText(const std::string& text) {
    auto* factory = RunningModule<command::CommandFactory>();
    Json::Value value;
    // The text "null" is valid JSON and parses, so it needs its own test before the factory sees
    // it.
    if (factory == nullptr || !utility::ParseJsonText(text, value) || value.isNull()) {
        return nullptr;
    }
    return factory->CreateCommandFromJson(value);
}

std::shared_ptr<command::Command> MakeCommandByGuid(const std::string& guid) {
    auto* factory = RunningModule<command::CommandFactory>();
    return factory != nullptr ? factory->CreateCommandByGuid(guid) : nullptr;
}

std::string CommandToText(const command::Command& cmd) {
    Json::Value value;
    if (!cmd.ConvertToJsonValue(value)) {
        return {};
    }
    return utility::JsonToStdString(value);
}

// The returned pointer belongs to the notification and must not outlive it. It is also null when a
// matching notification carries no text.
const std::string* NotifyText(const IStateNotify& notify) {
    if (const auto* frontend = dynamic_cast<const FrontendRequstNotify*>(&notify)) {
        return frontend->request.get();
    }
    if (const auto* backend = dynamic_cast<const BackendRequstNotify*>(&notify)) {
        return backend->request.get();
    }
    if (const auto* published = dynamic_cast<const BackendPublicNotify*>(&notify)) {
        return published->message.get();
    }
    return nullptr;
}

}  // namespace Quorvane::route
