#pragma once

// Lets an acceptance test drive the running program as a user would. Off
// unless the environment variable QUORVANE_AUTOMATION names a local socket
// (a path): the program then listens there and answers one JSON line per
// request line, on the GUI thread, while any of its event loops runs.
//
// Requests ({"do": ..., ...}); a widget is named by object name, accessible
// name or shown text, optionally "within" a widget of that object name, and
// only shown widgets count:
//   find {name | class, within}         the matches: class, names, text, tool tip, state,
//                                       global rectangle, top-level window
//   click {name, within, index, entry?} a left click in the widget's middle,
//                                       or in an item view's row showing entry
//   double_click {... as click}         a click, then a double click there
//   key {name?, within, key}            a key sequence ("Return", "Ctrl+S") to
//                                       the widget, else to the focus widget
//   type {name, within, text}           the text as key presses
//   choose {name, within, entry}        the combo box entry with that text
//   items {name, within}                a combo, list or tree's rows as text
//   invoke {name, within, method}       a Q_INVOKABLE QVariantMap method's answer
//   windows {}                          the shown top-level windows
//   screenshot {path, name?, within}    the screen under the widget's window
//                                       (the whole screen without a name) as PNG
//   grab {path, name, within}           the widget as it draws itself now, off
//                                       the screen, as PNG, and where it lies
// Every answer has "ok"; a failed request has "error" with the reason.

#include <QObject>

class QJsonObject;
class QLocalServer;
class QLocalSocket;

namespace Quorvane::ui {

class ProgramAutomation : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kEnvironmentVariable = "QUORVANE_AUTOMATION";
    // The emulator launcher's own, so that the desktop program it starts,
    // which inherits the launcher's environment, can be driven beside it.
    static constexpr const char* kLauncherEnvironmentVariable = "QUORVANE_EMULATOR_AUTOMATION";

    // The program's one hook: listens when the variable is set (the
    // application object must exist); the object lives as long as it.
    static void StartFromEnvironment(const char* variable = kEnvironmentVariable);

    // One request's answer (the socket's work, callable without one).
    static QJsonObject Answer(const QJsonObject& request);

private:
    explicit ProgramAutomation(QObject* parent);
    bool Listen(const QString& name);
    void OnConnection();
    void OnReadable(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
};

}  // namespace Quorvane::ui
