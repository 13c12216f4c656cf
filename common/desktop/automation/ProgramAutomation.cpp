/*
 * Turns JSON requests that arrive as lines on a local socket into actions on the running program's
 * widgets, and sends back one JSON line for each. OnConnection hooks up a client, OnReadable
 * parses its lines, and Answer dispatches on "do" to the helpers above it. FindShown resolves a
 * request to visible widgets, and Target picks the one to act on. Queries and "invoke" do their
 * work before the answer is written, while simulated input goes through Later and runs once
 * control is back in the event loop. Everything shares the GUI thread's widgets, so the order of
 * answer first, input second rests on that queue.
 */
#include "common/desktop/automation/ProgramAutomation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <functional>

namespace Quorvane::ui {
namespace {

// The counterpart of the answers that carry "ok": true. The reason goes into "error", so a caller
// can tell a refusal from a result by "ok" alone.
QJsonObject Failure(const QString& reason) {
    return QJsonObject{{"ok", false}, {"error", reason}};
}

// Tries the widget kinds in turn and returns the text of the first cast that succeeds. A kind not
// listed here yields an empty string, so such a widget can be found by object name, accessible
// name or class, but not by text.
QString ShownText(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        // What the screen shows of a rich text, not its markup.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return combo->currentText();
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        return box->title();
    }
    if (const auto* bar = qobject_cast<const QProgressBar*>(widget)) {
        return bar->text();
    }
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) {
        return text->toPlainText();
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
        return spin->text();
    }
    if (const auto* lcd = qobject_cast<const QLCDNumber*>(widget)) {
        // The display holds a number rather than a string, so the text is QString::number's short
        // form: a value of 2.50 reads "2.5", whatever the digits on the display look like.
        return QString::number(lcd->value());
    }
    return {};
}

// A button's "&Connect" reads "Connect" on the screen.
QString WithoutMnemonic(QString text) {
    // The lookahead spares an ampersand that is followed by another one, so an escaped pair
    // shrinks to the single character the screen shows: "&Connect" becomes "Connect" and "A && B"
    // becomes "A & B".
    return text.remove(QRegularExpression("&(?!&)"));
}

// Compares whole strings and is case sensitive. The shown text is the costliest to get and comes
// last. The empty check keeps an empty name from matching the many widgets that have no text.
bool Named(const QWidget* widget, const QString& name) {
    return widget->objectName() == name || widget->accessibleName() == name ||
           (!name.isEmpty() && WithoutMnemonic(ShownText(widget)) == name);
}

// The shown widgets the request names, top to bottom and left to right.
QList<QWidget*> FindShown(const QJsonObject& request) {
    // A missing key, or one that is not a string, reads as an empty string, which here means that
    // the filter is not applied.
    const QString name = request["name"].toString();
    const QString className = request["class"].toString();
    const QString within = request["within"].toString();
    QList<QWidget*> candidates;
    if (within.isEmpty()) {
        candidates = QApplication::allWidgets();
    } else {
        for (QWidget* root : QApplication::allWidgets()) {
            if (root->isVisible() && root->objectName() == within) {
                // findChildren searches the whole subtree but leaves out the root, so a widget is
                // not "within" itself. When one matching root lies inside another, their shared
                // descendants are added twice; the contains check below drops the repeats.
                candidates += root->findChildren<QWidget*>();
            }
        }
    }
    QList<QWidget*> found;
    for (QWidget* widget : candidates) {
        if (!widget->isVisible() || found.contains(widget)) {
            continue;
        }
        // Name and class both have to match when both are given. The class test uses inherits, so
        // "QAbstractButton" also finds a QPushButton. With neither given the last condition fails
        // and nothing is found, rather than the whole program's widgets.
        if ((name.isEmpty() || Named(widget, name)) &&
            (className.isEmpty() || widget->inherits(className.toLatin1().constData())) &&
            !(name.isEmpty() && className.isEmpty())) {
            found.push_back(widget);
        }
    }
    // allWidgets has no useful order, so "index" gets its meaning from this sort. Global
    // coordinates make widgets of different parents and windows comparable: (300, 10) comes before
    // (5, 40) because y decides first, and x counts when y is equal.
    std::sort(found.begin(), found.end(), [](const QWidget* a, const QWidget* b) {
        const QPoint pa = a->mapToGlobal(QPoint(0, 0)), pb = b->mapToGlobal(QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

QJsonObject Rectangle(const QRect& rect) {
    return QJsonObject{{"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
}

// A snapshot taken at the time of the call. For requests that queue input it therefore shows the
// state before that input. The text is the raw one, with a button's mnemonic ampersand still in
// it, and "rect" is in global coordinates.
QJsonObject Describe(const QWidget* widget) {
    QJsonObject out{{"class", widget->metaObject()->className()},
                    {"object", widget->objectName()},
                    {"accessible", widget->accessibleName()},
                    {"text", ShownText(widget)},
                    {"enabled", widget->isEnabled()},
                    {"tooltip", widget->toolTip()},
                    {"window", widget->window()->objectName()},
                    {"rect", Rectangle(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()))}};
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        out["checked"] = button->isChecked();
    }
    return out;
}

// The one widget a request acts on (its "index" among the matches, first by default).
QWidget* Target(const QJsonObject& request, QString* error) {
    const QList<QWidget*> found = FindShown(request);
    const int index = request["index"].toInt(0);
    if (index < 0 || index >= found.size()) {
        *error =
            QString("no shown widget \"%1\" (%2 found)").arg(request["name"].toString()).arg(found.size());
        return nullptr;
    }
    return found[index];
}

// The widget's own texts, for rows that are widgets (a tool's row).
QString TextsInside(const QWidget* widget) {
    QStringList texts;
    for (const QWidget* child : widget->findChildren<QWidget*>()) {
        const QString text = ShownText(child);
        // Visibility is asked relative to the row widget, not the screen. A row in a collapsed or
        // hidden part of the view still yields its texts, while a child hidden inside the row is
        // left out.
        if (!text.isEmpty() && child->isVisibleTo(widget)) {
            texts << text;
        }
    }
    return texts.join(" | ");
}

// Walks the model depth first, appending a parent before its children, so depth plus order is
// enough to rebuild the tree. It asks the model and not the view's expansion state, so collapsed
// rows are listed too.
void AddRows(const QAbstractItemView* view, const QModelIndex& parent, int depth, QJsonArray& rows) {
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        QJsonArray columns;
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            QString text = model->data(index).toString();
            // A cell can be drawn by a widget set on the index instead of by model data. With data
            // "Tool" and labels "on" and "3" in that widget, the column reads "Tool | on | 3";
            // without data it reads "on | 3".
            if (const QWidget* cell = view->indexWidget(index)) {
                const QString inside = TextsInside(cell);
                text = text.isEmpty() ? inside : text + " | " + inside;
            }
            columns.append(text);
        }
        rows.append(QJsonObject{{"depth", depth}, {"columns", columns}});
        // Children hang below the column 0 index, as is usual for Qt's tree models. The recursion
        // ends where rowCount gives 0.
        AddRows(view, model->index(row, 0, parent), depth + 1, rows);
    }
}

QJsonObject Items(QWidget* widget) {
    QJsonArray rows;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i) {
            rows.append(QJsonObject{{"depth", 0}, {"columns", QJsonArray{combo->itemText(i)}}});
        }
        return QJsonObject{{"ok", true}, {"rows", rows}, {"current", combo->currentIndex()}};
    }
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (view == nullptr || view->model() == nullptr) {
        return Failure("not a combo box or item view");
    }
    // Starts at the view's root index, since a view may show just a subtree of its model.
    // "current" below is the row number under its own parent, not a position in the flat rows
    // list, and is -1 when there is no current item.
    AddRows(view, view->rootIndex(), 0, rows);
    return QJsonObject{{"ok", true}, {"rows", rows}, {"current", view->currentIndex().row()}};
}

// Input runs after the answer is sent: a click may open a modal loop that
// would hold the answer back until it ends.
void Later(QWidget* widget, std::function<void(QWidget*)> action) {
    // The zero timer fires when control returns to an event loop. By then the widget may be gone,
    // for instance closed by an earlier action; the QPointer is null in that case and the action
    // is dropped. Actions must capture by value, because the request no longer exists when they
    // run.
    QTimer::singleShot(0, qApp, [target = QPointer<QWidget>(widget), action = std::move(action)] {
        if (!target.isNull()) {
            action(target.data());
        }
    });
}

// Shortcuts match in the active window only.
void Activate(QWidget* widget) {
    QWidget* window = widget->window();
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        // activateWindow merely asks the window system, which may respond later. This call updates
        // Qt's own notion of the active window at once, so the input sent right after already sees
        // it.
        QApplication::setActiveWindow(window);
    }
}

QJsonObject Key(const QJsonObject& request) {
    const QKeySequence sequence = QKeySequence::fromString(request["key"].toString());
    if (sequence.isEmpty()) {
        return Failure("no key");
    }
    QWidget* target = nullptr;
    QString error;
    // With "name" the widget must be found, and there is no fallback. Without it the key goes to
    // the focus widget, or to the active window when nothing has the focus.
    if (request.contains("name")) {
        if ((target = Target(request, &error)) == nullptr) {
            return Failure(error);
        }
    } else if ((target = QApplication::focusWidget()) == nullptr &&
               (target = QApplication::activeWindow()) == nullptr) {
        return Failure("no focus widget");
    }
    // The first combination of the sequence is the one sent. Its integer packs key and modifiers
    // together, and the mask separates them: "Ctrl+S" splits into Key_S and ControlModifier.
    const int combined = sequence[0];
    const auto key = static_cast<Qt::Key>(combined & ~Qt::KeyboardModifierMask);
    const auto modifiers = static_cast<Qt::KeyboardModifiers>(combined & Qt::KeyboardModifierMask);
    QJsonObject answer = Describe(target);
    Later(target, [key, modifiers](QWidget* widget) {
        Activate(widget);
        QTest::keyClick(widget, key, modifiers);
    });
    answer["ok"] = true;
    return answer;
}

// The first row of an item view whose text (its row widget's texts
// included) holds the entry; invalid when none does.
QModelIndex RowWithText(const QAbstractItemView* view, const QModelIndex& parent, const QString& entry) {
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QWidget* cell = view->indexWidget(index);
        if (model->data(index).toString().contains(entry) ||
            (cell != nullptr && TextsInside(cell).contains(entry))) {
            return index;
        }
        const QModelIndex below = RowWithText(view, index, entry);
        if (below.isValid()) {
            return below;
        }
    }
    return {};
}

// A click (or double click) in the widget's middle, or with "entry" on an
// item view, in the middle of the row that shows that text.
QJsonObject Click(QWidget* target, const QJsonObject& request, bool twice) {
    QWidget* surface = target;
    QPoint at = target->rect().center();
    if (request.contains("entry")) {
        auto* view = qobject_cast<QAbstractItemView*>(target);
        if (view == nullptr || view->model() == nullptr) {
            return Failure("not an item view");
        }
        const QModelIndex index = RowWithText(view, view->rootIndex(), request["entry"].toString());
        if (!index.isValid()) {
            return Failure("no row \"" + request["entry"].toString() + "\"");
        }
        // Scrolling has to come before visualRect, which depends on the scroll position. Item
        // views receive their mouse events on the viewport, and visualRect is in viewport
        // coordinates, so both surface and point change together. The point is the middle of the
        // column 0 cell that RowWithText returned.
        view->scrollTo(index);
        surface = view->viewport();
        at = view->visualRect(index).center();
    }
    // Describes the view or widget the request named, even when the click itself goes to the
    // viewport.
    QJsonObject answer = Describe(target);
    Later(surface, [at, twice](QWidget* widget) {
        Activate(widget);
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        if (twice) {
            QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
        }
    });
    answer["ok"] = true;
    return answer;
}

QJsonObject Choose(QWidget* widget, const QString& entry) {
    auto* combo = qobject_cast<QComboBox*>(widget);
    if (combo == nullptr) {
        return Failure("not a combo box");
    }
    // An exact match takes precedence, so an entry whose text is contained in another can still be
    // chosen. Failing that, the first entry containing the text is used: "line" picks "Profile
    // line tool".
    int index = combo->findText(entry);
    if (index < 0) {
        index = combo->findText(entry, Qt::MatchContains);
    }
    if (index < 0) {
        return Failure("no entry \"" + entry + "\"");
    }
    Later(widget, [index](QWidget* target) {
        // The cast needs no check, as Later hands back the same widget that passed the
        // qobject_cast above.
        auto* box = static_cast<QComboBox*>(target);
        box->setCurrentIndex(index);
        // What a choice in the popup emits besides the change.
        emit box->activated(index);
        emit box->textActivated(box->itemText(index));
    });
    return QJsonObject{{"ok", true}, {"index", index}};
}

QJsonObject Invoke(QWidget* widget, const QString& method) {
    QVariantMap result;
    // The direct connection runs the method right here, because its return value is the answer. A
    // method that blocks therefore holds the answer back. The call fails if the name is unknown,
    // if the method needs arguments, or if it returns something other than a QVariantMap.
    if (!QMetaObject::invokeMethod(widget, method.toLatin1().constData(), Qt::DirectConnection,
                                   Q_RETURN_ARG(QVariantMap, result))) {
        return Failure("no method " + method + " answering a map");
    }
    QJsonObject answer = QJsonObject::fromVariantMap(result);
    // Set after the map is copied, so an "ok" key in the method's own map is overwritten.
    answer["ok"] = true;
    return answer;
}

QJsonObject Windows() {
    QJsonArray windows;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) {
            continue;
        }
        QJsonObject entry = Describe(window);
        entry["title"] = window->windowTitle();
        // The program's frames draw their own title bar.
        if (const auto* title = window->findChild<QLabel*>("title")) {
            entry["frame_title"] = title->text();
        }
        entry["active"] = QApplication::activeWindow() == window;
        entry["modal"] = window->isModal();
        windows.append(entry);
    }
    return QJsonObject{{"ok", true}, {"windows", windows}};
}

QJsonObject Screenshot(const QJsonObject& request) {
    const QString path = request["path"].toString();
    if (path.isEmpty()) {
        return Failure("no path");
    }
    QRect area;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (request.contains("name")) {
        QString error;
        QWidget* widget = Target(request, &error);
        if (widget == nullptr) {
            return Failure(error);
        }
        const QWidget* window = widget->window();
        area = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
        screen = window->screen() != nullptr ? window->screen() : screen;
    }
    if (screen == nullptr) {
        return Failure("no screen");
    }
    // Still null when no widget was named, in which case the primary screen's full geometry is
    // taken.
    if (area.isNull()) {
        area = screen->geometry();
    }
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    if (shot.isNull() || !shot.save(path, "PNG")) {
        return Failure("cannot save " + path);
    }
    return QJsonObject{{"ok", true}, {"rect", Rectangle(area)}};
}

}  // namespace

QJsonObject ProgramAutomation::Answer(const QJsonObject& request) {
    const QString what = request["do"].toString();
    // The requests down to "key" come before the target lookup because they need no single widget:
    // "find" may match several or none, and "key" and "screenshot" can do without a name. For the
    // rest, a missing widget is reported before an unknown "do" is.
    if (what == "windows") {
        return Windows();
    }
    if (what == "screenshot") {
        return Screenshot(request);
    }
    if (what == "find") {
        QJsonArray widgets;
        for (const QWidget* widget : FindShown(request)) {
            widgets.append(Describe(widget));
        }
        return QJsonObject{{"ok", true}, {"widgets", widgets}};
    }
    if (what == "key") {
        return Key(request);
    }
    QString error;
    QWidget* target = Target(request, &error);
    if (target == nullptr) {
        return Failure(error);
    }
    if (what == "click" || what == "double_click") {
        // Checked now because the click runs after the answer, when a refusal could no longer be
        // reported.
        if (!target->isEnabled()) {
            return Failure("\"" + request["name"].toString() + "\" is disabled");
        }
        return Click(target, request, what == "double_click");
    }
    if (what == "type") {
        // The text is copied into the closure. The keys are sent to the widget itself, so it need
        // not have the focus.
        Later(target, [text = request["text"].toString()](QWidget* widget) {
            Activate(widget);
            QTest::keyClicks(widget, text);
        });
        return QJsonObject{{"ok", true}};
    }
    if (what == "choose") {
        return Choose(target, request["entry"].toString());
    }
    if (what == "items") {
        return Items(target);
    }
    if (what == "invoke") {
        return Invoke(target, request["method"].toString());
    }
    if (what == "grab") {
        const QString path = request["path"].toString();
        if (path.isEmpty() || !target->grab().save(path, "PNG")) {
            return Failure("cannot save " + path);
        }
        return QJsonObject{{"ok", true},
                           {"rect", Rectangle(QRect(target->mapToGlobal(QPoint(0, 0)), target->size()))}};
    }
    return Failure("unknown request \"" + what + "\"");
}

// An unset or empty variable leaves the feature off. On success the object belongs to the
// application and needs no further handling; if listening fails, it is deleted at once and the
// program runs on with a warning.
void ProgramAutomation::StartFromEnvironment(const char* variable) {
    const QString name = qEnvironmentVariable(variable);
    if (name.isEmpty() || qApp == nullptr) {
        return;
    }
    auto* automation = new ProgramAutomation(qApp);
    if (!automation->Listen(name)) {
        qWarning() << "Automation cannot listen on" << name;
        delete automation;
    }
}

ProgramAutomation::ProgramAutomation(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    connect(server_, &QLocalServer::newConnection, this, &ProgramAutomation::OnConnection);
}

bool ProgramAutomation::Listen(const QString& name) {
    // A socket file left by a killed run would refuse the name.
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

void ProgramAutomation::OnConnection() {
    // One signal may stand for several waiting clients, so the loop runs until the server returns
    // null. Sockets belong to the server and would pile up until it dies, hence the deleteLater on
    // disconnect. The lambda's raw pointer holds, since the connection ends with the socket that
    // emits the signal.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
    }
}

void ProgramAutomation::OnReadable(QLocalSocket* socket) {
    // An incomplete line stays buffered until a later readyRead completes it, and several lines
    // that arrive together are answered in order.
    while (socket->canReadLine()) {
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(socket->readLine(), &parseError);
        const QJsonObject answer = document.isObject()
                                       ? Answer(document.object())
                                       : Failure("not a JSON object: " + parseError.errorString());
        // Compact JSON contains no line breaks, so the appended one marks the end of the answer
        // for the client.
        socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + "\n");
        // Pushes the answer out before control returns to the event loop, where actions queued by
        // Later start and may block in a modal loop.
        socket->flush();
    }
}

}  // namespace Quorvane::ui
