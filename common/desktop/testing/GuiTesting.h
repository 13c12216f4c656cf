#pragma once

// Support of the desktop programs' tests: waiting on events while the Qt
// event loop runs, screenshots and pixel probes (checked by meaning, never
// against stored images).

#include <gtest/gtest.h>

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace Quorvane::testing {

// Runs the event loop until the condition holds or the limit passes; the
// condition's last answer.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// Grabs what the screen shows of the widget (OpenGL views included) and
// writes <build>/screenshots/<test>/<name>.png; the path written, empty on
// failure. The test is the running GoogleTest case.
QString SaveScreenshot(QWidget* widget, const QString& name);
// The widget's pixels as the screen shows them.
QImage GrabWidget(QWidget* widget);

// Colour probes. Two colours match when each channel differs by at most tolerance.
bool ColourNear(const QColor& a, const QColor& b, int tolerance);
QColor ColourAt(const QImage& image, const QPoint& point);
// Rows (or columns) in which at least minimumCount pixels match the colour.
std::vector<int> RowsOfColour(const QImage& image, const QColor& colour, int tolerance, int minimumCount = 1);
std::vector<int> ColumnsOfColour(const QImage& image, const QColor& colour, int tolerance,
                                 int minimumCount = 1);

// Every line of the label's text fits the label in its font and the label
// ends inside `container` (a list's viewport, a dialog), so none is cut.
::testing::AssertionResult LabelReadsWhole(const QLabel* label, const QWidget* container);

// Counts the events of one type an object gets: QEvent::Paint on a widget,
// QEvent::UpdateRequest on a window (each one a repaint of the window).
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == type_ ? 1 : 0;
        return false;
    }

private:
    QEvent::Type type_;
};

// Runs the event loop until `watched` has seen no event of `type` for one
// quiet period (at most a minute): the repaints earlier changes asked for
// are done, however late a loaded machine runs them.
inline void WaitUntilQuiet(QObject* watched, QEvent::Type type,
                           std::chrono::milliseconds quiet = std::chrono::milliseconds(150)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        EventCounter seen(watched, type);
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(quiet.count()), &loop, &QEventLoop::quit);
        loop.exec();
        if (seen.count == 0) {
            return;
        }
    }
}

}  // namespace Quorvane::testing
