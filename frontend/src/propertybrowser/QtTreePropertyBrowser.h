#pragma once

// The two-column tree browser ("Property", "Value") in which tool parameters
// and features are edited; the value cell hosts the editor that the
// property's factory makes, opened by key, click or hover.

#include "propertybrowser/QtAbstractPropertyBrowser.h"

#include <memory>

class QModelIndex;
class QTreeWidget;
class QTreeWidgetItem;

namespace Quorvane::ui {

struct QtTreePropertyBrowserPrivate;

class QtTreePropertyBrowser : public QtAbstractPropertyBrowser {
    Q_OBJECT
    Q_PROPERTY(int indentation READ indentation WRITE setIndentation)
    Q_PROPERTY(bool rootIsDecorated READ rootIsDecorated WRITE setRootIsDecorated)
    Q_PROPERTY(bool alternatingRowColors READ alternatingRowColors WRITE setAlternatingRowColors)
    Q_PROPERTY(bool headerVisible READ isHeaderVisible WRITE setHeaderVisible)
    Q_PROPERTY(ResizeMode resizeMode READ resizeMode WRITE setResizeMode)
    Q_PROPERTY(int splitterPosition READ splitterPosition WRITE setSplitterPosition)
    Q_PROPERTY(bool propertiesWithoutValueMarked READ propertiesWithoutValueMarked WRITE
                   setPropertiesWithoutValueMarked)

public:
    enum ResizeMode { Interactive = 0, Stretch = 1, Fixed = 2, ResizeToContents = 3 };
    Q_ENUM(ResizeMode)

    explicit QtTreePropertyBrowser(QWidget* parent = nullptr);
    ~QtTreePropertyBrowser() override;

    int indentation() const;
    void setIndentation(int indentation);
    bool rootIsDecorated() const;
    void setRootIsDecorated(bool show);
    bool alternatingRowColors() const;
    void setAlternatingRowColors(bool enable);
    bool isHeaderVisible() const;
    void setHeaderVisible(bool visible);
    ResizeMode resizeMode() const;
    void setResizeMode(ResizeMode mode);
    int splitterPosition() const;
    void setSplitterPosition(int position);
    bool propertiesWithoutValueMarked() const;
    void setPropertiesWithoutValueMarked(bool mark);

    void editItem(QtBrowserItem* item);
    void HighlightCurrentEditor();
    // Hides the header; false leaves it as it is (headerVisible shows it).
    void setHeaderHidden(bool hidden);
    void SetEditOnHover(bool enable);
    // Row height for items inserted from now on.
    void SetRowOption(int rowHeight);
    int VisibleRowCount() const;

    // The tree item showing a browser item, null when none (tests, panels).
    QTreeWidgetItem* treeItem(QtBrowserItem* item) const;
    QTreeWidget* treeWidget() const;

signals:
    void collapsed(QtBrowserItem* item);
    void expanded(QtBrowserItem* item);

protected:
    void itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem) override;
    void itemRemoved(QtBrowserItem* item) override;
    void itemChanged(QtBrowserItem* item) override;

private slots:
    void slotCollapsed(const QModelIndex& index);
    void slotExpanded(const QModelIndex& index);
    void slotCurrentBrowserItemChanged(QtBrowserItem* item);
    void slotCurrentTreeItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

private:
    friend struct QtTreePropertyBrowserPrivate;
    friend class QtPropertyEditorView;
    friend class QtPropertyEditorDelegate;
    std::unique_ptr<QtTreePropertyBrowserPrivate> d_;
};

}  // namespace Quorvane::ui
