#pragma once

// Test support: a browser that records what the core tells it.

#include "propertybrowser/QtAbstractEditorFactory.h"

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

// One factory kind bound to its manager in a recording browser, with a host
// widget for the editors.
template <class Manager, class Factory>
struct FactoryBench {
    Manager manager;
    Factory factory;
    RecordingBrowser browser;
    QWidget host;
    QtProperty* property;

    FactoryBench() : property(manager.addProperty("p")) {
        browser.setFactoryForManager(&manager, &factory);
        host.resize(400, 40);
    }
    QWidget* Editor() {
        QWidget* editor = browser.createEditor(property, &host);
        host.show();
        return editor;
    }
};

}  // namespace Quorvane::ui::testing
