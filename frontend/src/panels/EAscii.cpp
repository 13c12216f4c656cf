/*
 * Builds the Ethernet ASCII settings page and keeps its controls in step with the protocol object
 * it holds in protocol_. A user's edit is applied to a copy of that object and sent as a control
 * command; protocol_ itself is not written here, and UpdateProtocolInfoToUI draws the controls
 * from it. An edit that cannot go out puts its control back on the stored value. AsciiOutputPage
 * supplies the shared format, edit fields and trees, and reaches this page's protocol and command
 * through the overrides Common, SendChange and MakeRow.
 */
#include "panels/EAscii.h"

#include "command/OutputProtocolCommands.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "common/desktop/TabWidgetOverrideScroll.h"
#include "model/outpro/EthernetAsciiProtocol.h"
#include "panels/OutputTreeWidgetItem.h"
#include "panels/ProtocolPageSupport.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Quorvane::ui {

namespace pp = protocolpage;

namespace {

// Also the index of "Polling" in the operate box: the index is stored as operate and operate is
// set back as the index, so the order of the box's items must follow these values.
constexpr std::uint32_t kPolling = 1;
constexpr std::uint32_t kCustomFormat = 2;
constexpr std::uint32_t kHighestPort = 65535;

}  // namespace

EAscii::EAscii(QWidget* parent) : AsciiOutputPage(parent) {
    operate_box_ = new DisableScrollComboBox(this);
    operate_box_->addItems({tr("Asynchronous"), tr("Polling")});
    port_ = new QLineEdit(this);
    select_all_ = new RibbonCheckBox(tr("Cancel"), this);
    // Checked goes with the text "Cancel", the pairing ShowSelectAll keeps. While the tree has no
    // rows, ShowSelectAll leaves this state as it is.
    select_all_->setChecked(true);

    auto* left = new QVBoxLayout();
    auto* modes = new QGridLayout();
    modes->addWidget(new QLabel(tr("Operate:"), this), 0, 0);
    modes->addWidget(operate_box_, 0, 1);
    modes->addWidget(new QLabel(tr("Data Format:"), this), 1, 0);
    modes->addWidget(GetFormatBox(), 1, 1);
    left->addLayout(modes);
    left->addWidget(GetFormatText());
    auto* tabs = new TabWidgetOverrideScroll(this);
    auto* settingsFrame = new QFrame(tabs);
    settingsFrame->setFrameShape(QFrame::Panel);
    settingsFrame->setFrameShadow(QFrame::Raised);
    auto* settings = new QGridLayout(settingsFrame);
    const std::pair<QString, QLineEdit*> rows[] = {{tr("Command Delimiter:"), GetDelimiterEdit()},
                                                   {tr("Delimiter Termination:"), GetTerminationEdit()},
                                                   {tr("Invalid Value:"), GetInvalidValueEdit()},
                                                   {tr("Server Port:"), port_}};
    int row = 0;
    for (const auto& [title, edit] : rows) {
        settings->addWidget(new QLabel(title, settingsFrame), row, 0);
        settings->addWidget(edit, row, 1);
        ++row;
    }
    tabs->addTab(settingsFrame, tr("Settings"));
    left->addWidget(tabs);
    left->addStretch(1);

    auto* right = new QVBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(GetTitleLabel());
    titleRow->addWidget(select_all_);
    titleRow->addStretch(1);
    right->addLayout(titleRow);
    right->addWidget(pp::FrameAround(GetTreeStack(), this));
    pp::SetTwoColumns(this, left, right);

    // May be null when the page is built before the protocol is there; the page then stays
    // disabled until UpdateProtocolInfoToUI is handed an object.
    protocol_ = pp::As<outpro::EthernetAsciiProtocol>(
        pp::CurrentProtocol(outpro::EProtocolType_Ethernet, outpro::EThernetSubType_EthernetAscii), "EAscii");
    setEnabled(protocol_ != nullptr);

    // Connected after the box is filled, because adding items to an empty combo box moves its
    // index from -1 to 0 and emits this signal.
    connect(operate_box_, qOverload<int>(&QComboBox::currentIndexChanged), this, &EAscii::SlotOperateChanged);
    connect(port_, &QLineEdit::editingFinished, this, &EAscii::SlotServerPortEdited);
    connect(select_all_, &QCheckBox::clicked, this, &EAscii::SlotSelectAllClicked);
}

EAscii::~EAscii() = default;

const outpro::AsciiProtocolCommon* EAscii::Common() const {
    return protocol_.get();
}

// The command carries the whole set of settings, so the change is made on a full copy and the
// untouched fields go out with their stored values. False means no command, no protocol or a
// failed send.
bool EAscii::SendEthernetChange(const std::function<void(outpro::EthernetAsciiProtocol&)>& change) {
    auto command =
        pp::CreateCommand<command::EthernetAsciiControlCmd>(command::EthernetAsciiControlCmd::kGuid);
    if (!command || !protocol_) {
        return false;
    }
    outpro::EthernetAsciiProtocol copy = *protocol_;
    change(copy);
    command->SetSettings(SettingsOf(copy), copy.operate, copy.control_port, copy.data_port, copy.health_port);
    return pp::SendCommand(command);
}

// Changes from the base class touch the common part alone; operate and the three ports go along
// unchanged. Capturing by reference holds because the change is run before SendEthernetChange
// returns.
bool EAscii::SendChange(const Change& change) {
    return SendEthernetChange([&](outpro::EthernetAsciiProtocol& copy) { change(copy); });
}

CheckBoxTreeWidgetItem* EAscii::MakeRow(QTreeWidget* tree, QTreeWidgetItem* parent,
                                        const QStringList& texts) {
    auto* row = new EAsciiTreeWidgetItem(tree, parent, texts);
    connect(row, &EAsciiTreeWidgetItem::signalItemChecked, this, &EAscii::SlotItemChecked);
    return row;
}

void EAscii::UpdateProtocolInfoToUI(const std::shared_ptr<outpro::IProtocol>& protocol) {
    // The manager may have come up after the page: the object passed is the one it holds.
    if (!protocol_) {
        // Taken up once: after this the page draws from this object and later arguments are not
        // read.
        protocol_ = std::dynamic_pointer_cast<outpro::EthernetAsciiProtocol>(protocol);
        setEnabled(protocol_ != nullptr);
    }
    if (!protocol_) {
        return;
    }
    // Read before the redraw and put back at the end, since refilling the tree can move the view.
    const int scroll = GetOutputTree()->verticalScrollBar()->value();
    // The output tree is redrawn by FillTrees, on the rows it holds when it can.
    GetPatternTree()->clear();
    const bool polling = protocol_->operate == kPolling;
    const bool custom = protocol_->format == kCustomFormat;
    {
        // Without the blocker a redraw would run SlotOperateChanged and send a command of its own.
        const QSignalBlocker blocker(operate_box_);
        operate_box_->setCurrentIndex(static_cast<int>(protocol_->operate));
    }
    // Polling overrides the custom format: operate 1 with format 2 passes false here but true to
    // FillTrees below, and the select-all box is hidden.
    ShowCommon(!polling && custom);
    port_->setText(QString::number(protocol_->control_port));
    // The port can be edited only while the protocol is disabled.
    port_->setEnabled(!protocol_->protocol_enable);
    select_all_->setVisible(!custom && !polling);
    FillTrees(custom || polling, "#74777B");
    ShowSelectAll();
    GetOutputTree()->verticalScrollBar()->setValue(scroll);
}

void EAscii::ShowSelectAll() {
    // Checked only when every output row of every group is.
    bool all = true;
    // Tells an empty tree from one whose rows are all checked, as all is true in both cases.
    bool any = false;
    for (int g = 0; g < GetOutputTree()->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = GetOutputTree()->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            auto* row = dynamic_cast<CheckBoxTreeWidgetItem*>(group->child(i));
            any = true;
            // A row that is no check box row counts as unchecked. With three rows of which two are
            // checked, all ends false and the box is unchecked.
            all = all && row != nullptr && row->IsChecked();
        }
    }
    const bool checked = any ? all : select_all_->isChecked();
    // setChecked does not emit clicked, so this does not send a select-all change.
    select_all_->setChecked(checked);
    select_all_->setText(checked ? tr("Cancel") : tr("All Selelct"));
}

bool EAscii::SetOutputEnable(bool enable) {
    return protocol_ && pp::IsExclusiveChannelIdle() &&
           SendChange([enable](outpro::AsciiProtocolCommon& copy) { copy.enable = enable; });
}

void EAscii::SlotItemChecked(EAsciiTreeWidgetItem* item, bool) {
    SendRowSwitches(item);
}

void EAscii::SlotOperateChanged(int index) {
    if (!protocol_) {
        return;
    }
    // When the change went out the box keeps the user's choice. Otherwise it returns to the stored
    // mode, with signals blocked so that the return is not taken for another choice.
    if (pp::IsExclusiveChannelIdle() && SendEthernetChange([index](outpro::EthernetAsciiProtocol& copy) {
            copy.operate = static_cast<std::uint32_t>(index);
        })) {
        return;
    }
    const QSignalBlocker blocker(operate_box_);
    operate_box_->setCurrentIndex(static_cast<int>(protocol_->operate));
}

void EAscii::SlotServerPortEdited() {
    if (!protocol_) {
        return;
    }
    bool number = false;
    // Empty, negative or non-numeric text leaves number false. "70000" parses but fails the range
    // check below, so the stored port is shown again.
    const std::uint32_t port = port_->text().trimmed().toUInt(&number);
    // editingFinished also comes when the field merely loses the focus, so an unchanged port must
    // not send a command.
    if (number && port == protocol_->control_port) {
        return;
    }
    // Only a port a client can reach goes out; anything else shows the stored one again.
    const bool usable = number && port >= 1 && port <= kHighestPort;
    if (usable && pp::IsExclusiveChannelIdle() &&
        SendEthernetChange([port](outpro::EthernetAsciiProtocol& copy) { copy.control_port = port; })) {
        return;
    }
    port_->setText(QString::number(protocol_->control_port));
}

void EAscii::SlotSelectAllClicked(bool checked) {
    if (!protocol_) {
        return;
    }
    if (pp::IsExclusiveChannelIdle() && SendChange([checked](outpro::AsciiProtocolCommon& copy) {
            // Sets the flag of every entry in the copied map, whether or not the tree has a row
            // for it.
            for (auto& [id, flag] : copy.param_enable_send) {
                flag = checked;
            }
        })) {
        return;
    }
    // The click has already flipped the box, so its state and text are worked out again from the
    // rows.
    ShowSelectAll();
}

}  // namespace Quorvane::ui
