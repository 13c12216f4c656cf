#pragma once

// A property browser that lays properties out as grid rows: the name in the
// first column, the editor (or the value text) in the second. A property with
// sub-properties becomes a checkable group button that opens a framed box of
// its sub-rows, to any depth.

#include "propertybrowser/QtAbstractPropertyBrowser.h"

#include <memory>

namespace Quorvane::ui {

struct QtButtonPropertyBrowserPrivate;

class QtButtonPropertyBrowser : public QtAbstractPropertyBrowser {
    Q_OBJECT

public:
    explicit QtButtonPropertyBrowser(QWidget* parent = nullptr);
    ~QtButtonPropertyBrowser() override;

signals:
    void preCollapsed(QtBrowserItem* item);
    void collapsed(QtBrowserItem* item);
    void postCollapsed(QtBrowserItem* item);
    void preExpanded(QtBrowserItem* item);
    void expanded(QtBrowserItem* item);
    void postExpanded(QtBrowserItem* item);

protected:
    void itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem) override;
    void itemRemoved(QtBrowserItem* item) override;
    void itemChanged(QtBrowserItem* item) override;

private slots:
    void slotUpdate();
    void slotEditorDestroyed();
    void slotToggled(bool);

private:
    friend struct QtButtonPropertyBrowserPrivate;
    std::unique_ptr<QtButtonPropertyBrowserPrivate> d_;
};

}  // namespace Quorvane::ui
