#pragma once

// The statistics dock's "System" tab: the sensor's system figures (group
// "General") and its frame pipeline's counters (group "History") as read-only
// rows of a tree property browser. The system figures also drive the CPU and
// memory displays on the ribbon's first page. It only listens to the hub.

#include "command/StatusStaticsObject.h"
#include "command/SystemRealTimeInfo.h"

#include <QString>
#include <QWidget>

#include <vector>

namespace Quorvane::ui {

class QtGroupPropertyManager;
class QtProperty;
class QtStringPropertyManager;
class QtTreePropertyBrowser;
class QuorvaMeterApp;

class InstrumentSys : public QWidget {
    Q_OBJECT

public:
    InstrumentSys(QWidget* parent, QuorvaMeterApp* mainWindow);
    ~InstrumentSys() override;

    void UpdateSystemInfoToUI(const Quorvane::command::SystemRealTimeInfo& info);
    void UpdateTrackStatisToUI(const Quorvane::staticstics::TrackStaticsObject& counters);

    QtTreePropertyBrowser* GetBrowser() const { return browser_; }
    // The shown text of the row with that (untranslated) label; empty when there is none.
    QString RowText(const QString& label) const;
    // The text and style sheet an LCD gets for a load in percent.
    static QString FigureText(float figure);
    static QString LoadStyle(float percent);

private:
    QuorvaMeterApp* main_window_ = nullptr;
    QtStringPropertyManager* strings_ = nullptr;
    QtGroupPropertyManager* groups_ = nullptr;
    QtTreePropertyBrowser* browser_ = nullptr;
    std::vector<QtProperty*> general_;
    std::vector<QtProperty*> history_;
    std::vector<QString> labels_;
    std::vector<QtProperty*> rows_;
};

}  // namespace Quorvane::ui
