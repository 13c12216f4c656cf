#include "dialogs/startup/StartUpPageParts.h"

#include "common/desktop/RibbonInputs.h"
#include "common/desktop/RibbonTreeItemSensorSysLayoutEdit.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Quorvane::ui {

AdapterRow AddAdapterRow(QWidget* owner, QVBoxLayout* layout) {
    AdapterRow row;
    row.segment_label = new QLabel(owner);
    row.segment_label->setObjectName("segment_label");
    row.segment_label->hide();
    layout->addWidget(row.segment_label);
    auto* line = new QHBoxLayout();
    line->setSpacing(0);
    line->addWidget(new QLabel(QCoreApplication::translate("Quorvane::ui::StartUp", "Adapter:"), owner));
    row.box = new DisableScrollComboBox(owner);
    row.box->setObjectName("adapter_list");
    line->addWidget(row.box, 1);
    layout->addLayout(line);
    return row;
}

void FillAdapterBox(DisableScrollComboBox* box, const AdapterList& adapters) {
    box->blockSignals(true);
    box->clear();
    for (const LocalAdapter& adapter : adapters) {
        box->addItem(adapter.label);
    }
    box->blockSignals(false);
}

QString SegmentWarningText(const QString& localIp, const QString& sensorIp) {
    const char* context = "Quorvane::ui::StartUp";
    return QCoreApplication::translate(context, "The LOCAL IP address ") + localIp + " " +
           QCoreApplication::translate(context, "and sensor IP address ") + sensorIp + " " +
           QCoreApplication::translate(context, "are on different network segments");
}

RibbonTreeItemSensorSysLayoutEdit* EnsureTreeGroup(QTreeWidget* tree,
                                                   RibbonTreeItemSensorSysLayoutEdit*& group,
                                                   const QString& text) {
    if (group == nullptr) {
        group = new RibbonTreeItemSensorSysLayoutEdit(tree, QStringList{text});
        tree->addTopLevelItem(group);
        tree->setItemsExpandable(false);
        tree->expandAll();
    }
    return group;
}

}  // namespace Quorvane::ui
