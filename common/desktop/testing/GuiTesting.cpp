/*
 * Turns live widgets into values a test can assert on: a condition polled while events run, an
 * image, the indices of matching lines, or an assertion result with its measurements. Screenshots
 * pass through the same grab a test can call directly, and the row and column probes share one
 * scan that judges each pixel by the same per-channel comparison. Nothing is kept between calls,
 * but the widget functions act on live Qt objects and need the application to exist.
 */
#include "common/desktop/testing/GuiTesting.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace Quorvane::testing {

// The condition is asked once more after the deadline, so a change made by the last round of
// events still counts, and a limit of zero still asks once.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        // Handles what is pending for at most about 10 ms and does not wait for more; the short
        // sleep after it keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return condition();
}

QImage GrabWidget(QWidget* widget) {
    if (widget == nullptr) {
        return {};
    }
    QScreen* screen = widget->screen();
    QWindow* window = widget->window()->windowHandle();
    // Window id 0 grabs from the whole screen, hence the global origin; anything lying over the
    // widget is in the picture too.
    if (screen != nullptr && window != nullptr && widget->isVisible()) {
        const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
        const QPixmap shot = screen->grabWindow(0, origin.x(), origin.y(), widget->width(), widget->height());
        // The offscreen platform has no framebuffer to grab from: it hands back a blank pixmap.
        if (!shot.isNull() && QGuiApplication::platformName() != "offscreen") {
            return shot.toImage();
        }
    }
    // Here the widget paints itself into a pixmap, which also works for one that was never shown.
    return widget->grab().toImage();
}

QString SaveScreenshot(QWidget* widget, const QString& name) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test the folder is "none".
    const QString test =
        info == nullptr ? QString("none") : QString("%1.%2").arg(info->test_suite_name(), info->name());
    const QString folder = QString(QUORVANE_SCREENSHOT_DIR) + "/" + test;
    if (!QDir().mkpath(folder)) {
        return {};
    }
    const QImage image = GrabWidget(widget);
    const QString path = folder + "/" + name + ".png";
    if (image.isNull() || !image.save(path, "PNG")) {
        return {};
    }
    return path;
}

bool ColourNear(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor ColourAt(const QImage& image, const QPoint& point) {
    // An invalid colour's channels read as 0, so ColourNear would match it with black; isValid()
    // tells the two apart.
    if (!image.valid(point)) {
        return {};
    }
    return image.pixelColor(point);
}

namespace {

// Lines (rows, or columns when transposed) with at least minimumCount pixels of the colour.
std::vector<int> LinesOfColour(const QImage& image, const QColor& colour, int tolerance, int minimumCount,
                               bool columns) {
    // A 40 x 30 image scanned by columns gives 40 lines of 30 pixels each.
    const int lines = columns ? image.width() : image.height();
    const int length = columns ? image.height() : image.width();
    std::vector<int> found;
    for (int line = 0; line < lines; ++line) {
        int count = 0;
        for (int along = 0; along < length; ++along) {
            const QColor pixel = columns ? image.pixelColor(line, along) : image.pixelColor(along, line);
            count += ColourNear(pixel, colour, tolerance) ? 1 : 0;
        }
        if (count >= minimumCount) {
            found.push_back(line);
        }
    }
    return found;
}

}  // namespace

std::vector<int> RowsOfColour(const QImage& image, const QColor& colour, int tolerance, int minimumCount) {
    return LinesOfColour(image, colour, tolerance, minimumCount, false);
}

std::vector<int> ColumnsOfColour(const QImage& image, const QColor& colour, int tolerance, int minimumCount) {
    return LinesOfColour(image, colour, tolerance, minimumCount, true);
}

::testing::AssertionResult LabelReadsWhole(const QLabel* label, const QWidget* container) {
    const QFontMetrics metrics(label->font());
    // The widest line decides, since the lines are stacked in the same width.
    int needed = 0;
    for (QString line : label->text().split('\n')) {
        // A space that ends a line draws nothing.
        while (line.endsWith(' ')) {
            line.chop(1);
        }
        needed = std::max(needed, metrics.horizontalAdvance(line));
    }
    const int room = label->contentsRect().width();
    // The label's right edge in the container's coordinates, so the container must be an ancestor
    // of the label.
    const int right = label->mapTo(container, QPoint(label->width(), 0)).x();
    if (needed <= room && right <= container->width()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << '"' << label->text().toStdString() << "\" needs " << needed << " pixels, its label has " << room
           << " and ends at " << right << " of " << container->width();
}

}  // namespace Quorvane::testing
