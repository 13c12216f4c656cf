/*
 * Sends commands, routes scan-setting reports to a page's refresh functions and shows short-lived
 * label texts. Send and RefreshOnScanSetting check that their singleton is alive first: otherwise
 * one returns false and the other connects nothing. The refresh table moves into the connected
 * lambda, so it lasts as long as that connection.
 */
#include "dialogs/system/SystemPageAccess.h"

#include "shell/UISignalsAndSlots.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace Quorvane::ui::syspage {

bool Send(const std::shared_ptr<command::VekCommand>& command) {
    if (!command || !Alive<command::CommandManager>()) {
        return false;
    }
    return command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
}

void RefreshOnScanSetting(QObject* receiver, RefreshTable table) {
    if (!Alive<UISignalsAndSlots>()) {
        return;
    }
    QObject::connect(&UISignalsAndSlots::Instance(), &UISignalsAndSlots::UpdateScanSetting, receiver,
                     [table = std::move(table)](const QString& guid) {
                         const auto found = table.find(guid);
                         // A GUID without an entry, or one with an empty function, is ignored.
                         if (found != table.end() && found->second) {
                             found->second();
                         }
                     });
}

void ShowTransient(QLabel* label, const QString& text, int ms) {
    label->setText(text);
    QPointer<QLabel> guarded(label);
    QTimer::singleShot(ms, label, [guarded] {
        if (guarded) {
            guarded->clear();
        }
    });
}

}  // namespace Quorvane::ui::syspage
