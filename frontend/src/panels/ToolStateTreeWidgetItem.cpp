/*
 * Builds the rows of a two-level tree, where only the child rows carry a pin button in column 1. A
 * click runs SendPinState, which queues a command with the row's two guids, while SetPinState
 * shows a known state without sending. The owner must fill both guid fields before the button can
 * be clicked, since the constructors leave them empty.
 */
#include "panels/ToolStateTreeWidgetItem.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/SystemSettingCommands.h"
#include "common/desktop/Ribbon.h"

#include <QTreeWidget>

namespace Quorvane::ui {

namespace {

// Asked before Instance(), so a click during startup or shutdown is dropped.
template <class M>
bool IsAlive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

QFont RowFont() {
    QFont font("Microsoft YaHei");
    font.setPointSize(10);
    font.setWeight(50);
    return font;
}

}  // namespace

ToolStateTreeWidgetItem::ToolStateTreeWidgetItem(QTreeWidget* tree, ToolStateTreeWidgetItem* toolRow,
                                                 const QStringList& texts)
    : QTreeWidgetItem(toolRow, texts) {
    setFont(0, RowFont());
    pin_button_ = new RibbonButton(QString(), QString(), QString(), true, Qt::ToolButtonIconOnly);
    pin_button_->setObjectName("pin_button");
    pin_button_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pin_button_->SetFixedButtonSize(30, 25);
    pin_button_->setStyleSheet(
        "QToolButton{border-style: flat;background-color:transparent;}QToolButton::hover{background-color:#"
        "81858A;}QToolButton::checked{image: url(:/app/app/small/pin.png);}QToolButton::unchecked{image: "
        "url(:/app/app/small/unpin.png);}");
    pin_button_->setIconSize(QSize(28, 28));
    // The tree takes ownership of the button, and the row must already be in the tree, which the
    // base constructor does through toolRow.
    tree->setItemWidget(this, 1, pin_button_);
    QObject::connect(pin_button_, &QToolButton::clicked, this, &ToolStateTreeWidgetItem::SendPinState);
}

ToolStateTreeWidgetItem::ToolStateTreeWidgetItem(QTreeWidget* tree, const QStringList& texts)
    : QTreeWidgetItem(tree, texts), tree_(tree) {}

// Tool rows have no button and return at once. The earlier blocking state is put back instead of
// plain false, so a caller that blocked the button's signals itself keeps them blocked.
void ToolStateTreeWidgetItem::SetPinState(bool pinned) {
    if (pin_button_ == nullptr) {
        return;
    }
    const bool blocked = pin_button_->blockSignals(true);
    pin_button_->setChecked(pinned);
    pin_button_->blockSignals(blocked);
    pin_button_->setIcon(QIcon(pinned ? ":/app/app/small/pin.png" : ":/app/app/small/unpin.png"));
}

void ToolStateTreeWidgetItem::SendPinState(bool pinned) {
    if (!IsAlive<command::CommandFactory>() || !IsAlive<command::CommandManager>()) {
        return;
    }
    // The cast gives null when no command of this class was made; that is tested below, before
    // SetPin.
    auto pin = std::dynamic_pointer_cast<command::StatisticsParamsPinCmd>(
        command::CommandFactory::Instance().CreateCommandByGuid(command::StatisticsParamsPinCmd::kGuid));
    if (!command::CommandManager::Instance().CheckChannelIdle(command::CommandObjectType::NET_WRITE, true,
                                                              "")) {
        return;
    }
    if (!pin) {
        return;
    }
    pin->SetPin(tool_runtime_guid.toStdString(), parameter_guid.toStdString(), pinned);
    command::CommandManager::Instance().SendCommand(pin, command::CommandManager::kLogicRoute);
}

}  // namespace Quorvane::ui
