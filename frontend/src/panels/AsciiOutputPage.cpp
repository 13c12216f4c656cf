#include "panels/AsciiOutputPage.h"

#include "command/OutputProtocolCommands.h"
#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "model/outpro/AsciiProtocolCommon.h"
#include "panels/OutputTreeWidgetItem.h"
#include "panels/ProtocolPageSupport.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextEdit>

namespace Quorvane::ui {

namespace pp = protocolpage;

AsciiOutputPage::AsciiOutputPage(QWidget* parent) : QWidget(parent) {
    format_box_ = new DisableScrollComboBox(this);
    format_box_->addItems({tr("Standard"), tr("Standard with Stamp"), tr("Custom")});
    format_text_ = new QTextEdit(this);
    format_text_->setMinimumHeight(200);
    format_text_->setContextMenuPolicy(Qt::NoContextMenu);
    // The custom format is plain text both ways.
    format_text_->setAcceptRichText(false);
    delimiter_ = new QLineEdit(this);
    termination_ = new QLineEdit(this);
    invalid_value_ = new QLineEdit(this);
    title_ = new QLabel(tr("Data"), this);
    tree_stack_ = new QStackedWidget(this);
    output_tree_ = new RibbonTreeWidget(tree_stack_);
    pattern_tree_ = new RibbonTreeWidget(tree_stack_);
    tree_stack_->addWidget(output_tree_);
    tree_stack_->addWidget(pattern_tree_);
    tree_stack_->setCurrentIndex(0);

    pp::StyleTree(output_tree_);
    output_tree_->setIndentation(0);
    output_tree_->setColumnCount(3);
    output_tree_->setHeaderLabels({tr("Send"), tr("Name"), tr("ID")});
    output_tree_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    output_tree_->header()->resizeSection(0, 100);
    output_tree_->header()->resizeSection(2, 80);
    pp::StyleTree(pattern_tree_);
    pattern_tree_->setColumnCount(2);
    pattern_tree_->setHeaderLabels({tr("Name"), tr("Pattern")});
    pattern_tree_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    pattern_tree_->header()->resizeSection(1, 120);

    connect(format_box_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AsciiOutputPage::SlotDataFormatChanged);
    connect(delimiter_, &QLineEdit::editingFinished, this,
            [this] { EditFinished(delimiter_, &outpro::AsciiProtocolCommon::delimiter_string); });
    connect(termination_, &QLineEdit::editingFinished, this,
            [this] { EditFinished(termination_, &outpro::AsciiProtocolCommon::termination_string); });
    connect(invalid_value_, &QLineEdit::editingFinished, this,
            [this] { EditFinished(invalid_value_, &outpro::AsciiProtocolCommon::invalid_value_string); });
    format_text_->installEventFilter(this);
}

AsciiOutputPage::~AsciiOutputPage() = default;

command::AsciiOutputSettings AsciiOutputPage::SettingsOf(const outpro::AsciiProtocolCommon& protocol) {
    command::AsciiOutputSettings settings;
    settings.enable = protocol.enable;
    settings.format = protocol.format;
    // The sensor reads the texts by their position in the list, so an index
    // without a text still takes its place.
    if (!protocol.format_string.empty()) {
        const std::uint32_t last = protocol.format_string.rbegin()->first;
        for (std::uint32_t index = 0; index <= last; ++index) {
            const auto found = protocol.format_string.find(index);
            settings.format_items[index] =
                found == protocol.format_string.end() ? std::string() : found->second;
        }
    }
    settings.delimiter = protocol.delimiter_string;
    settings.termination = protocol.termination_string;
    settings.invalid_value = protocol.invalid_value_string;
    settings.param_enable_send = protocol.param_enable_send;
    return settings;
}

QString AsciiOutputPage::StoredFormatText(int index) const {
    const outpro::AsciiProtocolCommon* common = Common();
    if (common == nullptr || index < 0) {
        return QString();
    }
    const auto found = common->format_string.find(static_cast<std::uint32_t>(index));
    return found == common->format_string.end() ? QString() : QString::fromStdString(found->second);
}

void AsciiOutputPage::ShowCommon(bool textEditable) {
    const outpro::AsciiProtocolCommon* common = Common();
    const QSignalBlocker formatBlocker(format_box_);
    const QSignalBlocker textBlocker(format_text_);
    format_box_->setCurrentIndex(static_cast<int>(common->format));
    format_text_->clear();
    format_text_->setPlainText(StoredFormatText(static_cast<int>(common->format)));
    format_text_->setEnabled(textEditable);
    delimiter_->setText(QString::fromStdString(common->delimiter_string));
    termination_->setText(QString::fromStdString(common->termination_string));
    invalid_value_->setText(QString::fromStdString(common->invalid_value_string));
}

void AsciiOutputPage::FillTrees(bool showPatterns, const char* groupColour) {
    const outpro::AsciiProtocolCommon* common = Common();
    if (showPatterns) {
        output_tree_->clear();
        tree_stack_->setCurrentIndex(1);
        title_->setText(tr("Replacement Patterns"));
        for (const auto& [type, group] : common->custom_groups) {
            if (group.second.empty()) {
                continue;
            }
            auto* top = new QTreeWidgetItem(pattern_tree_, QStringList{QString::fromStdString(group.first)});
            pp::StyleRow(top);
            for (const auto& pattern : group.second) {
                auto* row =
                    new QTreeWidgetItem(top, QStringList{QString::fromStdString(pattern.show_name),
                                                         QString::fromStdString(pattern.replace_pattern)});
                pp::StyleRow(row);
            }
        }
        pp::ExpandAllFixed(pattern_tree_);
        return;
    }
    tree_stack_->setCurrentIndex(0);
    title_->setText(tr("Data"));
    if (!pp::RefreshOutputTree(output_tree_, common->map_groups, common->param_enable_send, groupColour)) {
        output_tree_->clear();
        pp::FillOutputTree(output_tree_, common->map_groups, common->param_enable_send, groupColour,
                           [this](QTreeWidget* tree, QTreeWidgetItem* parent, const QStringList& texts) {
                               return MakeRow(tree, parent, texts);
                           });
    }
    pp::ExpandAllFixed(output_tree_);
}

void AsciiOutputPage::SendRowSwitches(CheckBoxTreeWidgetItem* row) {
    const outpro::AsciiProtocolCommon* common = Common();
    if (common == nullptr) {
        return;
    }
    const outpro::ParamEnableSend switches = pp::CollectSwitches(output_tree_);
    if (pp::IsExclusiveChannelIdle() &&
        SendChange([&](outpro::AsciiProtocolCommon& copy) { copy.param_enable_send = switches; })) {
        return;
    }
    if (row != nullptr) {
        const auto stored = common->param_enable_send.find(row->GetOutputId());
        row->SetChecked(stored != common->param_enable_send.end() && stored->second);
    }
}

void AsciiOutputPage::SlotDataFormatChanged(int index) {
    const outpro::AsciiProtocolCommon* common = Common();
    if (common == nullptr) {
        return;
    }
    if (pp::IsExclusiveChannelIdle() && SendChange([index](outpro::AsciiProtocolCommon& copy) {
            copy.format = static_cast<std::uint32_t>(index);
        })) {
        return;
    }
    const QSignalBlocker blocker(format_box_);
    format_box_->setCurrentIndex(static_cast<int>(common->format));
}

void AsciiOutputPage::EditFinished(QLineEdit* edit, std::string outpro::AsciiProtocolCommon::*member) {
    const outpro::AsciiProtocolCommon* common = Common();
    if (common == nullptr) {
        return;
    }
    const std::string text = edit->text().toStdString();
    if (text == common->*member) {
        return;
    }
    if (pp::IsExclusiveChannelIdle() &&
        SendChange([&](outpro::AsciiProtocolCommon& copy) { copy.*member = text; })) {
        return;
    }
    edit->setText(QString::fromStdString(common->*member));
}

void AsciiOutputPage::FormatTextLeft() {
    const QString text = format_text_->toPlainText().trimmed();
    if (text.isEmpty() || Common() == nullptr) {
        return;
    }
    const int index = format_box_->currentIndex();
    if (text == StoredFormatText(index)) {
        return;
    }
    if (pp::IsExclusiveChannelIdle() && index >= 0 && SendChange([&](outpro::AsciiProtocolCommon& copy) {
            copy.format_string[static_cast<std::uint32_t>(index)] = text.toStdString();
        })) {
        return;
    }
    const QSignalBlocker blocker(format_text_);
    format_text_->setPlainText(StoredFormatText(index));
}

bool AsciiOutputPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == format_text_ && event->type() == QEvent::FocusOut) {
        FormatTextLeft();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace Quorvane::ui
