#pragma once

// The tree of the tree property browser: draws the rows with their grid
// lines and turns keys, clicks and mouse movement into editing.

#include "common/desktop/RibbonTreeWidget.h"

namespace Quorvane::ui {

struct QtTreePropertyBrowserPrivate;

class QtPropertyEditorView : public RibbonTreeWidget {
    Q_OBJECT

public:
    explicit QtPropertyEditorView(QWidget* parent = nullptr);

    void SetBrowserPrivate(QtTreePropertyBrowserPrivate* browser) { browser_ = browser; }
    void SetEditOnHover(bool enable) { editOnHover_ = enable; }
    bool EditOnHover() const { return editOnHover_; }
    QTreeWidgetItem* ItemFromIndex(const QModelIndex& index) const { return itemFromIndex(index); }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QtTreePropertyBrowserPrivate* browser_ = nullptr;
    bool editOnHover_ = false;
};

}  // namespace Quorvane::ui
