#pragma once

// A property browser that lays properties out as grid rows: the name in the
// first column, the editor (or the value text) in the second. A property with
// sub-properties becomes a checkable group button that opens a framed box of
// its sub-rows, to any depth.
//
// A row asks for its editor once it is on screen: its groups open and its
// cell inside the part of the browser that can be seen. Up to a screenful of
// rows that come into sight in one turn of the event loop get theirs at once;
// the others when a paint shows where they stand. Making a styled editor for
// every row of a large tool up front took most of the time of showing it.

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
    void paintEvent(QPaintEvent* event) override;
    // Every row asks for its editor when it is inserted, seen or not: the
    // benchmark's reference for the cost of making them all.
    void MakeEditorsUpFront(bool upFront);

private slots:
    void slotUpdate();
    void slotEditorDestroyed();
    void slotToggled(bool);

private:
    friend struct QtButtonPropertyBrowserPrivate;
    std::unique_ptr<QtButtonPropertyBrowserPrivate> d_;
};

}  // namespace Quorvane::ui
