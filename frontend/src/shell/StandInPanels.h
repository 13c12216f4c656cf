#pragma once

// Stand-ins for the panels, views and bars the main window holds until they
// are built: each has its class and object names and shows what it is.

#include "common/desktop/ScrollAreaWidget.h"

#include <QString>
#include <QWidget>

namespace Quorvane::ui {

// A plain panel that names itself.
class StandInPanel : public QWidget {
    Q_OBJECT

public:
    StandInPanel(const QString& text, QWidget* parent);
};

class LogPanel : public StandInPanel {
    Q_OBJECT
public:
    // Log records also go to standard output.
    explicit LogPanel(QWidget* parent);
};

class InstrumentPanel : public StandInPanel {
    Q_OBJECT
public:
    explicit InstrumentPanel(QWidget* parent) : StandInPanel(tr("Statistics"), parent) {}
};

// The tool bar above the views.
class Wnd3dToolBar : public QWidget {
    Q_OBJECT
public:
    Wnd3dToolBar();
};

// The status bar: language choice and the return to the start page.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent);

signals:
    void SignalLanguageChanged(QString language);

public slots:
    // Back to the start page: ends the main window's run with 773.
    void SlotReturn();
};

}  // namespace Quorvane::ui
