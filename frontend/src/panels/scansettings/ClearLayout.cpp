/*
 * Takes items off the front until none is left; deleting an item also frees a nested layout,
 * because in Qt a layout is its own item.
 */
#include "panels/scansettings/ClearLayout.h"

#include <QLayout>
#include <QWidget>

namespace Quorvane::ui {

void ClearLayout(QLayout* layout) {
    if (!layout) {
        return;
    }
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->disconnect();
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            ClearLayout(inner);
        }
        delete item;
    }
}

}  // namespace Quorvane::ui
