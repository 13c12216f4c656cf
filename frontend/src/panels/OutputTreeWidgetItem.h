#pragma once

// The rows of the output-selection trees: one check-box row base, and the
// three pages' row classes, which name themselves in their signal.

#include <QObject>
#include <QStringList>
#include <QTreeWidgetItem>

#include <cstdint>

class QCheckBox;
class QTreeWidget;

namespace Quorvane::ui {

// A group row (no check box) when parentItem is null; otherwise an output
// row under it with a 15 x 15 check box in column 0 and the output id.
class CheckBoxTreeWidgetItem : public QObject, public QTreeWidgetItem {
    Q_OBJECT

public:
    CheckBoxTreeWidgetItem(QTreeWidget* tree, QTreeWidgetItem* parentItem, const QStringList& texts);
    ~CheckBoxTreeWidgetItem() override;
    std::uint64_t GetOutputId() const { return output_id_; }
    void SetOutputId(std::uint64_t id) { output_id_ = id; }
    QCheckBox* GetCheckBox() const { return check_box_; }
    bool IsChecked() const;
    void SetChecked(bool checked);
    // A row made under a group row that was not in a tree yet holds its
    // check box back; this puts it into the tree the row is in now.
    void ShowCheckBoxInTree();

signals:
    void signalRowChecked(CheckBoxTreeWidgetItem* row, bool checked);

private:
    QCheckBox* check_box_ = nullptr;
    QWidget* held_back_ = nullptr;
    std::uint64_t output_id_ = 0;
};

class EAsciiTreeWidgetItem : public CheckBoxTreeWidgetItem {
    Q_OBJECT
public:
    EAsciiTreeWidgetItem(QTreeWidget* tree, QTreeWidgetItem* parentItem, const QStringList& texts);
signals:
    void signalItemChecked(EAsciiTreeWidgetItem* listWidget, bool checked);
};

class AsciiTreeWidgetItem : public CheckBoxTreeWidgetItem {
    Q_OBJECT
public:
    AsciiTreeWidgetItem(QTreeWidget* tree, QTreeWidgetItem* parentItem, const QStringList& texts);
signals:
    void signalItemChecked(AsciiTreeWidgetItem* listWidget, bool checked);
};

class DigitalTreeWidgetItem : public CheckBoxTreeWidgetItem {
    Q_OBJECT
public:
    DigitalTreeWidgetItem(QTreeWidget* tree, QTreeWidgetItem* parentItem, const QStringList& texts);
signals:
    void signalItemChecked(DigitalTreeWidgetItem* listWidget, bool checked);
};

}  // namespace Quorvane::ui
