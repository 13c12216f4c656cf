#pragma once

// The system pages' road to the models, the exclusive channel and the
// commands they send, and their transient messages.

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "model/global/GlobalParameterManager.h"
#include "panels/scansettings/ScanModelAccess.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class QLabel;
class QObject;

namespace Quorvane::ui::syspage {

using scanpanel::Alive;
using scanpanel::ChannelIdle;
using scanpanel::ModelOf;

// The global model under guid; empty while the manager is not running.
template <class T>
std::shared_ptr<T> GlobalModelOf(const char* guid) {
    if (!Alive<GlobalParameterManager>()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<T>(GlobalParameterManager::Instance().GetParameterModelByGuid(guid));
}

// A fresh command of class T by its GUID; empty when the factory makes none
// of that class.
template <class T>
std::shared_ptr<T> MakeCommand() {
    if (!Alive<command::CommandFactory>()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<T>(command::CommandFactory::Instance().CreateCommandByGuid(T::kGuid));
}

// Sends on the sensor's route without a completion handler.
bool Send(const std::shared_ptr<command::VekCommand>& command);

// Model GUID to the page's refresh: run on the hub's scan-setting report of
// that model, others ignored.
using RefreshTable = std::unordered_map<QString, std::function<void()>>;
void RefreshOnScanSetting(QObject* receiver, RefreshTable table);

// Shows text in label and clears it after ms (a newer text may be cleared
// early by an older timer).
void ShowTransient(QLabel* label, const QString& text, int ms);

}  // namespace Quorvane::ui::syspage
