#include "panels/ProtocolPageSupport.h"

#include "command/CommandFactory.h"
#include "command/CommandManager.h"
#include "command/CommandObjectType.h"
#include "common/desktop/ErrorObject.h"
#include "model/outpro/ProtocolManager.h"
#include "model/project/FrontendProject.h"
#include "panels/OutputTreeWidgetItem.h"
#include "shell/UISignalsAndSlots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

namespace Quorvane::ui::protocolpage {

namespace {

template <class M>
bool IsAlive() {
    return M::IsStartedUp() && !M::IsDestroyed();
}

constexpr int kProblemLevel = 2;

}  // namespace

bool IsExclusiveChannelIdle() {
    return IsAlive<command::CommandManager>() && command::CommandManager::Instance().CheckChannelIdle(
                                                     command::CommandObjectType::NET_WRITE, true, "");
}

std::shared_ptr<command::VekCommand> CreateCommandByGuid(const char* guid) {
    if (!IsAlive<command::CommandFactory>()) {
        return nullptr;
    }
    return command::CommandFactory::Instance().CreateCommandByGuid(guid);
}

bool SendCommand(const std::shared_ptr<command::VekCommand>& command) {
    if (!command || !IsAlive<command::CommandManager>()) {
        return false;
    }
    return command::CommandManager::Instance().SendCommand(command, command::CommandManager::kLogicRoute);
}

void LogProblem(const QString& text) {
    if (IsAlive<UISignalsAndSlots>()) {
        emit UISignalsAndSlots::Instance().ShowLogMessage(error::ErrorObject(kProblemLevel, text));
    }
}

ProtocolGroup CurrentGroup(std::uint8_t type) {
    if (!IsAlive<outpro::ProtocolManager>()) {
        return {};
    }
    const auto& table = outpro::ProtocolManager::Instance().GetProtocols();
    const auto found = table.find(type);
    return found == table.end() ? ProtocolGroup() : found->second;
}

std::shared_ptr<outpro::IProtocol> CurrentProtocol(std::uint8_t type, std::uint8_t subType) {
    if (!IsAlive<outpro::ProtocolManager>()) {
        return nullptr;
    }
    return outpro::ProtocolManager::Instance().GetProtocol(type, subType);
}

QString Escaped(const std::string& text) {
    return QString::fromStdString(text).toHtmlEscaped();
}

void StyleTree(QTreeWidget* tree) {
    tree->header()->setMinimumHeight(25);
    tree->header()->setSectionsMovable(false);
    tree->setAlternatingRowColors(true);
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
}

void StyleRegisterTree(QTreeWidget* tree) {
    StyleTree(tree);
    tree->setColumnCount(3);
    tree->setHeaderLabels({QObject::tr("Name"), QObject::tr("Register"), QObject::tr("Type")});
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    tree->header()->setSectionResizeMode(2, QHeaderView::Interactive);
    tree->header()->resizeSection(1, 80);
    tree->header()->resizeSection(2, 80);
    tree->setStyleSheet("background-color:#61656A;");
}

void StyleRow(QTreeWidgetItem* item) {
    item->setFont(0, QFont("Microsoft YaHei", 10, 50, false));
    item->setSizeHint(0, QSize(200, 25));
}

void FillRegisterTree(QTreeWidget* tree, const outpro::MapGroups<outpro::RegisterMapEntity>& groups) {
    for (const auto& [type, group] : groups) {
        auto* top = new QTreeWidgetItem(tree, QStringList{QString::fromStdString(group.first)});
        StyleRow(top);
        for (const auto& value : group.second) {
            auto* row = new QTreeWidgetItem(top, QStringList{QString::fromStdString(value.show_name),
                                                             QString::number(value.register_index),
                                                             QString::fromStdString(value.value_type_show)});
            StyleRow(row);
        }
    }
    ExpandAllFixed(tree);
}

void ExpandAllFixed(QTreeWidget* tree) {
    tree->setItemsExpandable(false);
    tree->expandAll();
}

QFrame* AddTitledFrame(QVBoxLayout* column, const QString& title, QWidget* parent) {
    column->addWidget(new QLabel(title, parent));
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    column->addWidget(frame);
    return frame;
}

AddressLabels AddAddressRows(QGridLayout* grid, QWidget* parent) {
    AddressLabels labels;
    labels.device_name = new QLabel("Dravel-tarnel", parent);
    labels.ip = new QLabel(parent);
    labels.mask = new QLabel(parent);
    labels.gateway = new QLabel(parent);
    const std::pair<QString, QLabel*> rows[] = {{QObject::tr("Device Name:"), labels.device_name},
                                                {QObject::tr("Ip:"), labels.ip},
                                                {QObject::tr("Mask:"), labels.mask},
                                                {QObject::tr("Gateway:"), labels.gateway}};
    int row = 0;
    for (const auto& [title, value] : rows) {
        // The values come from the sensor and the project: shown as they are, never as markup.
        value->setTextFormat(Qt::PlainText);
        grid->addWidget(new QLabel(title, parent), row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    grid->addWidget(new QLabel(parent), 1, 2);
    grid->setColumnStretch(2, 1);
    return labels;
}

void FillAddressLabels(const AddressLabels& labels) {
    if (!IsAlive<FrontendProject>()) {
        return;
    }
    // Filled once: a later change of the project's address leaves the labels.
    if (!labels.ip->text().isEmpty()) {
        return;
    }
    const FrontendProject& project = FrontendProject::Instance();
    labels.ip->setText(QString::fromStdString(project.ip_address));
    labels.mask->setText(QString::fromStdString(project.mask_address));
    labels.gateway->setText(QString::fromStdString(project.gateway_address));
}

FieldBusColumn MakeFieldBusColumn(QWidget* page, QWidget* download, const QString& description) {
    FieldBusColumn made;
    made.column = new QVBoxLayout();
    made.frame = AddTitledFrame(made.column, QObject::tr("Configuration"), page);
    made.column->addWidget(download);
    made.column->addStretch(0);
    auto* settings = new QVBoxLayout(made.frame);
    made.grid = new QGridLayout();
    made.labels = AddAddressRows(made.grid, made.frame);
    settings->addLayout(made.grid);
    auto* label = new QLabel(QObject::tr("<font color = #FFFFFF>%1</font>").arg(description), made.frame);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignJustify);
    label->setFont(QFont("Microsoft YaHei", 10, 50, false));
    settings->addWidget(label);
    return made;
}

QFrame* FrameAround(QWidget* content, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Raised);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 1);
    return frame;
}

void SetTwoColumns(QWidget* page, QLayout* left, QLayout* right) {
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
}

void SetChoiceLayout(QWidget* page, const QString& label, QWidget* box, QWidget* enable, QWidget* stack) {
    auto* top = new QHBoxLayout();
    top->addWidget(new QLabel(label, page), 0);
    top->addWidget(box, 1);
    top->addWidget(enable, 2);
    top->addStretch(3);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->addLayout(top);
    layout->addWidget(stack);
}

void DownloadDescription(QWidget* page, const QString& fileName, const QString& filter,
                         const QString& source) {
    const QStringList homes = QStandardPaths::standardLocations(QStandardPaths::HomeLocation);
    const QString folder = (homes.isEmpty() ? QDir::homePath() : homes.first()) + "/Dravel";
    QDir().mkpath(folder);
    const QString target =
        QFileDialog::getSaveFileName(page, "Save file", folder + "/" + fileName, filter, nullptr);
    if (target.isEmpty()) {
        return;
    }
    const QString problem = CopyDescription(source, target);
    if (!problem.isEmpty()) {
        LogProblem(problem);
        QMessageBox::warning(page, QObject::tr("Download"), problem);
    }
}

QString CopyDescription(const QString& source, const QString& target) {
    const QString from = QDir::current().absoluteFilePath(source);
    if (!QFileInfo::exists(from)) {
        return QObject::tr("The description file %1 was not found.").arg(source);
    }
    // The save dialog asked before an existing file is replaced; copy never overwrites.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        return QObject::tr("%1 could not be replaced.").arg(target);
    }
    if (!QFile::copy(from, target)) {
        return QObject::tr("%1 could not be written.").arg(target);
    }
    return QString();
}

void FillOutputTree(QTreeWidget* tree, const outpro::MapGroups<outpro::ParameterMapEntity>& groups,
                    const outpro::ParamEnableSend& switches, const char* groupColour,
                    const RowMaker& makeRow) {
    for (const auto& [type, group] : groups) {
        if (group.second.empty()) {
            continue;
        }
        CheckBoxTreeWidgetItem* top = makeRow(tree, nullptr, {QString::fromStdString(group.first)});
        top->setFlags(top->flags() & ~Qt::ItemIsSelectable);
        for (int column = 0; column < tree->columnCount(); ++column) {
            top->setBackground(column, QColor(groupColour));
        }
        // The outputs go in under the group while it is out of the tree: a
        // visible tree lays out all its rows again at every row inserted.
        const int place = tree->indexOfTopLevelItem(top);
        tree->takeTopLevelItem(place);
        std::vector<CheckBoxTreeWidgetItem*> rows;
        rows.reserve(group.second.size());
        for (const auto& output : group.second) {
            CheckBoxTreeWidgetItem* row = makeRow(
                tree, top,
                {QString(), QString::fromStdString(output.show_name), QString::number(output.param_id)});
            row->SetOutputId(output.param_id);
            const auto flag = switches.find(output.param_id);
            row->SetChecked(flag != switches.end() && flag->second);
            rows.push_back(row);
        }
        tree->insertTopLevelItem(place, top);
        for (CheckBoxTreeWidgetItem* row : rows) {
            row->ShowCheckBoxInTree();
        }
    }
}

namespace {

bool ShowsOutputs(QTreeWidget* tree, const outpro::MapGroups<outpro::ParameterMapEntity>& groups,
                  const QColor& groupColour) {
    int top = 0;
    for (const auto& [type, group] : groups) {
        if (group.second.empty()) {
            continue;
        }
        if (top >= tree->topLevelItemCount()) {
            return false;
        }
        QTreeWidgetItem* groupRow = tree->topLevelItem(top++);
        if (groupRow->text(0) != QString::fromStdString(group.first) ||
            groupRow->background(0).color() != groupColour ||
            groupRow->childCount() != static_cast<int>(group.second.size())) {
            return false;
        }
        for (int i = 0; i < groupRow->childCount(); ++i) {
            const auto* row = dynamic_cast<const CheckBoxTreeWidgetItem*>(groupRow->child(i));
            const outpro::ParameterMapEntity& output = group.second[static_cast<std::size_t>(i)];
            if (row == nullptr || row->GetCheckBox() == nullptr || row->childCount() != 0 ||
                row->GetOutputId() != output.param_id ||
                row->text(1) != QString::fromStdString(output.show_name) ||
                row->text(2) != QString::number(output.param_id)) {
                return false;
            }
        }
    }
    return top == tree->topLevelItemCount();
}

}  // namespace

bool RefreshOutputTree(QTreeWidget* tree, const outpro::MapGroups<outpro::ParameterMapEntity>& groups,
                       const outpro::ParamEnableSend& switches, const char* groupColour) {
    if (tree->topLevelItemCount() == 0 || !ShowsOutputs(tree, groups, QColor(groupColour))) {
        return false;
    }
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* groupRow = tree->topLevelItem(g);
        for (int i = 0; i < groupRow->childCount(); ++i) {
            auto* row = static_cast<CheckBoxTreeWidgetItem*>(groupRow->child(i));
            const auto flag = switches.find(row->GetOutputId());
            row->SetChecked(flag != switches.end() && flag->second);
        }
    }
    return true;
}

outpro::ParamEnableSend CollectSwitches(QTreeWidget* tree) {
    outpro::ParamEnableSend switches;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        if (item->childCount() == 0) {
            if (auto* row = dynamic_cast<CheckBoxTreeWidgetItem*>(item); row && row->GetCheckBox()) {
                switches[row->GetOutputId()] = row->IsChecked();
            }
            return;
        }
        for (int i = 0; i < item->childCount(); ++i) {
            walk(item->child(i));
        }
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        walk(tree->topLevelItem(i));
    }
    return switches;
}

}  // namespace Quorvane::ui::protocolpage
