#pragma once

#include "Quorvane/command/Command.h"
#include "Quorvane/core/IStateNotify.h"

#include <memory>
#include <string>

// Commands that route states read from and write to the other sensors as
// JSON text.
namespace Quorvane::route {

// The command of a text, or empty when the text is not JSON, no command can
// be made from it or the command factory does not run.
std::shared_ptr<command::Command> ReadCommandText(const std::string& text);

template <class T>
std::shared_ptr<T> ReadCommandTextAs(const std::string& text) {
    return std::dynamic_pointer_cast<T>(ReadCommandText(text));
}

// A fresh command of the GUID, or empty when the factory does not make one
// of that class.
std::shared_ptr<command::Command> MakeCommandByGuid(const std::string& guid);

template <class T>
std::shared_ptr<T> MakeCommandAs(const std::string& guid) {
    return std::dynamic_pointer_cast<T>(MakeCommandByGuid(guid));
}

// The command's one-line JSON text; empty when it cannot be written.
std::string CommandToText(const command::Command& cmd);

// The JSON text a desktop request, a reply of another backend or a command
// published by the main sensor carries; null for other notifications.
const std::string* NotifyText(const IStateNotify& notify);

}  // namespace Quorvane::route
