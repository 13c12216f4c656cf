#pragma once

// Creates and tracks the value editors of the tree property browser and
// paints its cells.

#include <QItemDelegate>
#include <QMap>

class QTreeWidgetItem;

namespace Quorvane::ui {

class QtProperty;
struct QtTreePropertyBrowserPrivate;

class QtPropertyEditorDelegate : public QItemDelegate {
    Q_OBJECT

public:
    explicit QtPropertyEditorDelegate(QObject* parent = nullptr);

    void SetBrowserPrivate(QtTreePropertyBrowserPrivate* browser) { browser_ = browser; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Editors write through their managers; nothing moves between editor and model.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    bool eventFilter(QObject* object, QEvent* event) override;

    // Schedules the deletion of the property's open editor, if any.
    void closeEditor(QtProperty* property);
    QTreeWidgetItem* editedItem() const { return editedItem_; }
    QWidget* editor(QtProperty* property) const { return propertyToEditor_.value(property, nullptr); }
    int trackedEditorCount() const { return editorToProperty_.size(); }

protected:
    void drawDecoration(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                        const QPixmap& pixmap) const override;
    void drawDisplay(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                     const QString& text) const override;

private slots:
    void slotEditorDestroyed(QObject* object);

private:
    mutable QMap<QtProperty*, QWidget*> propertyToEditor_;
    // Keyed by object identity: in destroyed() the widget part is already gone.
    mutable QMap<QObject*, QtProperty*> editorToProperty_;
    QtTreePropertyBrowserPrivate* browser_ = nullptr;
    mutable QTreeWidgetItem* editedItem_ = nullptr;
    mutable QWidget* editedWidget_ = nullptr;
    mutable bool disablePainting_ = false;
};

}  // namespace Quorvane::ui
