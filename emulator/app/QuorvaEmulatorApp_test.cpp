#include "emulator/app/QuorvaEmulatorApp.h"

#include "common/desktop/LocalizedDock.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "common/desktop/ScreenPixels.h"
#include "common/desktop/SettingManager.h"
#include "common/desktop/WidgetFrame.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/desktop/testing/ZipBytes.h"
#include "common/testing/TestFolder.h"
#include "emulator/app/EmulatorOptions.h"
#include "emulator/app/Management.h"
#include "emulator/app/SceneManager.h"
#include "emulator/app/StatusBar.h"
#include "emulator/app/UISignalsAndSlots.h"
#include "emulator/run/SceneRunner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTranslator>

#include <filesystem>
#include <fstream>

namespace Quorvane::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Counts the scene rows at the moment the frame first shows.
class RowsAtShow : public QObject {
public:
    int rows = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && rows < 0 && qobject_cast<WidgetFrame*>(watched) != nullptr &&
            QuorvaEmulatorApp::IsStartedUp()) {
            rows = QuorvaEmulatorApp::Instance().Panel()->Tree()->topLevelItemCount();
        }
        return false;
    }
};

class EmulatorStartUp : public ::testing::Test {
protected:
    void SetUp() override {
        frame_options_ = WidgetFrame::DefaultOptions();
        dock_options_ = DockOptions();
        for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
                 {"Welding_Line", "Two sensors over the\nwelding line"}, {"Bench", "A single sensor"}}) {
            const fs::path folder = fs::path(folder_.Path()) / "EmulatorScene" / name;
            fs::create_directories(folder);
            ASSERT_TRUE(testing::WriteZip((folder / (name + "_X7.zip")).string(),
                                          {{"Data/Vek/Settings.json", "{}"}}));
            std::ofstream(folder / (name == "Bench" ? "S.txt" : "M.txt")) << text;
        }
        LauncherOptions() = {QString::fromStdString(folder_.Path()), "", "", ""};
        settings::SettingManager::SetProgramVersions(&FillEmulatorVersions);
        settings::SettingManager::StartUp();
        ApplyEmulatorLook();
    }
    void TearDown() override {
        settings::SettingManager::ShutDown();
        settings::SettingManager::SetProgramVersions(nullptr);
        WidgetFrame::DefaultOptions() = frame_options_;
        DockOptions() = dock_options_;
        utility::SetScreenPixelsScaled(false);
        LauncherOptions() = {};
    }

    testing::TestFolder folder_;
    WidgetFrameOptions frame_options_;
    LocalizedDockOptions dock_options_;
};

TEST_F(EmulatorStartUp, TheVersionTableHoldsBothVersionsWithTheirBuildsAndTheirJoinedForms) {
    const auto& versions = settings::SettingManager::Instance();
    EXPECT_EQ(versions.GetVersion(), "2.6.0.1");
    const std::vector<std::string> expected = {"2.6.0.1", "41915", "2.6.0.1.41915",
                                               "0.9.0.1", "10001", "0.9.0.1.10001"};
    for (std::uint8_t key = 0; key < expected.size(); ++key) {
        EXPECT_EQ(versions.GetVersionText(key), expected[key]) << int(key);
    }
    EXPECT_THROW(versions.GetVersionText(6), std::out_of_range) << "no seventh key";
    EXPECT_EQ(EmulatorWindowTitle(), "Dravel Sensor Emulator V2.6.0.1.41915");
}

TEST_F(EmulatorStartUp, TheFrameOpensTopLeftAtMinimumSizeWithTheTitleAndTheListAlreadyFilled) {
    RowsAtShow probe;
    qApp->installEventFilter(&probe);
    WidgetFrame* frame = OpenEmulatorWindow();
    qApp->removeEventFilter(&probe);
    ASSERT_TRUE(testing::WaitFor([&] { return frame->isVisible(); }, 30s));
    EXPECT_EQ(probe.rows, 2);
    EXPECT_EQ(frame->windowTitle(), "Dravel Sensor Emulator V2.6.0.1.41915");
    const auto* title = frame->findChild<QLabel*>("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), frame->windowTitle());
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_TRUE(testing::WaitFor([&] { return frame->geometry().topLeft() == QPoint(0, 0); }, 10s))
        << frame->geometry().x() << "," << frame->geometry().y();
    EXPECT_EQ(frame->size(), QSize(static_cast<int>(utility::ToScreenPixels(1100)),
                                   static_cast<int>(utility::ToScreenPixels(700))));
    QuorvaEmulatorApp& window = QuorvaEmulatorApp::Instance();
    ASSERT_NE(window.Bar(), nullptr);
    EXPECT_EQ(window.Bar()->height(), static_cast<int>(utility::ToScreenPixels(28)));
    EXPECT_FALSE(window.statusBar()->isSizeGripEnabled());
    EXPECT_TRUE(SceneManager::IsStartedUp());

    Management* panel = window.Panel();
    QTreeWidgetItem* row = panel->Tree()->findItems("Welding_Line", Qt::MatchExactly, 0).value(0);
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(panel->Tree()->viewport(), Qt::LeftButton, {},
                      panel->Tree()->visualItemRect(row).center());
    EXPECT_EQ(panel->Description()->toPlainText(), "Two sensors over thewelding line");
    QTest::qWait(200);
    const QImage shot = testing::GrabWidget(frame);
    EXPECT_FALSE(testing::SaveScreenshot(frame, "launcher_with_description").isEmpty());
    // The frame's grey title bar and the dark tree fill the window's width.
    EXPECT_GE(testing::RowsOfColour(shot, QColor(0x61, 0x65, 0x6A), 8, shot.width() / 2).size(), 20u);

    EXPECT_TRUE(UISignalsAndSlots::IsStartedUp());
    frame->on_btnMenu_Close_clicked();
    EXPECT_FALSE(SceneManager::IsStartedUp()) << "the close button shuts the scene manager down first";
    CloseEmulatorWindow(frame);
    EXPECT_FALSE(QuorvaEmulatorApp::IsStartedUp());
    EXPECT_FALSE(UISignalsAndSlots::IsStartedUp());
}

// The program carries its Chinese and English translations; the panel's
// texts are looked up in the context of its class.
TEST_F(EmulatorStartUp, TheTranslationsAreCompiledIn) {
    struct Case {
        const char* locale;
        const char* context;
        const char* source;
        QString expected;
    };
    for (const Case& c :
         {Case{"zh_CN", "Quorvane::ui::Management", "Import Scene", QString::fromUtf8("导入场景")},
          Case{"zh_CN", "QObject", "Dravel Sensor Emulator", QString::fromUtf8("德拉维传感器模拟器")},
          Case{"en_us", "Quorvane::ui::Management", "Remove Scene", "Remove Scene"}}) {
        SCOPED_TRACE(c.locale);
        QTranslator translator;
        ASSERT_TRUE(translator.load(QString(":/Language/quorvane_emulator_") + c.locale));
        EXPECT_EQ(translator.translate(c.context, c.source), c.expected);
    }
    QTranslator none;
    EXPECT_FALSE(none.load(":/Language/quorvane_emulator_fr_FR"));
}

TEST_F(EmulatorStartUp, ClosingTheWindowWithoutTheCloseButtonStillStopsTheRun) {
    const fs::path base(folder_.Path());
    for (const char* program : {"Vek", "quorvane_frontend"}) {
        fs::copy_file(QUORVANE_RECORDING_STUB, base / program);
    }
    qputenv("QUORVANE_STUB_LOG", QByteArray::fromStdString((base / "stub.log").string()));
    LauncherOptions() = {QString::fromStdString(base.string()),
                         QString::fromStdString((base / "Vek").string()),
                         QString::fromStdString((base / "quorvane_frontend").string()), ""};
    WidgetFrame* frame = OpenEmulatorWindow();
    auto log = [&] {
        std::ifstream in(base / "stub.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    SceneManager::Instance().StartPrograms({});
    ASSERT_TRUE(
        testing::WaitFor([&] { return log().find("start quorvane_frontend") != std::string::npos; }, 30s));
    // The system's close ends the event loop without the frame's button.
    CloseEmulatorWindow(frame);
    qunsetenv("QUORVANE_STUB_LOG");
    EXPECT_NE(log().find("stop Vek"), std::string::npos) << log();
    EXPECT_NE(log().find("stop quorvane_frontend"), std::string::npos) << log();
}

}  // namespace
}  // namespace Quorvane::ui
