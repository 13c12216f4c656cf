#pragma once

// What the output pages share: the exclusive-channel check, making and
// sending a settings command, finding a protocol object of the right kind
// (one log line when it is missing), the look of their trees and the
// output-selection rows. GUI thread only.

#include "model/outpro/IProtocol.h"
#include "model/outpro/MapGroups.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLayout;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;

namespace Quorvane::command {
class VekCommand;
}

namespace Quorvane::ui {

class CheckBoxTreeWidgetItem;

namespace protocolpage {

using ProtocolGroup = std::map<std::uint8_t, std::shared_ptr<outpro::IProtocol>>;

// True when a change may go out now (a stored busy handler runs instead).
bool IsExclusiveChannelIdle();
// A new command by GUID, empty when the factory is not running or makes another class.
std::shared_ptr<command::VekCommand> CreateCommandByGuid(const char* guid);
template <class T>
std::shared_ptr<T> CreateCommand(const char* guid) {
    return std::dynamic_pointer_cast<T>(CreateCommandByGuid(guid));
}
// Route 0, no completion handler; false when it could not be handed over.
bool SendCommand(const std::shared_ptr<command::VekCommand>& command);

void LogProblem(const QString& text);
// The manager's group of type, empty when the manager is not running or lacks it.
ProtocolGroup CurrentGroup(std::uint8_t type);
std::shared_ptr<outpro::IProtocol> CurrentProtocol(std::uint8_t type, std::uint8_t subType);

// The object as T; empty, with one log line naming page, for none or another kind.
template <class T>
std::shared_ptr<T> As(const std::shared_ptr<outpro::IProtocol>& protocol, const char* page) {
    auto typed = std::dynamic_pointer_cast<T>(protocol);
    if (!typed) {
        LogProblem(QString("%1: no protocol object of its kind; the page is disabled").arg(page));
    }
    return typed;
}

// Text from the sensor made safe for a rich-text label.
QString Escaped(const std::string& text);

// Header height, alternating rows, fixed sections, edits by key only.
void StyleTree(QTreeWidget* tree);
// "Name", "Register", "Type"; the first stretches, the others 80 pixels.
void StyleRegisterTree(QTreeWidget* tree);
// The row font and size hint on column 0.
void StyleRow(QTreeWidgetItem* item);
// One group row per group in ascending group type (empty ones too), one row per value.
void FillRegisterTree(QTreeWidget* tree, const outpro::MapGroups<outpro::RegisterMapEntity>& groups);
// Items not collapsible by the user, all expanded.
void ExpandAllFixed(QTreeWidget* tree);

// "Configuration" or "Map" above a raised panel frame; returns the frame.
QFrame* AddTitledFrame(QVBoxLayout* column, const QString& title, QWidget* parent);

// A raised panel frame holding content (stretch 1) without margins.
QFrame* FrameAround(QWidget* content, QWidget* parent);
// page's layout: left and right side by side, each with stretch 1, no margins.
void SetTwoColumns(QWidget* page, QLayout* left, QLayout* right);
// page's layout: the row of label, box and "Enable" above stack.
void SetChoiceLayout(QWidget* page, const QString& label, QWidget* box, QWidget* enable, QWidget* stack);

// The field-bus pages' device and address block: "Device Name:", "Ip:",
// "Mask:", "Gateway:" in grid rows 0-3, values in column 1, column 2 stretching.
struct AddressLabels {
    QLabel* device_name = nullptr;
    QLabel* ip = nullptr;
    QLabel* mask = nullptr;
    QLabel* gateway = nullptr;
};
AddressLabels AddAddressRows(QGridLayout* grid, QWidget* parent);
// The project's addresses, filled while the IP label is still empty; later redraws leave them.
void FillAddressLabels(const AddressLabels& labels);
// The field-bus pages' left column: "Configuration" above a frame with the
// address grid and the description, then the download button.
struct FieldBusColumn {
    QVBoxLayout* column = nullptr;
    QGridLayout* grid = nullptr;
    QFrame* frame = nullptr;
    AddressLabels labels;
};
FieldBusColumn MakeFieldBusColumn(QWidget* page, QWidget* download, const QString& description);
// Asks where to save fileName (under the home folder's "Dravel") and copies
// source (relative to the working directory) there, replacing a file the
// user agreed to replace. A missing source or a failed copy gives a message
// box and a log line.
void DownloadDescription(QWidget* page, const QString& fileName, const QString& filter,
                         const QString& source);
// The copy step: source as above, target replaced; empty on success, else the problem.
QString CopyDescription(const QString& source, const QString& target);

// Group rows for the non-empty groups in ascending type (not selectable,
// groupColour behind every column), an output row per output with an empty
// check column, its show name and, with idColumn, its id; checked from
// switches (no entry: unchecked). makeRow builds each row.
using RowMaker = std::function<CheckBoxTreeWidgetItem*(QTreeWidget*, QTreeWidgetItem*, const QStringList&)>;
void FillOutputTree(QTreeWidget* tree, const outpro::MapGroups<outpro::ParameterMapEntity>& groups,
                    const outpro::ParamEnableSend& switches, const char* groupColour,
                    const RowMaker& makeRow);
// When the tree holds just the rows FillOutputTree would make for groups
// (group rows and outputs, names and ids, in order), sets their switches,
// leaves no row current or selected, as a cleared tree would, and returns
// true; making a thousand row widgets anew costs far more. Otherwise false
// with the tree untouched.
bool RefreshOutputTree(QTreeWidget* tree, const outpro::MapGroups<outpro::ParameterMapEntity>& groups,
                       const outpro::ParamEnableSend& switches, const char* groupColour);
// The send switch of every row without children, by its output id.
outpro::ParamEnableSend CollectSwitches(QTreeWidget* tree);

}  // namespace protocolpage

}  // namespace Quorvane::ui
