// The desktop program as a user meets it: the built executable, started
// against Vek on a calibrated simulated head that sees two plates, on a
// private X server and network, driven through its automation socket. Each
// step is checked by what the screen means (a line at the plates' heights, a
// laser line in the camera image where the head's geometry puts it, a cloud
// where the cloud projects), never against a stored image, and leaves its
// screenshot in <build>/screenshots/program/.

#include "common/desktop/SingleInstanceGuard.h"
#include "common/desktop/automation/ProgramAutomation.h"
#include "common/desktop/testing/ChildProcessSanitizer.h"
#include "common/desktop/testing/DesktopVek.h"
#include "common/desktop/testing/ProgramDriver.h"
#include "common/desktop/testing/SceneHeights.h"
#include "stripcam/Simulation/SensorGeometry.h"

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Quorvane::ui {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kCustomInfo = "Line 7 acceptance";

using testing::ProgramDriver;
using testing::WaitUntil;

using testing::ExpectProfileAtSceneHeights;
using testing::kTwoPlateScene;
using testing::kTwoPlateSpots;
using testing::PlotFrom;
using testing::PlotOnScreen;
using testing::ProfileRowAt;
using testing::RectOf;
using testing::Shot;

int Grey(QRgb c) {
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// The pixels of a shot inside a rectangle of the screen that pass a test.
int PixelsIn(const Shot& shot, const QRect& global, const std::function<bool(QRgb)>& passes) {
    const QRect inImage = QRect(shot.ToImage(global.topLeft()), global.size()).intersected(shot.image.rect());
    int count = 0;
    for (int y = inImage.top(); y <= inImage.bottom(); ++y) {
        for (int x = inImage.left(); x <= inImage.right(); ++x) {
            count += passes(shot.image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

bool Saturated(QRgb c) {
    return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 80;
}

// The program's output lines the X server's refusals leave (Qt's xcb
// plugin prints each one it receives).
QStringList XErrorLines(const std::string& output) {
    QStringList found;
    for (const QString& line : QString::fromStdString(output).split('\n')) {
        if (line.contains("XCB error") || line.contains("X Error")) {
            found << line;
        }
    }
    return found;
}

// The value of a tool's measurement row ("X | 5.850"); none while it shows no number.
std::optional<double> MeasuredValue(const QStringList& rows, const QString& name) {
    for (const QString& row : rows) {
        QStringList texts = row.split(" | ");
        for (QString& text : texts) {
            text = text.trimmed();
        }
        const int at = texts.indexOf(name);
        for (int i = at + 1; at >= 0 && i < texts.size(); ++i) {
            bool number = false;
            const double value = texts[i].toDouble(&number);
            if (number) {
                return value;
            }
        }
    }
    return std::nullopt;
}

// The camera window the backend logged last ("roix:<x>roiz<y>roiw<w>roih<h>").
std::optional<QRect> CameraWindow(const std::string& log) {
    const std::size_t at = log.rfind("roix:");
    int x = 0, y = 0, width = 0, height = 0;
    if (at == std::string::npos ||
        std::sscanf(log.c_str() + at, "roix:%droiz%droiw%droih%d", &x, &y, &width, &height) != 4 ||
        width <= 0 || height <= 0) {
        return std::nullopt;
    }
    return QRect(x, y, width, height);
}

// Which process holds the program's lock, from the lock file.
qint64 LockHolder() {
    QFile file(QString::fromStdString(SingleInstanceGuard::LockPath("quorvane_frontend")));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

class ProgramAcceptance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vek_.WaitForAnnouncement(180s, true)) << vek_.Log();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        socket_name_ = QString::fromStdString(vek_.Folder()) + "/automation";
        environment.insert(ProgramAutomation::kEnvironmentVariable, socket_name_);
        program_.setProcessEnvironment(testing::WithSanitizerLog(sanitizer_, environment));
        program_.setProcessChannelMode(QProcess::MergedChannels);
        program_.start(QUORVANE_FRONTEND_EXECUTABLE, QStringList());
        ASSERT_TRUE(program_.waitForStarted(60000));
        ASSERT_TRUE(driver_.Connect(socket_name_, 120s)) << Output();
        QDir().mkpath(Folder());
    }
    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(60000);
        }
        sanitizer_.Check("quorvane_frontend", testing::ExitWaitStatus(program_));
        // A restart on a lost connection leaves a detached instance behind.
        const qint64 holder = LockHolder();
        if (holder > 0 && holder != program_.processId() && ::kill(static_cast<pid_t>(holder), 0) == 0) {
            ::kill(static_cast<pid_t>(holder), SIGKILL);
            ::waitpid(static_cast<pid_t>(holder), nullptr, 0);
        }
    }

    static QString Folder() { return QString(QUORVANE_SCREENSHOT_DIR) + "/program"; }
    std::string Output() {
        output_ += program_.readAll();
        return output_.toStdString();
    }
    // The program's output and the end of the backend's log.
    std::string Context() {
        const std::string log = vek_.Log();
        std::size_t from = log.size();
        for (int lines = 0; lines < 40 && from > 0; ++lines) {
            from = log.rfind('\n', from - 1);
            from = from == std::string::npos ? 0 : from;
        }
        return "\nprogram:\n" + Output() + "\nVek (end):\n" + log.substr(from);
    }

    // The start page lists the sensor, then Connect (the button or Enter)
    // hands over to the main window with its 2-D or 3-D page.
    ::testing::AssertionResult ConnectThroughStartPage(bool byEnter) {
        if (!WaitUntil([&] { return driver_.Rows("device_tree").join('\n').contains("127.0.0.1"); }, 120s)) {
            return ::testing::AssertionFailure() << "the start page does not list the sensor";
        }
        if (!WaitUntil(
                [&] {
                    const auto button = driver_.First("connect_button");
                    return button && (*button)["enabled"].toBool();
                },
                120s)) {
            return ::testing::AssertionFailure() << "Connect stays disabled";
        }
        SaveShot("start_page", "connect_button");
        // Enter where the page's keyboard focus is.
        const QJsonObject enter = byEnter ? driver_.Ask({{"do", "key"}, {"key", "Return"}}) : QJsonObject();
        const bool sent = byEnter ? enter["ok"].toBool() : driver_.Act("click", "connect_button");
        if (!sent) {
            return ::testing::AssertionFailure()
                   << "Connect: " << driver_.Last()["error"].toString().toStdString();
        }
        if (!WaitUntil([&] { return driver_.Shown("SCAN_3D_PANEL"); }, 180s)) {
            return ::testing::AssertionFailure()
                   << "no main window after Connect"
                   << (byEnter ? " by Enter to " + enter["class"].toString().toStdString() + " \"" +
                                     enter["object"].toString().toStdString() + "\""
                               : std::string());
        }
        return ::testing::AssertionSuccess();
    }

    // The main window as the screen shows it.
    Shot SaveShot(const QString& name, const QString& inWindowOf = "SCAN_3D_PANEL") {
        Shot shot;
        shot.path = Folder() + "/" + name + ".png";
        const QJsonObject answer =
            driver_.Ask({{"do", "screenshot"}, {"path", shot.path}, {"name", inWindowOf}});
        EXPECT_TRUE(answer["ok"].toBool())
            << name.toStdString() << ": " << answer["error"].toString().toStdString();
        shot.area = RectOf(answer);
        shot.image = QImage(shot.path).convertToFormat(QImage::Format_RGB32);
        return shot;
    }

    QJsonObject PlotFrame() { return driver_.Invoke("ProfilerVisualView", "PlotFrame"); }
    bool PlotShows(int mode, const char* counter, int atLeast) {
        const QJsonObject frame = PlotFrame();
        return frame["ok"].toBool() && frame["mode"].toInt() == mode && frame["drawn"].toBool() &&
               frame[counter].toInt() >= atLeast;
    }
    // Shows a dock through its ribbon button unless it is shown already.
    bool ShowDock(const QString& panel, const QString& ribbonButton) {
        if (driver_.Shown(panel)) {
            return true;
        }
        return driver_.Act("click", ribbonButton) && WaitUntil([&] { return driver_.Shown(panel); }, 60s);
    }
    bool ChooseScanMode(const QString& mode) {
        return ShowDock("SCAN_CONTROL", "action_panelctrl_scan") &&
               driver_.Act("click", mode, "SCAN_CONTROL");
    }

    // The tool dock's catalogue entry for a position tool, added to the job.
    ::testing::AssertionResult AddPositionTool() {
        if (!ShowDock("TOOL_CONTROL", "action_panelctrl_tool") ||
            !WaitUntil([&] { return !driver_.Rows("tool_catalogue").isEmpty(); }, 120s)) {
            return ::testing::AssertionFailure() << "no tool catalogue";
        }
        const QStringList catalogue = driver_.Rows("tool_catalogue");
        const auto position = std::find_if(catalogue.begin(), catalogue.end(), [](const QString& name) {
            return name.contains("position", Qt::CaseInsensitive);
        });
        if (position == catalogue.end()) {
            return ::testing::AssertionFailure()
                   << "no position tool in " << catalogue.join(", ").toStdString();
        }
        if (!driver_.Act("choose", "tool_catalogue", {}, {{"entry", *position}})) {
            return ::testing::AssertionFailure() << driver_.Last()["error"].toString().toStdString();
        }
        const int rows = driver_.Rows("tool_list").size();
        if (!WaitUntil([&] { return driver_.Act("click", "add_tool"); }, 60s)) {
            return ::testing::AssertionFailure() << driver_.Last()["error"].toString().toStdString();
        }
        if (!WaitUntil([&] { return driver_.Rows("tool_list").size() == rows + 1; }, 120s)) {
            return ::testing::AssertionFailure() << "the tool list does not grow" << Context();
        }
        return ::testing::AssertionSuccess();
    }

    testing::TestFolder scene_folder_;
    testing::DesktopVek vek_{
        [this](const std::string& root) {
            std::ofstream(scene_folder_ / "scene.json") << kTwoPlateScene;
            const std::string exparam = root + "/Data/Vek/exparam.txt";
            ASSERT_EQ(
                std::system((std::string(STRIPCAM_WRITE_EXPARAM) + " " + exparam + " > /dev/null").c_str()),
                0);
            AddCustomInfo(root + "/Data/Vek/Project.json");
        },
        {"STRIPCAM_SCENE=" + (scene_folder_ / "scene.json")}};
    QString socket_name_;
    testing::ChildSanitizer sanitizer_{vek_.Folder() + "/frontend.sanitizer"};
    QProcess program_;
    QByteArray output_;
    ProgramDriver driver_;

private:
    static void AddCustomInfo(const std::string& path) {
        Json::Value project;
        std::ifstream in(path);
        Json::CharReaderBuilder reader;
        std::string errors;
        ASSERT_TRUE(Json::parseFromStream(reader, in, &project, &errors)) << errors;
        project["custom_info"] = kCustomInfo;
        std::ofstream(path) << Json::writeString(Json::StreamWriterBuilder(), project);
    }
};

TEST_F(ProgramAcceptance, EnterOnTheStartPageConnects) {
    ASSERT_TRUE(ConnectThroughStartPage(true)) << Context();
    SaveShot("connected_by_enter");
}

TEST_F(ProgramAcceptance, ProfileModeDrawsTheLiveProfileAtTheScenesHeights) {
    ASSERT_TRUE(ConnectThroughStartPage(false)) << Context();
    ASSERT_TRUE(ChooseScanMode("Profile")) << driver_.Last()["error"].toString().toStdString();
    const bool drawn = WaitUntil([&] { return PlotShows(1, "profile_frames", 3); }, 120s);
    const Shot shot = SaveShot("profile_mode");
    ASSERT_TRUE(drawn) << "no live profile reaches the 2-D view: "
                       << QJsonDocument(PlotFrame()).toJson().data() << Context();
    const auto view = driver_.First("ProfilerVisualView");
    ASSERT_TRUE(view);
    const QJsonObject frame = PlotFrame();
    ExpectProfileAtSceneHeights(shot, PlotFrom(frame, RectOf(*view)));
    // It moves on with new frames, and still at the scene's heights.
    const int frames = frame["profile_frames"].toInt();
    ASSERT_TRUE(WaitUntil([&] { return PlotShows(1, "profile_frames", frames + 3); }, 120s)) << Context();
    const Shot later = SaveShot("profile_mode_later");
    ExpectProfileAtSceneHeights(later, PlotFrom(PlotFrame(), RectOf(*view)));
}

// Recorded while measuring, then played in the record strip with measuring
// stopped: the played frames draw at the scene's heights, as does the frame
// one step back once the record has played through.
TEST_F(ProgramAcceptance, ARecordPlayedInTheRecordStripDrawsItsProfilesAtTheScenesHeights) {
    using testing::ClickAway;
    using testing::EnabledTip;
    ASSERT_TRUE(ConnectThroughStartPage(false)) << Context();
    ASSERT_TRUE(ChooseScanMode("Profile")) << driver_.Last()["error"].toString().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return PlotShows(1, "profile_frames", 3); }, 120s)) << Context();
    ASSERT_TRUE(WaitUntil([&] { return !EnabledTip(driver_, "action_recordctrl_back").isEmpty(); }, 60s));
    ASSERT_TRUE(driver_.Act("click", "action_recordctrl_back"));
    const auto recorded = [&] {
        const auto box = driver_.First("action_recordctrl_label_sumframe");
        return box ? (*box)["text"].toString().toInt() : 0;
    };
    ASSERT_TRUE(WaitUntil([&] { return recorded() >= 10; }, 120s)) << Context();
    ASSERT_TRUE(ClickAway(driver_, "action_recordctrl_back", "Stop Record", 120s)) << Context();
    ASSERT_TRUE(ClickAway(driver_, "action_recordctrl_play", "Stop", 120s)) << Context();
    ASSERT_EQ(EnabledTip(driver_, "action_recordctrl_play"), "Play");

    // Play-back on: Play then plays the record instead of measuring again,
    // and the strip still counts the recorded frames.
    const auto playbackBox = [&] {
        const auto box = driver_.First("action_recordctrl_playback");
        return box ? *box : QJsonObject();
    };
    ASSERT_TRUE(WaitUntil([&] { return playbackBox()["enabled"].toBool(); }, 60s)) << Context();
    ASSERT_TRUE(driver_.Act("click", "action_recordctrl_playback"));
    ASSERT_TRUE(WaitUntil([&] { return playbackBox()["checked"].toBool(); }, 60s)) << Context();
    ASSERT_TRUE(WaitUntil([&] { return EnabledTip(driver_, "action_recordctrl_play") == "Play"; }, 60s))
        << "recorded: " << recorded() << Context();
    EXPECT_GE(recorded(), 10);
    const int before = PlotFrame()["profile_frames"].toInt();
    ASSERT_TRUE(driver_.Act("click", "action_recordctrl_play"));
    ASSERT_TRUE(WaitUntil([&] { return PlotShows(1, "profile_frames", before + 3); }, 180s)) << Context();
    testing::ExpectViewAtSceneHeights(driver_, Folder() + "/record_playing.png");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return EnabledTip(driver_, "action_recordctrl_play") == "Play" &&
                   !EnabledTip(driver_, "action_recordctrl_back").isEmpty();
        },
        180s))
        << Context();
    const int played = PlotFrame()["profile_frames"].toInt();
    ASSERT_TRUE(driver_.Act("click", "action_recordctrl_back"));
    ASSERT_TRUE(WaitUntil([&] { return PlotShows(1, "profile_frames", played + 1); }, 60s)) << Context();
    std::this_thread::sleep_for(1s);
    testing::ExpectViewAtSceneHeights(driver_, Folder() + "/record_stepped_back.png");
}

TEST_F(ProgramAcceptance, VideoModeDrawsTheCameraImageWithItsLaserLineWhereTheHeadSeesTheScene) {
    ASSERT_TRUE(ConnectThroughStartPage(false)) << Context();
    ASSERT_TRUE(ChooseScanMode("Video")) << driver_.Last()["error"].toString().toStdString();
    const bool drawn = WaitUntil([&] { return PlotShows(2, "scan_images", 2); }, 120s);
    const Shot shot = SaveShot("video_mode");
    ASSERT_TRUE(drawn) << "no camera image reaches the 2-D view: "
                       << QJsonDocument(PlotFrame()).toJson().data() << Context();
    const auto view = driver_.First("ProfilerVisualView");
    ASSERT_TRUE(view);
    const QJsonObject frame = PlotFrame();
    const PlotOnScreen plot = PlotFrom(frame, RectOf(*view));

    // A dark image: its middle grey is the background the line stands out of.
    const QRect inImage = QRect(shot.ToImage(plot.area.topLeft()), shot.ToImage(plot.area.bottomRight()))
                              .intersected(shot.image.rect());
    std::vector<int> greys;
    for (int y = inImage.top(); y <= inImage.bottom(); y += 3) {
        for (int x = inImage.left(); x <= inImage.right(); x += 3) {
            greys.push_back(Grey(shot.image.pixel(x, y)));
        }
    }
    ASSERT_FALSE(greys.empty());
    std::nth_element(greys.begin(), greys.begin() + greys.size() / 2, greys.end());
    const int background = greys[greys.size() / 2];

    // The laser line's row in the columns where the head sees the belt and the
    // plates. The image is the camera window the backend chose (its log says
    // where), in the pixels of the head's geometry.
    const std::optional<QRect> window = CameraWindow(vek_.Log());
    ASSERT_TRUE(window) << "the backend logged no camera window";
    EXPECT_EQ(window->width(), frame["image_width"].toInt());
    EXPECT_EQ(window->height(), frame["image_height"].toInt());
    std::ifstream exparamFile(vek_.Root() + "/Data/Vek/exparam.txt");
    std::stringstream exparam;
    exparam << exparamFile.rdbuf();
    const auto geometry = geometry::SensorGeometry::FromExparamText(exparam.str());
    ASSERT_TRUE(geometry);
    // Inside the plot's frame, away from its border lines.
    const QRect inside = inImage.adjusted(3, 3, -3, -3);
    int checked = 0;
    for (const testing::SceneSpot& spot : kTwoPlateSpots) {
        const auto pixel = geometry->ToPixel({spot.x, spot.height});
        if (!pixel || !window->contains(QPoint(static_cast<int>(pixel->u), static_cast<int>(pixel->v)))) {
            continue;
        }
        const double column = pixel->u - window->x(), row = pixel->v - window->y();
        // Image columns and rows are the plot's x and z.
        const int screenColumn = static_cast<int>(std::lround(plot.ScreenX(column + 0.5))) - shot.area.x();
        // Within a tenth of the image's height of the expected row: far
        // enough to tell the plates' rows from the belt's, clear of the
        // image's text boxes.
        const int reach = static_cast<int>(std::ceil(0.1 * window->height() * plot.PixelsPerUnitZ()));
        const int expectedY = static_cast<int>(std::lround(plot.ScreenY(row))) - shot.area.y();
        int bestY = -1, bestGrey = -1;
        for (int y = std::max(inside.top(), expectedY - reach);
             y <= std::min(inside.bottom(), expectedY + reach); ++y) {
            const int grey = Grey(shot.image.pixel(screenColumn, y));
            if (grey > bestGrey) {
                bestGrey = grey;
                bestY = y;
            }
        }
        ++checked;
        // Not a uniform image: the line is bright where the head sees it.
        ASSERT_GT(bestGrey, background + 60) << "no laser line in the column of x " << spot.x << " mm";
        // A few image rows, and the screen's rounding.
        EXPECT_NEAR(plot.PlotZ(bestY + shot.area.y()), row, 4.0 + 2.0 / plot.PixelsPerUnitZ())
            << "the laser line at x " << spot.x << " mm (" << spot.height << " mm high)";
    }
    EXPECT_GE(checked, 3);
}

TEST_F(ProgramAcceptance, SurfaceModeShowsTheLiveCloudAndProfileModeBringsAFresh2DViewBack) {
    ASSERT_TRUE(ConnectThroughStartPage(false)) << Context();
    ASSERT_TRUE(ChooseScanMode("Surface")) << driver_.Last()["error"].toString().toStdString();
    const bool replaced = WaitUntil(
        [&] { return driver_.Shown("PointCloudVisualWidget") && !driver_.Shown("ProfilerVisualView"); },
        120s);
    const auto cloud = [&] { return driver_.Invoke("PointCloudVisualWidget", "CloudFrame"); };
    const bool shown = replaced && WaitUntil(
                                       [&] {
                                           const QJsonObject frame = cloud();
                                           return frame["shown_frames"].toInt() >= 2 &&
                                                  frame["width"].toDouble() > 10 &&
                                                  frame["height"].toDouble() > 10;
                                       },
                                       180s);
    const Shot shot = SaveShot("surface_mode");
    ASSERT_TRUE(replaced) << "the 3-D page does not replace the 2-D page" << Context();
    ASSERT_TRUE(shown) << "no live cloud on the 3-D page: " << QJsonDocument(cloud()).toJson().data()
                       << Context();

    // Points over the cloud's projected area: most of it differs from the view's background.
    const auto view = driver_.First("PointCloudVisualWidget");
    ASSERT_TRUE(view);
    const QJsonObject frame = cloud();
    const QRect viewInImage(shot.ToImage(RectOf(*view).topLeft()), RectOf(*view).size());
    const QRect projected =
        QRect(viewInImage.x() + static_cast<int>(frame["left"].toDouble()),
              viewInImage.y() + static_cast<int>(frame["top"].toDouble()),
              static_cast<int>(frame["width"].toDouble()), static_cast<int>(frame["height"].toDouble()))
            .intersected(viewInImage);
    ASSERT_FALSE(projected.isEmpty());
    // The points take the legend's colours by height, blue low to red high:
    // across the belt in the projected area, the reddest above the bluest.
    int coloured = 0, left = projected.right(), right = projected.left();
    double redRows = 0, blueRows = 0;
    int reds = 0, blues = 0;
    for (int y = projected.top(); y <= projected.bottom(); ++y) {
        for (int x = projected.left(); x <= projected.right(); ++x) {
            const QRgb c = shot.image.pixel(x, y);
            if (std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) < 120) {
                continue;
            }
            ++coloured;
            left = std::min(left, x);
            right = std::max(right, x);
            if (qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80) {
                redRows += y;
                ++reds;
            } else if (qBlue(c) > 180 && qRed(c) < 80 && qGreen(c) < 80) {
                blueRows += y;
                ++blues;
            }
        }
    }
    EXPECT_GT(coloured, 500) << "no points drawn over the cloud's area in " << shot.path.toStdString();
    EXPECT_GT(right - left, projected.width() * 3 / 4) << "the points do not span the belt";
    ASSERT_TRUE(reds > 50 && blues > 50) << reds << " red and " << blues << " blue pixels";
    EXPECT_LT(redRows / reds, blueRows / blues) << "the 20 mm plate is drawn below the belt";

    // The frame-period panel counts the scan's rows frame after frame.
    const auto rowsText = [&] {
        const auto bar = driver_.First("frame_period_row_bar");
        return bar ? (*bar)["text"].toString() : QString();
    };
    const auto rowLabel = driver_.First("frame_period_rows");
    ASSERT_TRUE(rowLabel);
    EXPECT_GT((*rowLabel)["text"].toString().toInt(), 0);
    const QString before = rowsText();
    EXPECT_TRUE(WaitUntil([&] { return rowsText() != before; }, 60s))
        << "the row count stays " << before.toStdString();

    // Back to profile mode: the 3-D page goes, a new 2-D view draws profiles.
    ASSERT_TRUE(ChooseScanMode("Profile"));
    const bool back = WaitUntil(
        [&] { return !driver_.Shown("PointCloudVisualWidget") && PlotShows(1, "profile_frames", 2); }, 120s);
    SaveShot("profile_mode_after_surface");
    ASSERT_TRUE(back) << QJsonDocument(PlotFrame()).toJson().data() << Context();
    EXPECT_LT(PlotFrame()["scan_images"].toInt(), 1) << "the 2-D view is the one before";
}

TEST_F(ProgramAcceptance, AProfileToolDrawsItsRegionAndResultOverTheProfileAndReadsTheScene) {
    ASSERT_TRUE(ConnectThroughStartPage(false)) << Context();
    ASSERT_TRUE(ChooseScanMode("Profile"));
    ASSERT_TRUE(WaitUntil([&] { return PlotShows(1, "profile_frames", 2); }, 120s))
        << "no live profile: " << QJsonDocument(PlotFrame()).toJson().data() << Context();
    ASSERT_TRUE(AddPositionTool());

    ASSERT_TRUE(WaitUntil([&] { return PlotFrame()["tool_primitives"].toInt() > 0; }, 120s))
        << "the tool draws nothing over the profile" << Context();
    // The tool's X in its measurement row: its region (the default square
    // over the middle of the measuring area's upper half) holds the top of
    // the 20 mm plate only, so the highest point there lies on that plate.
    // Its first frames may still be invalid: wait for a measured value.
    std::optional<double> x;
    QStringList measurements;
    ASSERT_TRUE(WaitUntil(
        [&] {
            measurements = driver_.Rows("measurement_list");
            x = MeasuredValue(measurements, "X");
            return x.has_value();
        },
        120s))
        << measurements.join('\n').toStdString();
    const auto view = driver_.First("ProfilerVisualView");
    ASSERT_TRUE(view);
    // The region's outline and the result's yellow lines over the plot; the
    // yellow column is the result's X. Shots are taken until a frame with the
    // measured result is on the screen.
    struct Seen {
        Shot shot;
        PlotOnScreen plot;
        int region = 0;
        int yellowest_count = 0;
        int yellowest_column = 0;
        int height = 0;
    };
    const auto look = [&]() {
        Seen seen{SaveShot("profile_tool"), PlotFrom(PlotFrame(), RectOf(*view))};
        const QRect inImage = QRect(seen.shot.ToImage(seen.plot.area.topLeft()),
                                    seen.shot.ToImage(seen.plot.area.bottomRight()))
                                  .intersected(seen.shot.image.rect());
        std::vector<int> yellowInColumn(static_cast<std::size_t>(seen.shot.image.width()), 0);
        for (int y = inImage.top(); y <= inImage.bottom(); ++y) {
            for (int px = inImage.left(); px <= inImage.right(); ++px) {
                const QRgb c = seen.shot.image.pixel(px, y);
                // The one-pixel line blends with the black behind it.
                yellowInColumn[static_cast<std::size_t>(px)] += qRed(c) > 100 && qGreen(c) > 100 &&
                                                                std::abs(qRed(c) - qGreen(c)) < 60 &&
                                                                qBlue(c) * 2 < std::min(qRed(c), qGreen(c));
                seen.region += qRed(c) > 90 && qBlue(c) > 90 && qGreen(c) + 40 < std::min(qRed(c), qBlue(c));
            }
        }
        const auto yellowest = std::max_element(yellowInColumn.begin(), yellowInColumn.end());
        seen.yellowest_count = *yellowest;
        seen.yellowest_column = static_cast<int>(yellowest - yellowInColumn.begin());
        seen.height = inImage.height();
        return seen;
    };
    Seen seen = look();
    WaitUntil(
        [&] {
            seen = look();
            return seen.yellowest_count > seen.height / 3;
        },
        60s);
    EXPECT_GT(seen.region, 200) << "no region drawn in " << seen.shot.path.toStdString();
    ASSERT_GT(seen.yellowest_count, seen.height / 3)
        << "no result line drawn in " << seen.shot.path.toStdString();
    const PlotOnScreen& plot = seen.plot;
    const double drawnX = plot.x_min + (seen.shot.area.x() + seen.yellowest_column - plot.area.left()) /
                                           plot.area.width() * (plot.x_max - plot.x_min);
    ExpectProfileAtSceneHeights(seen.shot, plot);
    EXPECT_GE(*x, 5.0 - 0.5);
    EXPECT_LE(*x, 25.0 + 0.5);
    // The drawing is of a frame near the one read: both on the plate.
    EXPECT_GE(drawnX, 5.0 - 0.5);
    EXPECT_LE(drawnX, 25.0 + 0.5);
}

// The tool just added is on the screen in the tool list: its row shows the
// tool's name and its green state mark. A list whose rows never paint shows
// black or what was on the screen before. Measuring with the tool for a
// while, the X server refuses nothing the program sends (each refusal is a
// line of its output).
TEST_F(ProgramAcceptance, TheToolListShowsTheToolJustAddedAndTheXServerRefusesNothing) {
    ASSERT_TRUE(ConnectThroughStartPage(false)) << Context();
    ASSERT_TRUE(ChooseScanMode("Profile"));
    ASSERT_TRUE(WaitUntil([&] { return PlotShows(1, "profile_frames", 2); }, 120s)) << Context();
    ASSERT_TRUE(AddPositionTool());
    const auto list = driver_.First("tool_list");
    ASSERT_TRUE(list);
    const QRect listArea = RectOf(*list);
    const QString name = driver_.Rows("tool_list").last().split(" | ").value(1).trimmed();
    ASSERT_FALSE(name.isEmpty()) << driver_.Rows("tool_list").join('\n').toStdString();
    struct Seen {
        Shot shot;
        int text = 0;   // light pixels over the row's name
        int mark = 0;   // green pixels at the row's start
        int empty = 0;  // light pixels in the list below the rows
    };
    const auto look = [&] {
        Seen seen{SaveShot("tool_list")};
        const QJsonArray labels = driver_.Find(name, "tool_list");
        if (labels.isEmpty()) {
            return seen;
        }
        const QRect label = RectOf(labels.last().toObject());
        seen.text = PixelsIn(seen.shot, label, [](QRgb c) { return Grey(c) > 170; });
        const QRect start(listArea.left(), label.top(), label.left() - listArea.left(), label.height());
        seen.mark = PixelsIn(seen.shot, start, [](QRgb c) {
            return qGreen(c) > 110 && qGreen(c) > qRed(c) + 30 && qGreen(c) > qBlue(c) + 30;
        });
        const QRect below(listArea.left() + 2, label.bottom() + 6, listArea.width() - 4,
                          listArea.bottom() - label.bottom() - 8);
        seen.empty = PixelsIn(seen.shot, below, [](QRgb c) { return Grey(c) > 170; });
        return seen;
    };
    Seen seen;
    const bool painted = WaitUntil(
        [&] {
            seen = look();
            return seen.text >= 15 && seen.mark >= 5;
        },
        60s);
    EXPECT_TRUE(painted) << "the row of \"" << name.toStdString() << "\" is not on the screen: " << seen.text
                         << " text and " << seen.mark << " mark pixels in " << seen.shot.path.toStdString();
    EXPECT_LT(seen.empty, 15) << "the list's empty part shows something";

    const int frames = PlotFrame()["profile_frames"].toInt();
    ASSERT_TRUE(WaitUntil([&] { return PlotShows(1, "profile_frames", frames + 10); }, 120s)) << Context();
    const QStringList refused = XErrorLines(Output());
    EXPECT_TRUE(refused.isEmpty()) << refused.size()
                                   << " X errors, the first: " << refused.value(0).toStdString();
}

// The ribbon's processor and memory load of the sensor: within 5 s of the
// main window the screen shows each display as the display draws itself
// (its own grab): the figures' segments in their load colours (green, amber
// or red) where the grab has them, nothing coloured elsewhere. A display
// that paints late shows nothing there, or an earlier figure. It prints how
// long after the main window they were on the screen.
TEST_F(ProgramAcceptance, TheLoadDisplaysShowTheSensorsFiguresSoonAfterConnecting) {
    ASSERT_TRUE(ConnectThroughStartPage(false)) << Context();
    const auto shown = Clock::now();
    struct Display {
        QString figure;
        QImage own;       // the display's own grab
        QRect area;       // where it lies on the screen
        int drawn = 0;    // coloured pixels of the grab
        int matched = 0;  // of those, coloured on the screen too
        int stray = 0;    // coloured on the screen, not in the grab
    };
    const auto grab = [&](const char* name) {
        Display display;
        const auto widget = driver_.First(name);
        const QString path = Folder() + "/load_display_" + name + ".png";
        const QJsonObject answer = driver_.Ask({{"do", "grab"}, {"name", name}, {"path", path}});
        if (widget && answer["ok"].toBool()) {
            display.figure = (*widget)["text"].toString();
            display.own = QImage(path).convertToFormat(QImage::Format_RGB32);
            display.area = RectOf(answer);
        }
        return display;
    };
    const auto compare = [](Display& display, const Shot& shot) {
        const QPoint at = shot.ToImage(display.area.topLeft());
        for (int y = 0; y < display.own.height(); ++y) {
            for (int x = 0; x < display.own.width(); ++x) {
                const QPoint pixel = at + QPoint(x, y);
                const bool screen = shot.image.rect().contains(pixel) && Saturated(shot.image.pixel(pixel));
                if (Saturated(display.own.pixel(x, y))) {
                    ++display.drawn;
                    display.matched += screen ? 1 : 0;
                } else {
                    display.stray += screen ? 1 : 0;
                }
            }
        }
        return display.drawn >= 20 && display.matched * 10 >= display.drawn * 9 &&
               display.stray * 10 <= display.drawn;
    };
    // A display's "%" beside it: its light glyph on the screen where its own
    // grab has it, and nothing coloured there (no picture of another widget).
    struct Unit {
        int glyph = 0;
        int shown = 0;
        int stray = 0;
    };
    const auto unitOnScreen = [&](int index, const Shot& at, Unit* unit) {
        const QString path = Folder() + "/load_display_unit_" + QString::number(index) + ".png";
        const QJsonObject answer =
            driver_.Ask({{"do", "grab"}, {"name", "%"}, {"index", index}, {"path", path}});
        *unit = Unit{};
        if (!answer["ok"].toBool()) {
            return false;
        }
        const QImage own = QImage(path).convertToFormat(QImage::Format_ARGB32);
        const QPoint origin = at.ToImage(RectOf(answer).topLeft());
        for (int y = 0; y < own.height(); ++y) {
            for (int x = 0; x < own.width(); ++x) {
                const QPoint pixel = origin + QPoint(x, y);
                if (!at.image.rect().contains(pixel)) {
                    continue;
                }
                const QRgb screen = at.image.pixel(pixel);
                unit->stray += Saturated(screen) ? 1 : 0;
                if (qAlpha(own.pixel(x, y)) > 128 && Grey(own.pixel(x, y)) > 150) {
                    ++unit->glyph;
                    unit->shown += Grey(screen) > 150 ? 1 : 0;
                }
            }
        }
        return unit->glyph >= 5 && unit->shown * 10 >= unit->glyph * 8 && unit->stray <= 3;
    };
    // One shot per screen size the test runs on.
    const QSize screen =
        QGuiApplication::primaryScreen() != nullptr ? QGuiApplication::primaryScreen()->size() : QSize();
    const QString shotName = QString("load_displays_%1x%2").arg(screen.width()).arg(screen.height());
    Shot shot;
    Display cpu, memory;
    Unit units[2];
    bool painted = false;
    while (!painted && Clock::now() - shown < 5s) {
        // The screen right after the grabs; a figure that changes in between
        // mismatches once and the next look catches up.
        cpu = grab("action_sensor_cpu");
        memory = grab("action_sensor_memory");
        shot = SaveShot(shotName);
        const bool cpuShown = compare(cpu, shot);
        const bool memoryShown = compare(memory, shot);
        const bool unitsShown = unitOnScreen(0, shot, &units[0]) && unitOnScreen(1, shot, &units[1]);
        // A sensor's memory is never wholly free: 0 is the figure before the first report.
        painted = memory.figure.toDouble() > 0 && cpuShown && memoryShown && unitsShown;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - shown).count();
    EXPECT_TRUE(painted) << "processor " << cpu.figure.toStdString() << " %: " << cpu.matched << " of "
                         << cpu.drawn << " coloured pixels on the screen, " << cpu.stray
                         << " elsewhere; memory " << memory.figure.toStdString() << " %: " << memory.matched
                         << " of " << memory.drawn << ", " << memory.stray << " elsewhere; the units' glyphs "
                         << units[0].shown << "/" << units[0].glyph << " and " << units[1].shown << "/"
                         << units[1].glyph << " with " << units[0].stray << " and " << units[1].stray
                         << " coloured pixels, within 5 s in " << shot.path.toStdString() << Context();
    std::printf("load displays on the screen %.1f s after the main window: processor %s %%, memory %s %%\n",
                seconds, cpu.figure.toLocal8Bit().constData(), memory.figure.toLocal8Bit().constData());
}

// The title takes a project's "custom_info"; the backend's project image
// carries none (the program's own start-up test shows the text reaching the
// title), so against the real backend the frame keeps the program's title.
TEST_F(ProgramAcceptance, TheWindowTitleIsTheProgramsWhenTheProjectCarriesNoCustomInfo) {
    ASSERT_TRUE(ConnectThroughStartPage(false)) << Context();
    const auto title = [&] {
        for (const QJsonValue& window : driver_.Ask({{"do", "windows"}})["windows"].toArray()) {
            const QString text = window.toObject()["frame_title"].toString();
            if (!text.isEmpty()) {
                return text;
            }
        }
        return QString();
    };
    ASSERT_TRUE(WaitUntil([&] { return title().startsWith("Dravel Sensor Configuration Tool V"); }, 120s))
        << "the title reads \"" << title().toStdString() << "\"" << Context();
    SaveShot("window_title");
    EXPECT_FALSE(title().contains(kCustomInfo)) << title().toStdString();
    EXPECT_FALSE(title().contains("-")) << "nothing is appended: " << title().toStdString();
}

// The lines a user meets at warning or error level: the log panel's file of
// the day and what the program printed.
// Every level of the file counts, so a missing or empty file is seen.
struct LogLines {
    int entries = 0;
    QStringList warnings;
};
LogLines WarningsIn(const QString& logFile, const QString& output) {
    LogLines lines;
    QStringList& found = lines.warnings;
    QFile file(logFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QString html = QString::fromUtf8(file.readAll());
        static const QRegularExpression entry(
            "<td class='level'>(\\w*)<br />\\n</td><td class='msg'>(.*?)<br",
            QRegularExpression::DotMatchesEverythingOption);
        for (auto match = entry.globalMatch(html); match.hasNext();) {
            const auto m = match.next();
            ++lines.entries;
            if (m.captured(1) == "Warning" || m.captured(1) == "Error") {
                found << m.captured(1) + ": " + m.captured(2);
            }
        }
    }
    for (const QString& line : output.split('\n')) {
        if (line.contains("warning", Qt::CaseInsensitive) || line.contains("error", Qt::CaseInsensitive) ||
            line.contains("critical", Qt::CaseInsensitive)) {
            found << "output: " + line;
        }
    }
    return lines;
}

// Connected and measuring with a tool in the job for a while (a minute, or
// QUORVANE_SOAK_SECONDS for the long run): frames keep coming and the log
// holds nothing at warning or error level.
TEST_F(ProgramAcceptance, StaysQuietWhileConnectedAndMeasuring) {
    ASSERT_TRUE(ConnectThroughStartPage(false)) << Context();
    ASSERT_TRUE(ChooseScanMode("Profile"));
    ASSERT_TRUE(WaitUntil([&] { return PlotShows(1, "profile_frames", 2); }, 120s)) << Context();
    ASSERT_TRUE(AddPositionTool());
    const char* configured = std::getenv("QUORVANE_SOAK_SECONDS");
    const auto duration = std::chrono::seconds(configured ? std::max(1, std::atoi(configured)) : 60);
    const auto end = Clock::now() + duration;
    int frames = PlotFrame()["profile_frames"].toInt();
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::min<Clock::duration>(30s, end - Clock::now()));
        ASSERT_EQ(program_.state(), QProcess::Running) << Context();
        ASSERT_TRUE(WaitUntil([&] { return PlotShows(1, "profile_frames", frames + 1); }, 120s))
            << "the profile stops moving" << Context();
        frames = PlotFrame()["profile_frames"].toInt();
    }
    SaveShot("after_a_while");
    const QString logFile = QString::fromLocal8Bit(qgetenv("HOME")) + "/Dravel/log/quorvane_" +
                            QDate::currentDate().toString("yyyyMMdd") + ".html";
    const LogLines log = WarningsIn(logFile, QString::fromStdString(Output()));
    EXPECT_GT(log.entries, 0) << "nothing logged in " << logFile.toStdString();
    EXPECT_TRUE(log.warnings.isEmpty()) << log.warnings.join('\n').toStdString();
    std::printf("%d log entries in %s\n", log.entries, logFile.toLocal8Bit().constData());
}

// Processor time of a process and of each of its threads, in clock ticks,
// from /proc (user plus system time).
struct ProcessTimes {
    long long total = 0;
    std::map<long, std::pair<std::string, long long>> threads;  // id: name, ticks
};

// Ticks and name from a /proc stat line; the name is between the first "("
// and the last ")", the times are the 14th and 15th fields.
std::optional<std::pair<std::string, long long>> ReadStat(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    long long user = 0, system = 0;
    for (int index = 3; index <= 15 && rest >> field; ++index) {
        if (index == 14) {
            user = std::atoll(field.c_str());
        } else if (index == 15) {
            system = std::atoll(field.c_str());
        }
    }
    return std::make_pair(line.substr(open + 1, close - open - 1), user + system);
}

ProcessTimes ReadTimes(qint64 pid) {
    ProcessTimes times;
    const std::string folder = "/proc/" + std::to_string(pid);
    if (const auto whole = ReadStat(folder + "/stat")) {
        times.total = whole->second;
    }
    for (const QString& task :
         QDir(QString::fromStdString(folder + "/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (const auto thread = ReadStat(folder + "/task/" + task.toStdString() + "/stat")) {
            times.threads[task.toLong()] = *thread;
        }
    }
    return times;
}

// Cores the process used between two readings, and the busiest thread names
// (threads of one name summed, the main thread apart, a thread started
// between them counted whole).
std::string LoadBetween(qint64 pid, const ProcessTimes& from, const ProcessTimes& to, double seconds) {
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK)) * seconds;
    std::map<std::string, long long> byName;
    for (const auto& [id, thread] : to.threads) {
        const auto before = from.threads.find(id);
        const std::string name = id == pid ? "main thread" : thread.first;
        byName[name] += thread.second - (before != from.threads.end() ? before->second.second : 0);
    }
    std::vector<std::pair<long long, std::string>> busiest;
    for (const auto& [name, used] : byName) {
        busiest.emplace_back(used, name);
    }
    std::sort(busiest.rbegin(), busiest.rend());
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(3);
    text << (to.total - from.total) / ticks << " cores (";
    for (std::size_t i = 0; i < busiest.size() && i < 6; ++i) {
        text << (i > 0 ? ", " : "") << busiest[i].second << " " << busiest[i].first / ticks;
    }
    text << ")";
    return text.str();
}

// The frames a second the backend's status lines reported from the log's
// byte `from` on, averaged; none without such a line.
std::optional<double> BackendFramesPerSecond(const std::string& log, std::size_t from) {
    static const std::regex line("frames measured [0-9]+, [^\n]*; ([0-9.]+) frames/s");
    double sum = 0;
    int lines = 0;
    for (auto it = std::sregex_iterator(log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())),
                                        log.end(), line);
         it != std::sregex_iterator(); ++it) {
        sum += std::atof((*it)[1].str().c_str());
        ++lines;
    }
    return lines > 0 ? std::optional<double>(sum / lines) : std::nullopt;
}

// The program's own processor load, measured from outside over 20 s after
// 5 s to settle (the page and the last batches drawn), printed beside the
// frames a second the backend measured and the profiles a second the page
// received and drew.
void PrintLoad(const char* state, qint64 pid, ProgramDriver& driver, testing::DesktopVek& vek) {
    constexpr double kSeconds = 20;
    const auto plot = [&] { return driver.Invoke("ProfilerVisualView", "PlotFrame"); };
    std::this_thread::sleep_for(5s);
    const QJsonObject before = plot();
    const std::size_t logFrom = vek.Log().size();
    const ProcessTimes from = ReadTimes(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
    const ProcessTimes to = ReadTimes(pid);
    const QJsonObject after = plot();
    const auto perSecond = [&](const char* key) {
        return (after[key].toInt() - before[key].toInt()) / kSeconds;
    };
    const std::optional<double> backend = BackendFramesPerSecond(vek.Log(), logFrom);
    std::printf("%s: %s; backend %s frames/s, page %.1f profiles received and %.1f frames drawn a second\n",
                state, LoadBetween(pid, from, to, kSeconds).c_str(),
                backend ? std::to_string(*backend).c_str() : "(no status line)", perSecond("profile_frames"),
                perSecond("frames_drawn"));
    std::fflush(stdout);
}

// Stopped with the Measure page shown, then measuring at the job's 100
// frames a second. The page gets one profile a display batch, and the
// backend sends a batch at most every 300 ms while measuring, so about three
// profiles a second reach it however fast the head runs. It checks only that
// the program ran and was connected throughout, never how fast it is (the
// machine may be busy).
TEST_F(ProgramAcceptance, PrintsItsProcessorLoadStoppedAndMeasuringOnTheMeasurePage) {
    using testing::ClickAway;
    ASSERT_TRUE(ConnectThroughStartPage(false)) << Context();
    ASSERT_TRUE(ChooseScanMode("Profile")) << driver_.Last()["error"].toString().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return PlotShows(1, "profile_frames", 3); }, 120s)) << Context();
    ASSERT_TRUE(ShowDock("TOOL_CONTROL", "action_panelctrl_tool")) << Context();
    ASSERT_TRUE(ClickAway(driver_, "action_recordctrl_play", "Stop", 120s)) << Context();
    ASSERT_TRUE(driver_.Shown("TOOL_CONTROL"));
    PrintLoad("stopped", program_.processId(), driver_, vek_);
    ASSERT_EQ(program_.state(), QProcess::Running) << Context();
    ASSERT_TRUE(ClickAway(driver_, "action_recordctrl_play", "Play", 120s)) << Context();
    PrintLoad("measuring", program_.processId(), driver_, vek_);
    ASSERT_EQ(program_.state(), QProcess::Running) << Context();
    ASSERT_TRUE(driver_.Shown("SCAN_3D_PANEL")) << "the main window is gone" << Context();
}

// The lines of a program's output that come more than `most` times, each
// with its count; the logger's time stamp ("[2026-12-31 17:13:41.915] ") is
// not part of a line.
std::map<std::string, int> LinesRepeatedMoreThan(const std::string& output, int most) {
    static const std::regex stamp(R"(^\[\d{4}-\d{2}-\d{2} [\d:.]+\] )");
    std::map<std::string, int> counts;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        line = std::regex_replace(line, stamp, "");
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            ++counts[line];
        }
    }
    std::map<std::string, int> repeated;
    for (const auto& [line, count] : counts) {
        if (count > most) {
            repeated[line] = count;
        }
    }
    return repeated;
}

std::string Listed(const std::map<std::string, int>& lines) {
    std::string text;
    for (const auto& [line, count] : lines) {
        text += std::to_string(count) + " x " + line + "\n";
    }
    return text;
}

// Measuring with a position tool in the job, the program says each thing
// once: first with the tool just added and on show, then, as after any
// start against a job that has a tool, with no tool on show (each display
// batch used to log the features it left out, about three lines a second).
TEST_F(ProgramAcceptance, ItsOutputRepeatsNoLineWhileMeasuringAMinuteWithAPositionTool) {
    constexpr int kMostRepeats = 5;
    ASSERT_TRUE(ConnectThroughStartPage(false)) << Context();
    ASSERT_TRUE(ChooseScanMode("Profile")) << driver_.Last()["error"].toString().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return PlotShows(1, "profile_frames", 2); }, 120s)) << Context();
    ASSERT_TRUE(AddPositionTool());
    // The sensor measures with the tool on show: its X comes back.
    QStringList measurements;
    ASSERT_TRUE(WaitUntil(
        [&] {
            measurements = driver_.Rows("measurement_list");
            return MeasuredValue(measurements, "X").has_value();
        },
        120s))
        << measurements.join('\n').toStdString() << Context();
    // Measures for `seconds`; the program's output in that time.
    const auto measure = [&](std::chrono::seconds seconds) {
        const std::size_t from = Output().size();
        int frames = PlotFrame()["profile_frames"].toInt();
        const auto end = Clock::now() + seconds;
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::min<Clock::duration>(10s, end - Clock::now()));
            EXPECT_EQ(program_.state(), QProcess::Running) << Context();
            EXPECT_TRUE(WaitUntil([&] { return PlotShows(1, "profile_frames", frames + 1); }, 120s))
                << "the profile stops moving" << Context();
            frames = PlotFrame()["profile_frames"].toInt();
        }
        return Output().substr(from);
    };
    const std::string shown = measure(30s);
    SaveShot("quiet_output_tool_on_show");
    EXPECT_EQ(Listed(LinesRepeatedMoreThan(shown, kMostRepeats)), "") << "with the tool on show";

    // A new program against the same job finds the tool in it, none on show;
    // the sensor still measures with the tool last chosen, here by a click.
    const auto restart = [&]() -> ::testing::AssertionResult {
        Output();
        program_.kill();
        if (!program_.waitForFinished(60000)) {
            return ::testing::AssertionFailure() << "the program does not end";
        }
        output_.clear();
        program_.start(QUORVANE_FRONTEND_EXECUTABLE, QStringList());
        if (!program_.waitForStarted(60000) || !driver_.Connect(socket_name_, 120s)) {
            return ::testing::AssertionFailure() << "the program does not start again" << Output();
        }
        if (auto connected = ConnectThroughStartPage(false); !connected) {
            return connected;
        }
        if (!ShowDock("TOOL_CONTROL", "action_panelctrl_tool") ||
            !WaitUntil([&] { return driver_.Rows("tool_list").size() == 1; }, 120s) ||
            !WaitUntil([&] { return PlotShows(1, "profile_frames", 2); }, 120s)) {
            return ::testing::AssertionFailure()
                   << "no tool list of one tool or no profile: "
                   << driver_.Rows("tool_list").join(", ").toStdString() << Context();
        }
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(restart());
    // Chosen once the program's start-up commands are answered (a choice made
    // while a command holds the channel is not sent).
    ASSERT_TRUE(WaitUntil([&] { return driver_.Rows("tool_list").size() == 1; }, 120s));
    std::this_thread::sleep_for(10s);
    const QString row = driver_.Rows("tool_list").front();
    ASSERT_TRUE(driver_.Act("click", "tool_list", {}, {{"entry", row}}))
        << driver_.Last()["error"].toString().toStdString();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return driver_.Ask({{"do", "items"}, {"name", "tool_list"}})["current"].toInt() == 0;
        },
        60s))
        << "the click chose no tool";
    std::this_thread::sleep_for(10s);
    ASSERT_TRUE(restart());
    const std::string none = measure(60s);
    SaveShot("quiet_output_no_tool_on_show");
    EXPECT_EQ(Listed(LinesRepeatedMoreThan(none, kMostRepeats)), "") << "with no tool on show";
    std::printf("output in the minute with no tool on show:\n%s", none.c_str());
}

// The same with a position tool just added to the job and selected: its
// region, result and value labels are drawn over the profile, its row and
// figures in the tool dock follow each batch.
TEST_F(ProgramAcceptance, PrintsItsProcessorLoadStoppedAndMeasuringWithAPositionTool) {
    using testing::ClickAway;
    ASSERT_TRUE(ConnectThroughStartPage(false)) << Context();
    ASSERT_TRUE(ChooseScanMode("Profile")) << driver_.Last()["error"].toString().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return PlotShows(1, "profile_frames", 3); }, 120s)) << Context();
    ASSERT_TRUE(AddPositionTool());
    ASSERT_TRUE(WaitUntil([&] { return PlotFrame()["tool_primitives"].toInt() > 0; }, 120s))
        << "the tool draws nothing over the profile" << Context();
    ASSERT_TRUE(ClickAway(driver_, "action_recordctrl_play", "Stop", 120s)) << Context();
    PrintLoad("stopped with a position tool", program_.processId(), driver_, vek_);
    ASSERT_EQ(program_.state(), QProcess::Running) << Context();
    ASSERT_TRUE(ClickAway(driver_, "action_recordctrl_play", "Play", 120s)) << Context();
    PrintLoad("measuring with a position tool", program_.processId(), driver_, vek_);
    ASSERT_EQ(program_.state(), QProcess::Running) << Context();
    SaveShot("load_with_a_position_tool");
    ASSERT_GT(PlotFrame()["tool_primitives"].toInt(), 0) << Context();
}

}  // namespace
}  // namespace Quorvane::ui
