/*
 * Shows a property tree as nested grids: a row has a name label or, once it has children, a button
 * that opens a framed inner grid below it. The item callbacks keep rows, widgets and lookup maps
 * in step with the item tree. An editor that a factory can make may be put off; its row then waits
 * until its group opens within the turn's share, or until a queued view pass finds it in the
 * visible area. Changes to the rows of a visible browser first freeze the grids, and one queued
 * call then lays them all out.
 */
#include "propertybrowser/QtButtonPropertyBrowser.h"

#include "propertybrowser/FactoryConnections.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <vector>

namespace Quorvane::ui {

namespace {

// One line of the browser. button, container and layout exist together while the row is a group,
// and label takes the button's place otherwise; a former group has neither until slotUpdate runs.
// widgetLabel is a child of the editor. children is kept in display order, since grid positions
// are computed from it.
struct ButtonBrowserRow {
    QWidget* widget = nullptr;
    QLabel* label = nullptr;
    QLabel* widgetLabel = nullptr;
    QLabel* valueLabel = nullptr;
    QToolButton* button = nullptr;
    QFrame* container = nullptr;
    QGridLayout* layout = nullptr;
    ButtonBrowserRow* parent = nullptr;
    QList<ButtonBrowserRow*> children;
    // True while the container occupies the grid row directly under this one.
    bool expanded = false;
    // A factory is bound for the property but the row is not on screen yet.
    bool editorPending = false;
};

// Moves every item of the grid at or below row one row down.
void OpenGridRow(QGridLayout* layout, int row) {
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    // Items are collected first and placed afterwards, so a moved item is not met twice. The loop
    // runs backwards because takeAt shifts the indexes of later items.
    std::vector<Placed> moved;
    for (int i = layout->count() - 1; i >= 0; --i) {
        int r = 0, c = 0, rs = 0, cs = 0;
        layout->getItemPosition(i, &r, &c, &rs, &cs);
        if (r >= row) {
            moved.push_back({layout->takeAt(i), r + 1, c, rs, cs});
        }
    }
    for (const Placed& placed : moved) {
        layout->addItem(placed.item, placed.row, placed.column, placed.rowSpan, placed.columnSpan);
    }
}

// Moves every item of the grid below row one row up.
void CloseGridRow(QGridLayout* layout, int row) {
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    // The closed row must already be empty. Closing row 2 brings the items of row 3 to row 2, but
    // an item still in row 2 stays there and would share its cell with them.
    std::vector<Placed> moved;
    for (int i = layout->count() - 1; i >= 0; --i) {
        int r = 0, c = 0, rs = 0, cs = 0;
        layout->getItemPosition(i, &r, &c, &rs, &cs);
        if (r > row) {
            moved.push_back({layout->takeAt(i), r - 1, c, rs, cs});
        }
    }
    for (const Placed& placed : moved) {
        layout->addItem(placed.item, placed.row, placed.column, placed.rowSpan, placed.columnSpan);
    }
}

}  // namespace

struct QtButtonPropertyBrowserPrivate {
    QtButtonPropertyBrowser* q = nullptr;
    std::map<QtBrowserItem*, ButtonBrowserRow*> indexToItem;
    // A row enters this map at the end of itemInserted and leaves it early in itemRemoved. The
    // walks over children skip a row that is not in it, because it has no item to ask yet.
    std::map<ButtonBrowserRow*, QtBrowserItem*> itemToIndex;
    std::map<const QObject*, ButtonBrowserRow*> widgetToItem;
    std::map<const QObject*, ButtonBrowserRow*> buttonToItem;
    QGridLayout* mainLayout = nullptr;
    QList<ButtonBrowserRow*> children;
    // Rows that lost their last child and wait for slotUpdate to give them a name label again.
    QList<ButtonBrowserRow*> recreateQueue;
    // A button without a group looks through every button under its
    // parent each time it is unchecked; in one group it does not.
    QButtonGroup* buttons = nullptr;
    // While true the grids do not lay out: every row inserted or group
    // opened in a shown browser would lay out all the rows around it again.
    // They lay out once, at the next turn of the event loop, before painting.
    // A held grid does not see its widgets go: they are taken out first.
    bool layoutsHeld = false;
    bool editorsUpFront = false;
    // The number of rows with editorPending set. Flag and count have to change together: at zero,
    // view passes are no longer queued.
    int pendingEditors = 0;
    // Editors still to be made at once in this turn of the event loop.
    int editorsThisTurn = 0;
    bool turnStarted = false;
    // The largest height hint of the editors made so far. It never shrinks, and a larger value
    // lowers the number of editors allowed per turn.
    int tallestEditor = 0;
    bool viewPassQueued = false;

    void HoldLayouts() {
        // Several changes in one turn share a single hold, so one release is queued however often
        // this is called. A hidden browser needs no hold. With q as the context, the queued call
        // is dropped if the browser is destroyed first.
        if (layoutsHeld || !q->isVisible()) {
            return;
        }
        layoutsHeld = true;
        mainLayout->setEnabled(false);
        SetLayoutsEnabled(children, false);
        QMetaObject::invokeMethod(
            q, [this] { ReleaseLayouts(); }, Qt::QueuedConnection);
    }

    static void SetLayoutsEnabled(const QList<ButtonBrowserRow*>& rows, bool enabled) {
        for (ButtonBrowserRow* row : rows) {
            if (row->layout != nullptr) {
                row->layout->setEnabled(enabled);
                SetLayoutsEnabled(row->children, enabled);
            }
        }
    }

    // Inner grids first, so each outer one places boxes that know their size.
    static void ActivateShown(const QList<ButtonBrowserRow*>& rows) {
        for (ButtonBrowserRow* row : rows) {
            if (row->layout != nullptr) {
                ActivateShown(row->children);
                row->layout->setEnabled(true);
                // A grid in a closed group is only enabled here; Qt activates it when its
                // container is shown.
                if (row->container->isVisible()) {
                    row->layout->activate();
                }
            }
        }
    }

    void ReleaseLayouts() {
        if (!layoutsHeld) {
            return;
        }
        layoutsHeld = false;
        ActivateShown(children);
        mainLayout->setEnabled(true);
        mainLayout->activate();
        // The rows have just got their final places, which the view pass reads. Editors made by
        // that pass hold the layouts again and so lead to another pass; one that makes none holds
        // nothing, and the chain ends.
        QueueViewPass();
    }

    // An open group takes two grid rows, its own and the one of its container.
    static int RowSpan(const ButtonBrowserRow* row) {
        return row->container != nullptr && row->expanded ? 2 : 1;
    }

    // Adds up the spans of the siblings in front, so list positions and grid rows differ once a
    // group is open: after an open group and a plain row, the third sibling is in grid row 3. The
    // row must still be in its sibling list, otherwise the result is -1.
    int RowIndex(const ButtonBrowserRow* row) const {
        const QList<ButtonBrowserRow*>& siblings = row->parent != nullptr ? row->parent->children : children;
        int index = 0;
        for (const ButtonBrowserRow* sibling : siblings) {
            if (sibling == row) {
                return index;
            }
            index += RowSpan(sibling);
        }
        return -1;
    }

    // For a sub-row this is null until MakeGroup has run on the parent.
    QGridLayout* GridOf(const ButtonBrowserRow* row) const {
        return row->parent != nullptr ? row->parent->layout : mainLayout;
    }
    QWidget* ParentWidgetOf(const ButtonBrowserRow* row) const {
        return row->parent != nullptr ? static_cast<QWidget*>(row->parent->container) : q;
    }

    // A row whose editor is still to come keeps its value cell.
    static bool HasValueCell(const ButtonBrowserRow* row) {
        return row->widget != nullptr || row->valueLabel != nullptr || row->editorPending;
    }

    QLabel* MakeNameLabel(ButtonBrowserRow* row, int gridRow) {
        auto* label = new QLabel(ParentWidgetOf(row));
        label->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
        GridOf(row)->addWidget(label, gridRow, 0, 1, HasValueCell(row) ? 1 : 2);
        return label;
    }

    // The extra text sits inside the editor, at the end of its box layout. Without an editor, or
    // with one that has another kind of layout, widgetLabel stays null and the text is not shown.
    void AddExtraLabel(ButtonBrowserRow* row) {
        if (row->widget == nullptr) {
            return;
        }
        if (auto* box = qobject_cast<QBoxLayout*>(row->widget->layout())) {
            row->widgetLabel = new QLabel(row->widget);
            box->addWidget(row->widgetLabel, 0);
        }
    }

    // Turns a plain row into a group when its first sub-row arrives: the button takes over the
    // cell of the name label, and the container starts hidden and outside the grid until
    // SetExpanded places it. The row leaves the recreate queue, or slotUpdate would add a name
    // label beside the new button.
    void MakeGroup(ButtonBrowserRow* row) {
        recreateQueue.removeAll(row);
        const int gridRow = RowIndex(row);
        QGridLayout* grid = GridOf(row);
        row->container = new QFrame(ParentWidgetOf(row));
        row->container->setFrameShape(QFrame::Panel);
        row->container->setFrameShadow(QFrame::Raised);
        row->container->setObjectName(QStringLiteral("frame_con"));
        row->container->hide();
        row->layout = new QGridLayout(row->container);
        // A grid created during a hold has to join it; ReleaseLayouts enables it with the others.
        row->layout->setEnabled(!layoutsHeld);
        row->button = new QToolButton(ParentWidgetOf(row));
        row->button->setCheckable(true);
        row->button->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
        row->button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        row->button->setArrowType(Qt::DownArrow);
        row->button->setIconSize(QSize(4, 16));
        row->button->setStyleSheet(
            QStringLiteral("QToolButton{background-color:rgb(109,109,109);}QToolButton::checked{background-"
                           "color:rgb(109,109,109);}"));
        buttonToItem[row->button] = row;
        buttons->addButton(row->button);
        // clicked comes from the user's action and not from setChecked, so SetExpanded can adjust
        // the button without running slotToggled.
        ConnectChecked(row->button, SIGNAL(clicked(bool)), q, SLOT(slotToggled(bool)));
        // A row that was a group until this turn has no name label yet: it
        // would come back from the event loop (slotUpdate).
        if (row->label != nullptr) {
            grid->removeWidget(row->label);
            delete row->label;
            row->label = nullptr;
        }
        delete row->widgetLabel;
        row->widgetLabel = nullptr;
        grid->addWidget(row->button, gridRow, 0, 1, HasValueCell(row) ? 1 : 2);
        // This opens the group at once if its property is marked expanded. The sub-row being
        // inserted is then already in children but not yet in the maps.
        Refresh(row);
    }

    static void SetUnderlined(QWidget* widget, bool underlined) {
        // A font set passes down through every widget inside, also unchanged.
        if (widget->font().underline() == underlined) {
            return;
        }
        QFont font = widget->font();
        font.setUnderline(underlined);
        widget->setFont(font);
    }

    // Name, tips and enabled state of a name label or group button.
    template <class Widget>
    static void ShowName(Widget* widget, const QtProperty* property) {
        SetUnderlined(widget, property->isModified());
        widget->setText(property->propertyName());
        // These setters send their change events also for an equal text.
        if (widget->toolTip() != property->toolTip()) {
            widget->setToolTip(property->toolTip());
        }
        if (widget->statusTip() != property->statusTip()) {
            widget->setStatusTip(property->statusTip());
        }
        if (widget->whatsThis() != property->whatsThis()) {
            widget->setWhatsThis(property->whatsThis());
        }
        widget->setEnabled(property->isEnabled());
    }

    // The row must be in itemToIndex, as at() throws otherwise. Expansion comes last and follows
    // the property's flag; for a row that is no group, SetExpanded does nothing.
    void Refresh(ButtonBrowserRow* row) {
        QtProperty* property = itemToIndex.at(row)->property();
        if (row->button != nullptr) {
            ShowName(row->button, property);
            row->button->setVisible(property->isVisible());
        }
        if (row->label != nullptr) {
            ShowName(row->label, property);
        }
        RefreshValueCell(row, property);
        SetExpanded(row, property->isExpanded());
    }

    // The extra text, value label and editor of a row.
    static void RefreshValueCell(ButtonBrowserRow* row, const QtProperty* property) {
        if (row->widgetLabel != nullptr) {
            SetUnderlined(row->widgetLabel, property->isModified());
            row->widgetLabel->setText(property->extraText());
            row->widgetLabel->setVisible(!property->extraText().isEmpty());
        }
        if (row->valueLabel != nullptr) {
            // A modified property is marked by underlining its name and extra text; the value
            // label and the editor are kept plain.
            SetUnderlined(row->valueLabel, false);
            row->valueLabel->setText(property->valueText());
            row->valueLabel->setToolTip(property->valueText());
            row->valueLabel->setEnabled(property->isEnabled());
        }
        if (row->widget != nullptr) {
            SetUnderlined(row->widget, false);
            row->widget->setEnabled(property->isEnabled());
            row->widget->setToolTip(property->valueText());
        }
    }

    // ---- editors made when their rows come on screen ----

    // Every group above the row is open.
    static bool IsShown(const ButtonBrowserRow* row) {
        // Only the groups above count, not scrolling or the browser's own visibility, so a
        // top-level row passes at once.
        for (const ButtonBrowserRow* above = row->parent; above != nullptr; above = above->parent) {
            if (above->container == nullptr || !above->expanded) {
                return false;
            }
        }
        return true;
    }

    // The part of the browser that can be seen, in its own coordinates:
    // inside every parent (a scroll area's viewport among them) and on its
    // screen.
    QRect ViewRect() const {
        if (!q->isVisible()) {
            return {};
        }
        QRect view = q->rect();
        QPoint offset;
        const QWidget* widget = q;
        // offset is the browser's origin as seen from the current ancestor, and shifting the
        // ancestor's rectangle by its negative gives browser coordinates. For a browser 1000 high
        // at y -300 in a viewport 200 high, the viewport becomes y 300 to 499, and that is what
        // remains of the view.
        while (!widget->isWindow() && widget->parentWidget() != nullptr) {
            offset += widget->pos();
            widget = widget->parentWidget();
            view &= widget->rect().translated(-offset);
        }
        if (const QScreen* screen = q->screen()) {
            const QRect onScreen = screen->geometry();
            view &= QRect(q->mapFromGlobal(onScreen.topLeft()), onScreen.size());
        }
        return view;
    }

    // True while a row that comes on screen in this turn of the event loop
    // may still make its editor at once: about as many as fit on the screen.
    bool TakeTurnEditor() {
        if (!turnStarted) {
            turnStarted = true;
            const QScreen* screen = q->screen();
            int height = ViewRect().height();
            // Before the browser is shown the view is empty, so the screen height stands in for
            // it. If there is no screen either, the height stays 0 and the share is one editor.
            if (height <= 0 && screen != nullptr) {
                height = screen->availableGeometry().height();
            }
            const int rowHeight =
                std::max(q->fontMetrics().height(), tallestEditor) + mainLayout->verticalSpacing();
            // With a height of 600, a tallest editor of 24 and a spacing of 6, this gives 600 / 30
            // + 1 = 21 editors. The extra one covers a partly visible row, and the lower bound of
            // 1 prevents a division by zero.
            editorsThisTurn = height / std::max(1, rowHeight) + 1;
            QMetaObject::invokeMethod(
                q, [this] { turnStarted = false; }, Qt::QueuedConnection);
        }
        if (editorsThisTurn <= 0) {
            return false;
        }
        --editorsThisTurn;
        return true;
    }

    // Registers the editor so that slotEditorDestroyed can find its row if the editor is deleted
    // from elsewhere. A group row gets no extra label, just as MakeGroup removes an existing one.
    void AdoptEditor(ButtonBrowserRow* row, QWidget* editor) {
        row->widget = editor;
        tallestEditor = std::max(tallestEditor, editor->sizeHint().height());
        ConnectChecked(editor, SIGNAL(destroyed()), q, SLOT(slotEditorDestroyed()));
        widgetToItem[editor] = row;
        if (row->button == nullptr) {
            AddExtraLabel(row);
        }
    }

    // Asks for the editor of a row already in its grid row; without one the
    // value cell becomes the value label, or the name takes both columns.
    void MakeEditor(ButtonBrowserRow* row, int gridRow) {
        // Flag and count go down whichever branch follows, so a row is asked only once, even if it
        // gets no editor.
        row->editorPending = false;
        --pendingEditors;
        HoldLayouts();
        QtProperty* property = itemToIndex.at(row)->property();
        QGridLayout* grid = GridOf(row);
        if (QWidget* editor = q->createEditor(property, ParentWidgetOf(row))) {
            AdoptEditor(row, editor);
            grid->addWidget(editor, gridRow, 1);
        } else if (property->hasValue()) {
            row->valueLabel = new QLabel(ParentWidgetOf(row));
            row->valueLabel->setSizePolicy(QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed));
            grid->addWidget(row->valueLabel, gridRow, 1);
        } else {
            QWidget* name = row->button != nullptr ? static_cast<QWidget*>(row->button) : row->label;
            // A former group waiting for slotUpdate has no name widget here. MakeNameLabel will
            // find no value cell then and use both columns by itself.
            if (name != nullptr) {
                grid->removeWidget(name);
                grid->addWidget(name, gridRow, 0, 1, 2);
            }
        }
        RefreshValueCell(row, property);
    }

    // Rows that an opened group shows, within this turn's share.
    bool MakeEditorsOnOpen(const QList<ButtonBrowserRow*>& rows) {
        // Goes depth first in display order, so the topmost rows get the turn's editors. A false
        // result means that the share is used up and ends the walk at every level; the rows left
        // over stay pending for a view pass. Grid rows are summed along the way, which saves a
        // RowIndex search for each row.
        int gridRow = 0;
        for (ButtonBrowserRow* row : rows) {
            const int at = gridRow;
            gridRow += RowSpan(row);
            if (itemToIndex.count(row) == 0) {
                continue;  // being inserted: it asks itself
            }
            if (row->editorPending) {
                if (!TakeTurnEditor()) {
                    return false;
                }
                MakeEditor(row, at);
            }
            if (row->container != nullptr && row->expanded && !MakeEditorsOnOpen(row->children)) {
                return false;
            }
        }
        return true;
    }

    void QueueViewPass() {
        if (pendingEditors == 0 || viewPassQueued) {
            return;
        }
        viewPassQueued = true;
        QMetaObject::invokeMethod(
            q, [this] { MakeEditorsInView(); }, Qt::QueuedConnection);
    }

    void MakeEditorsInView() {
        // Cleared before the work, so that a paint or a layout release from here on can queue the
        // next pass. With an empty view nothing is made, and a later paint asks again.
        viewPassQueued = false;
        const QRect view = ViewRect();
        if (pendingEditors > 0 && !view.isEmpty()) {
            MakeEditorsInView(children, mainLayout, q, view);
        }
    }

    // Walks the rows top down in grid order; false once a row lies below the
    // view, since every later row does too.
    bool MakeEditorsInView(const QList<ButtonBrowserRow*>& rows, QGridLayout* grid, QWidget* gridWidget,
                           const QRect& view) {
        // cellRect is relative to the widget that holds the grid; the offset makes it comparable
        // with the view.
        const QPoint offset = gridWidget->mapTo(q, QPoint(0, 0));
        int gridRow = 0;
        for (ButtonBrowserRow* row : rows) {
            const int at = gridRow;
            gridRow += RowSpan(row);
            if (itemToIndex.count(row) == 0) {
                continue;
            }
            // A name that the grid has not shown yet has no place in it yet;
            // a group button hidden by its flag keeps its row.
            const QWidget* name = row->button != nullptr ? static_cast<QWidget*>(row->button) : row->label;
            const bool placed = name != nullptr &&
                                (name->isVisible() ||
                                 (name->isHidden() && name->testAttribute(Qt::WA_WState_ExplicitShowHide)));
            if (placed && at < grid->rowCount()) {
                const QRect cell = grid->cellRect(at, 0).translated(offset);
                // For a view from y 300 to 499, a cell starting at 500 ends the walk. One at 280
                // with height 24 reaches past 300 and gets its editor, while one at 270 ends above
                // the view and is passed over. A cell without height counts as one pixel.
                if (cell.top() > view.bottom()) {
                    return false;
                }
                if (row->editorPending && cell.top() + std::max(cell.height(), 1) > view.top()) {
                    MakeEditor(row, at);
                }
            }
            if (row->container != nullptr && row->expanded && row->container->isVisible() &&
                !MakeEditorsInView(row->children, row->layout, row->container, view)) {
                return false;
            }
        }
        return true;
    }

    void SetExpanded(ButtonBrowserRow* row, bool expanded) {
        if (row->expanded == expanded || row->container == nullptr) {
            return;
        }
        row->expanded = expanded;
        HoldLayouts();
        // The container goes directly below its row: for a group in grid row 2 it takes row 3, and
        // what was in row 3 moves to 4. The row's own expanded flag does not affect its own index,
        // so it may change first.
        const int gridRow = RowIndex(row) + 1;
        QGridLayout* grid = GridOf(row);
        if (expanded) {
            OpenGridRow(grid, gridRow);
            grid->addWidget(row->container, gridRow, 0, 1, 2);
            row->container->show();
            // If a group further up is closed, the sub-rows are still out of sight and must not
            // use up the turn's share.
            if (pendingEditors > 0 && IsShown(row)) {
                MakeEditorsOnOpen(row->children);
            }
        } else {
            // The container has to leave the grid before the row is closed, or the next row would
            // move into the same cell.
            grid->removeWidget(row->container);
            row->container->hide();
            CloseGridRow(grid, gridRow);
        }
        if (row->button->isChecked() != expanded) {
            row->button->setChecked(expanded);
        }
        row->button->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
    }
};

QtButtonPropertyBrowser::QtButtonPropertyBrowser(QWidget* parent)
    : QtAbstractPropertyBrowser(parent), d_(std::make_unique<QtButtonPropertyBrowserPrivate>()) {
    d_->q = this;
    d_->buttons = new QButtonGroup(this);
    // Without this, opening one group would uncheck the button of another.
    d_->buttons->setExclusive(false);
    d_->mainLayout = new QGridLayout;
    setLayout(d_->mainLayout);
    // The stretching spacer keeps the rows at the top. It starts in row 0 and each inserted row
    // pushes it down, so after three plain rows it is in row 3.
    d_->mainLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Expanding), 0, 0);
}

QtButtonPropertyBrowser::~QtButtonPropertyBrowser() {
    // The editors go with the widget tree after this class is gone.
    for (const auto& [widget, row] : d_->widgetToItem) {
        disconnect(widget, nullptr, this, nullptr);
    }
    // Only the row records are freed here; their widgets belong to the widget tree.
    for (const auto& [row, item] : d_->itemToIndex) {
        delete row;
    }
}

// The order of steps matters: the row joins its siblings, the parent becomes a group, the widgets
// are made and placed, and only then is the row entered in the maps and refreshed. Without a known
// afterItem the row becomes the first of its siblings.
void QtButtonPropertyBrowser::itemInserted(QtBrowserItem* item, QtBrowserItem* afterItem) {
    QtButtonPropertyBrowserPrivate& d = *d_;
    auto lookup = [&d](QtBrowserItem* key) -> ButtonBrowserRow* {
        auto found = d.indexToItem.find(key);
        return found == d.indexToItem.end() ? nullptr : found->second;
    };
    ButtonBrowserRow* afterRow = afterItem != nullptr ? lookup(afterItem) : nullptr;
    ButtonBrowserRow* parentRow = item->parent() != nullptr ? lookup(item->parent()) : nullptr;
    d.HoldLayouts();
    auto* row = new ButtonBrowserRow;
    row->parent = parentRow;
    QList<ButtonBrowserRow*>& siblings = parentRow != nullptr ? parentRow->children : d.children;
    int gridRow = 0;
    if (afterRow == nullptr) {
        siblings.insert(0, row);
    } else {
        // An open group in front counts with its container: if it is in grid row 1, the new row
        // goes to 1 + 2 = 3.
        gridRow = d.RowIndex(afterRow) + QtButtonPropertyBrowserPrivate::RowSpan(afterRow);
        siblings.insert(siblings.indexOf(afterRow) + 1, row);
    }
    // This has to come before GridOf and ParentWidgetOf, which use the parent's inner grid and
    // container. It may also open the parent, which decides whether the new row counts as shown.
    if (parentRow != nullptr && parentRow->container == nullptr) {
        d.MakeGroup(parentRow);
    }
    QGridLayout* grid = d.GridOf(row);
    QWidget* parentWidget = d.ParentWidgetOf(row);

    row->label = new QLabel(parentWidget);
    row->label->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    QtProperty* property = item->property();
    // An editor is put off if a factory is bound and the row is inside a closed group or the
    // turn's share is spent. IsShown is tested first so that hidden rows take nothing from the
    // share.
    if (!d.editorsUpFront && HasEditorFactory(property) &&
        !(QtButtonPropertyBrowserPrivate::IsShown(row) && d.TakeTurnEditor())) {
        row->editorPending = true;
        ++d.pendingEditors;
    } else if (QWidget* editor = createEditor(property, parentWidget)) {
        d.AdoptEditor(row, editor);
    } else if (property->hasValue()) {
        row->valueLabel = new QLabel(parentWidget);
        row->valueLabel->setSizePolicy(QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed));
    }
    OpenGridRow(grid, gridRow);
    if (row->widget != nullptr) {
        grid->addWidget(row->widget, gridRow, 1);
    } else if (row->valueLabel != nullptr) {
        grid->addWidget(row->valueLabel, gridRow, 1);
    }
    grid->addWidget(row->label, gridRow, 0, 1, QtButtonPropertyBrowserPrivate::HasValueCell(row) ? 1 : 2);
    // Refresh looks the row up, so both maps are filled before it runs.
    d.itemToIndex[row] = item;
    d.indexToItem[item] = row;
    d.Refresh(row);
}

void QtButtonPropertyBrowser::itemRemoved(QtBrowserItem* item) {
    QtButtonPropertyBrowserPrivate& d = *d_;
    auto found = d.indexToItem.find(item);
    if (found == d.indexToItem.end()) {
        return;
    }
    ButtonBrowserRow* row = found->second;
    d.HoldLayouts();
    d.indexToItem.erase(found);
    d.itemToIndex.erase(row);
    // The index must be read while the row is still among its siblings; afterwards RowIndex would
    // return -1.
    const int gridRow = d.RowIndex(row);
    ButtonBrowserRow* parentRow = row->parent;
    QList<ButtonBrowserRow*>& siblings = parentRow != nullptr ? parentRow->children : d.children;
    siblings.removeAll(row);
    const int span = QtButtonPropertyBrowserPrivate::RowSpan(row);

    d.buttonToItem.erase(row->button);
    if (row->editorPending) {
        --d.pendingEditors;
    }
    if (row->widget != nullptr) {
        // With the entry gone, the destroyed signal from the delete below finds no row in
        // slotEditorDestroyed and changes nothing.
        d.widgetToItem.erase(row->widget);
    }
    QGridLayout* grid = d.GridOf(row);
    for (QWidget* widget :
         {row->widget, static_cast<QWidget*>(row->label), static_cast<QWidget*>(row->valueLabel),
          static_cast<QWidget*>(row->button), static_cast<QWidget*>(row->container)}) {
        if (widget != nullptr) {
            grid->removeWidget(widget);
        }
    }
    // The extra label is a child of the editor and goes with it.
    delete row->widget;
    delete row->label;
    delete row->valueLabel;
    delete row->button;
    delete row->container;

    if (parentRow == nullptr) {
        CloseGridRow(d.mainLayout, gridRow);
        // An open group leaves two empty grid rows. Closing the first moves the second up to the
        // same index, so the same number is closed again: with rows 2 and 3 empty, an item in row
        // 4 goes to 3 and then to 2.
        if (span > 1) {
            CloseGridRow(d.mainLayout, gridRow);
        }
    } else if (!parentRow->children.isEmpty()) {
        CloseGridRow(parentRow->layout, gridRow);
        if (span > 1) {
            CloseGridRow(parentRow->layout, gridRow);
        }
    } else {
        // The parent lost its last sub-row: no group any more; its name label
        // comes back from the event loop.
        const int parentRowIndex = d.RowIndex(parentRow);
        // Read before expanded is cleared below, since it tells whether the container's grid row
        // has to be closed as well.
        const int parentSpan = QtButtonPropertyBrowserPrivate::RowSpan(parentRow);
        QGridLayout* parentGrid = d.GridOf(parentRow);
        d.buttonToItem.erase(parentRow->button);
        parentGrid->removeWidget(parentRow->button);
        parentGrid->removeWidget(parentRow->container);
        delete parentRow->button;
        delete parentRow->container;
        parentRow->button = nullptr;
        parentRow->container = nullptr;
        // The inner grid was owned by the container and was deleted with it.
        parentRow->layout = nullptr;
        parentRow->expanded = false;
        if (!d.recreateQueue.contains(parentRow)) {
            d.recreateQueue.append(parentRow);
        }
        if (parentSpan > 1) {
            CloseGridRow(parentGrid, parentRowIndex + 1);
        }
        // Each row that stops being a group schedules a call; the first one serves the whole
        // queue, and the others find it empty.
        QTimer::singleShot(0, this, &QtButtonPropertyBrowser::slotUpdate);
    }
    // The row may be waiting for a name label itself if its own last sub-row went just before; its
    // pointer must not outlive it in the queue.
    d.recreateQueue.removeAll(row);
    delete row;
}

void QtButtonPropertyBrowser::itemChanged(QtBrowserItem* item) {
    auto found = d_->indexToItem.find(item);
    if (found != d_->indexToItem.end()) {
        d_->Refresh(found->second);
    }
}

void QtButtonPropertyBrowser::slotUpdate() {
    QtButtonPropertyBrowserPrivate& d = *d_;
    // Works on a copy, so rows queued while this runs wait for their own call.
    const QList<ButtonBrowserRow*> queue = d.recreateQueue;
    d.recreateQueue.clear();
    for (ButtonBrowserRow* row : queue) {
        if (d.itemToIndex.count(row) == 0) {
            continue;
        }
        row->label = d.MakeNameLabel(row, d.RowIndex(row));
        d.AddExtraLabel(row);
        d.Refresh(row);
    }
}

void QtButtonPropertyBrowser::slotEditorDestroyed() {
    // By identity: inside destroyed() the sender is no longer a widget.
    auto found = d_->widgetToItem.find(sender());
    if (found == d_->widgetToItem.end()) {
        return;
    }
    ButtonBrowserRow* row = found->second;
    if (row->widget != nullptr) {
        // Only by address: the widget is being destroyed.
        d_->GridOf(row)->removeWidget(row->widget);
    }
    // The extra label was a child of the editor, so both pointers are dropped together.
    found->second->widget = nullptr;
    found->second->widgetLabel = nullptr;
    d_->widgetToItem.erase(found);
}

void QtButtonPropertyBrowser::paintEvent(QPaintEvent* event) {
    QtAbstractPropertyBrowser::paintEvent(event);
    // A row that scrolls into view gets painted, which makes this the trigger for pending editors.
    // They are made from the event loop, because making them changes the grids.
    d_->QueueViewPass();
}

// Affects only rows inserted from now on; editors already pending still wait for their rows to be
// shown.
void QtButtonPropertyBrowser::MakeEditorsUpFront(bool upFront) {
    d_->editorsUpFront = upFront;
}

// The button already has its new state here, so SetExpanded changes only the grid and the arrow.
// The pre signals go out before the grid changes and the others after it; the property's own
// signal comes last.
void QtButtonPropertyBrowser::slotToggled(bool checked) {
    auto found = d_->buttonToItem.find(sender());
    if (found == d_->buttonToItem.end()) {
        return;
    }
    ButtonBrowserRow* row = found->second;
    QtBrowserItem* item = d_->itemToIndex.at(row);
    if (checked) {
        emit preExpanded(item);
        d_->SetExpanded(row, true);
        emit expanded(item);
        emit postExpanded(item);
    } else {
        emit preCollapsed(item);
        d_->SetExpanded(row, false);
        emit collapsed(item);
        emit postCollapsed(item);
    }
    emit item->property()->sigExpanded(checked);
}

}  // namespace Quorvane::ui
