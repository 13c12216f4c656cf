#pragma once

// Test support: a browser that records what the core tells it.

#include "propertybrowser/QtAbstractPropertyBrowser.h"

#include <QString>
#include <QStringList>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace Quorvane::ui::testing {

// Records "+name<after" for an insertion, "-name" for a removal and
// "~name" for a change; names are the properties' names.
class RecordingBrowser : public QtAbstractPropertyBrowser {
public:
    QStringList events;

    using QtAbstractPropertyBrowser::createEditor;

protected:
    void itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem) override {
        events << "+" + item->property()->propertyName() + "<" +
                      (afterItem != nullptr ? afterItem->property()->propertyName() : QString());
    }
    void itemRemoved(QtBrowserItem* item) override { events << "-" + item->property()->propertyName(); }
    void itemChanged(QtBrowserItem* item) override { events << "~" + item->property()->propertyName(); }
};

}  // namespace Quorvane::ui::testing
