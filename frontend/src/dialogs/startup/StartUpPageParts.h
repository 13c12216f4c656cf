#pragma once

// Pieces the start-up page and its stacked pages build alike.

#include "dialogs/startup/NetworkSegment.h"

#include <QString>
#include <QStringList>

class QLabel;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

namespace Quorvane::ui {

class DisableScrollComboBox;
class RibbonTreeItemSensorSysLayoutEdit;

struct AdapterRow {
    QLabel* segment_label = nullptr;
    DisableScrollComboBox* box = nullptr;
};

// The hidden segment warning and the "Adapter:" row under it.
AdapterRow AddAdapterRow(QWidget* owner, QVBoxLayout* layout);
// One row per adapter label, without change signals.
void FillAdapterBox(DisableScrollComboBox* box, const AdapterList& adapters);
// The different-segment warning.
QString SegmentWarningText(const QString& localIp, const QString& sensorIp);
// The group row, made at the top level when missing.
RibbonTreeItemSensorSysLayoutEdit* EnsureTreeGroup(QTreeWidget* tree,
                                                   RibbonTreeItemSensorSysLayoutEdit*& group,
                                                   const QString& text);

}  // namespace Quorvane::ui
