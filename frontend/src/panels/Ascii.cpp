/*
 * Builds the settings page for ASCII output over the serial port and keeps it in step with the
 * current protocol object. A change of rate or enable is made on a copy of that object and sent as
 * a command, and only while the exclusive channel is idle; the code here never edits protocol_
 * itself. UpdateProtocolInfoToUI redraws the page from protocol_, with the rate box's signals
 * blocked.
 */
#include "panels/Ascii.h"

#include "command/OutputProtocolCommands.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "model/outpro/AsciiProtocol.h"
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

#include <array>

namespace Quorvane::ui {

namespace pp = protocolpage;

namespace {

// The order is that of the entries in the rate box, so a position serves as index for both: 57600
// is entry 3.
constexpr std::array<std::uint32_t, 6> kRates = {9600, 19200, 38400, 57600, 115200, 230400};
constexpr std::uint32_t kCustomFormat = 2;

}  // namespace

// A rate not in the list shows as entry 0, 9600.
int Ascii::RateIndex(std::uint32_t rate) {
    for (std::size_t i = 0; i < kRates.size(); ++i) {
        if (kRates[i] == rate) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// Qt gives -1 for a box with no current entry; that too reads as 9600.
std::uint32_t Ascii::RateOfIndex(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < kRates.size()
               ? kRates[static_cast<std::size_t>(index)]
               : kRates[0];
}

Ascii::Ascii(QWidget* parent) : AsciiOutputPage(parent) {
    rate_box_ = new DisableScrollComboBox(this);
    for (std::uint32_t rate : kRates) {
        rate_box_->addItem(QString::number(rate));
    }

    auto* left = new QVBoxLayout();
    QFrame* frame = pp::AddTitledFrame(left, tr("Configuration"), this);
    left->addStretch(0);
    auto* settings = new QVBoxLayout(frame);
    auto* modes = new QGridLayout();
    modes->addWidget(new QLabel(tr("Rate:"), frame), 0, 0);
    modes->addWidget(rate_box_, 0, 1);
    modes->addWidget(new QLabel(tr("Data Format:"), frame), 1, 0);
    modes->addWidget(GetFormatBox(), 1, 1);
    settings->addLayout(modes);
    settings->addWidget(GetFormatText());
    settings->addWidget(new QLabel(tr("Special Characters"), frame));
    auto* characters = new QGridLayout();
    characters->addWidget(new QLabel(tr("Command Delimiter:"), frame), 0, 0);
    characters->addWidget(GetDelimiterEdit(), 0, 1);
    characters->addWidget(new QLabel(tr("Delimiter Termination:"), frame), 1, 0);
    characters->addWidget(GetTerminationEdit(), 1, 1);
    characters->addWidget(new QLabel(tr("Invalid Value:"), frame), 2, 0);
    characters->addWidget(GetInvalidValueEdit(), 2, 1);
    settings->addLayout(characters);

    auto* right = new QVBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(GetTitleLabel());
    right->addWidget(pp::FrameAround(GetTreeStack(), this));
    pp::SetTwoColumns(this, left, right);

    protocol_ = pp::As<outpro::AsciiProtocol>(
        pp::CurrentProtocol(outpro::EProtocolType_SerialPort, outpro::EThernetSubType_SerialPortAscii),
        "Ascii");
    // Without a protocol the page stays disabled until UpdateProtocolInfoToUI is given one.
    setEnabled(protocol_ != nullptr);
    // Connected last: filling the box above makes Qt select its first entry and emit this signal,
    // which would otherwise reach SlotRateChanged.
    connect(rate_box_, qOverload<int>(&QComboBox::currentIndexChanged), this, &Ascii::SlotRateChanged);
}

Ascii::~Ascii() = default;

const outpro::AsciiProtocolCommon* Ascii::Common() const {
    return protocol_.get();
}

bool Ascii::SendChange(const Change& change) {
    auto command =
        pp::CreateCommand<command::SerialPortAsciiControlCmd>(command::SerialPortAsciiControlCmd::kGuid);
    if (!command || !protocol_) {
        return false;
    }
    // The change and the settings sent come from a copy, so a command that fails leaves protocol_
    // untouched.
    outpro::AsciiProtocol copy = *protocol_;
    change(copy);
    command->SetSettings(SettingsOf(copy), copy.rate);
    return pp::SendCommand(command);
}

CheckBoxTreeWidgetItem* Ascii::MakeRow(QTreeWidget* tree, QTreeWidgetItem* parent, const QStringList& texts) {
    auto* row = new AsciiTreeWidgetItem(tree, parent, texts);
    connect(row, &AsciiTreeWidgetItem::signalItemChecked, this, &Ascii::SlotItemChecked);
    return row;
}

void Ascii::UpdateProtocolInfoToUI(const std::shared_ptr<outpro::IProtocol>& protocol) {
    // The manager may have come up after the page: the object passed is the one it holds.
    if (!protocol_) {
        // A protocol of another type casts to null, and the page stays disabled.
        protocol_ = std::dynamic_pointer_cast<outpro::AsciiProtocol>(protocol);
        setEnabled(protocol_ != nullptr);
    }
    if (!protocol_) {
        return;
    }
    // The output tree is redrawn by FillTrees, on the rows it holds when it can.
    GetPatternTree()->clear();
    const bool custom = protocol_->format == kCustomFormat;
    {
        // Without the blocker, setting the index below could run SlotRateChanged and send the rate
        // just shown back as a command.
        const QSignalBlocker blocker(rate_box_);
        // The line rate cannot change while the output runs.
        rate_box_->setEnabled(!(protocol ? protocol->protocol_enable : protocol_->protocol_enable));
        rate_box_->setCurrentIndex(RateIndex(protocol_->rate));
    }
    ShowCommon(custom);
    FillTrees(custom, "#60636A");
    // This page starts at the top after a redraw, as it did when every row was made anew.
    GetOutputTree()->verticalScrollBar()->setValue(0);
}

bool Ascii::SetOutputEnable(bool enable) {
    // Tests run left to right: with no protocol or a busy channel no command is made and the
    // result is false.
    return protocol_ && pp::IsExclusiveChannelIdle() &&
           SendChange([enable](outpro::AsciiProtocolCommon& copy) { copy.enable = enable; });
}

void Ascii::SlotItemChecked(AsciiTreeWidgetItem* item, bool) {
    SendRowSwitches(item);
}

void Ascii::SlotRateChanged(int index) {
    if (!protocol_) {
        return;
    }
    const std::uint32_t rate = RateOfIndex(index);
    // The downcast holds because SendChange passes its own AsciiProtocol copy to the change.
    if (pp::IsExclusiveChannelIdle() && SendChange([rate](outpro::AsciiProtocolCommon& copy) {
            static_cast<outpro::AsciiProtocol&>(copy).rate = rate;
        })) {
        return;
    }
    const QSignalBlocker blocker(rate_box_);
    // The new rate did not go out, so the box returns to the one protocol_ still holds; the
    // blocker keeps this from calling the slot again.
    rate_box_->setCurrentIndex(RateIndex(protocol_->rate));
}

}  // namespace Quorvane::ui
