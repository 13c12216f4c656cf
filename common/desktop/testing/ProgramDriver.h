#pragma once

// The test's end of a program's automation socket (QUORVANE_AUTOMATION, see
// frontend/src/shell/ProgramAutomation.h): one JSON line out, one back.

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRect>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace Quorvane::testing {

inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return condition();
}

class ProgramDriver {
public:
    bool Connect(const QString& name, std::chrono::seconds limit) {
        return WaitUntil(
            [&] {
                socket_.abort();
                socket_.connectToServer(name);
                return socket_.waitForConnected(2000);
            },
            limit);
    }
    QJsonObject Ask(const QJsonObject& request) {
        if (socket_.state() != QLocalSocket::ConnectedState) {
            return {{"ok", false}, {"error", "not connected"}};
        }
        socket_.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + "\n");
        socket_.flush();
        // The program answers from its GUI thread, which a busy machine may hold up.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!socket_.canReadLine() && std::chrono::steady_clock::now() < deadline &&
               socket_.state() == QLocalSocket::ConnectedState) {
            socket_.waitForReadyRead(500);
        }
        if (!socket_.canReadLine()) {
            return {{"ok", false}, {"error", "no answer"}};
        }
        return QJsonDocument::fromJson(socket_.readLine()).object();
    }
    QJsonArray Find(const QString& name, const QString& within = {}) {
        QJsonObject request{{"do", "find"}, {"name", name}};
        if (!within.isEmpty()) {
            request["within"] = within;
        }
        return Ask(request)["widgets"].toArray();
    }
    bool Shown(const QString& name, const QString& within = {}) { return !Find(name, within).isEmpty(); }
    std::optional<QJsonObject> First(const QString& name, const QString& within = {}) {
        const QJsonArray found = Find(name, within);
        return found.isEmpty() ? std::nullopt : std::optional<QJsonObject>(found[0].toObject());
    }
    bool Act(const QString& what, const QString& name, const QString& within = {}, QJsonObject extra = {}) {
        extra["do"] = what;
        extra["name"] = name;
        if (!within.isEmpty()) {
            extra["within"] = within;
        }
        last_ = Ask(extra);
        return last_["ok"].toBool();
    }
    QJsonObject Invoke(const QString& name, const QString& method) {
        return Ask({{"do", "invoke"}, {"name", name}, {"method", method}});
    }
    // The rows' texts, each row's columns joined by tabs.
    QStringList Rows(const QString& name, const QString& within = {}) {
        QJsonObject request{{"do", "items"}, {"name", name}};
        if (!within.isEmpty()) {
            request["within"] = within;
        }
        QStringList rows;
        for (const QJsonValue& row : Ask(request)["rows"].toArray()) {
            QStringList columns;
            for (const QJsonValue& column : row.toObject()["columns"].toArray()) {
                columns << column.toString();
            }
            rows << columns.join('\t');
        }
        return rows;
    }
    const QJsonObject& Last() const { return last_; }

private:
    QLocalSocket socket_;
    QJsonObject last_;
};

// A button's tool tip (what a click does next) while it is enabled; empty otherwise.
inline QString EnabledTip(ProgramDriver& driver, const QString& name) {
    const auto widget = driver.First(name);
    return widget && (*widget)["enabled"].toBool() ? (*widget)["tooltip"].toString() : QString();
}

// Clicks the button while it offers that step, until it offers another.
inline bool ClickAway(ProgramDriver& driver, const QString& name, const QString& offered,
                      std::chrono::seconds limit) {
    return WaitUntil(
        [&] {
            const QString now = EnabledTip(driver, name);
            if (now == offered) {
                driver.Act("click", name);
                std::this_thread::sleep_for(std::chrono::seconds(2));
                return false;
            }
            return !now.isEmpty();
        },
        limit);
}

// What a program's screen shows, read off its screenshots.

inline QRect RectOf(const QJsonObject& widget) {
    const QJsonObject r = widget["rect"].toObject();
    return QRect(r["x"].toInt(), r["y"].toInt(), r["width"].toInt(), r["height"].toInt());
}

// A screenshot as the program took it, and where on the screen it lies.
struct Shot {
    QImage image;
    QRect area;
    QString path;
    QPoint ToImage(QPointF global) const {
        return QPoint(static_cast<int>(std::lround(global.x())) - area.x(),
                      static_cast<int>(std::lround(global.y())) - area.y());
    }
};

// The 2-D plot's area on the screen and its limits, from the page's own report.
struct PlotOnScreen {
    QRectF area;  // global pixels
    double x_min = 0, x_max = 0, z_min = 0, z_max = 0;
    double ScreenX(double x) const { return area.left() + (x - x_min) / (x_max - x_min) * area.width(); }
    double ScreenY(double z) const { return area.bottom() - (z - z_min) / (z_max - z_min) * area.height(); }
    double PlotZ(double screenY) const {
        return z_min + (area.bottom() - screenY) / area.height() * (z_max - z_min);
    }
    double PixelsPerUnitZ() const { return area.height() / (z_max - z_min); }
};

inline PlotOnScreen PlotFrom(const QJsonObject& frame, const QRect& view) {
    PlotOnScreen plot;
    plot.area = QRectF(view.x() + frame["left"].toDouble(), view.y() + frame["top"].toDouble(),
                       frame["width"].toDouble(), frame["height"].toDouble());
    plot.x_min = frame["x_min"].toDouble();
    plot.x_max = frame["x_max"].toDouble();
    plot.z_min = frame["z_min"].toDouble();
    plot.z_max = frame["z_max"].toDouble();
    return plot;
}

// The profile's own colours: a source's green or the combined top profile's red.
inline bool ProfileColour(QRgb c) {
    return (qGreen(c) > 120 && qRed(c) < 60 && qBlue(c) < 140) ||
           (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60);
}

// The row of the profile's line in the plot's column at x; none without any.
inline std::optional<double> ProfileRowAt(const Shot& shot, const PlotOnScreen& plot, double x) {
    const int column = static_cast<int>(std::lround(plot.ScreenX(x))) - shot.area.x();
    // The measuring area's red frame may run along the plot's edges.
    const int top = std::max(static_cast<int>(plot.area.top()) - shot.area.y() + 4, 0);
    const int bottom =
        std::min(static_cast<int>(plot.area.bottom()) - shot.area.y() - 4, shot.image.height() - 1);
    if (bottom < top) {
        return std::nullopt;
    }
    // Profile-coloured pixels a row across fifteen columns: the level line
    // fills its rows in every column, while a glyph of the same colour nearby
    // (a tool result's cross) crosses a row in a few.
    std::vector<int> hits(static_cast<std::size_t>(bottom - top + 1), 0);
    for (int c = std::max(column - 7, 0); c <= std::min(column + 7, shot.image.width() - 1); ++c) {
        for (int y = top; y <= bottom; ++y) {
            hits[static_cast<std::size_t>(y - top)] += ProfileColour(shot.image.pixel(c, y)) ? 1 : 0;
        }
    }
    const int most = *std::max_element(hits.begin(), hits.end());
    if (most == 0) {
        return std::nullopt;
    }
    std::vector<int> rows;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        if (hits[i] == most) {
            rows.push_back(top + static_cast<int>(i));
        }
    }
    return rows[rows.size() / 2] + shot.area.y();
}

}  // namespace Quorvane::testing
