#include "accelerator/ui/QuorvaAcceleratorApp.h"

#include "accelerator/ui/AcceleratorStartup.h"
#include "accelerator/ui/Management.h"
#include "accelerator/ui/StatusBar.h"
#include "accelerator/ui/SystemStatistics.h"
#include "accelerator/ui/testing/FakeServiceControl.h"
#include "common/desktop/LogPanel.h"
#include "common/desktop/QSexyToolTip.h"
#include "common/desktop/Ribbon.h"
#include "common/desktop/RibbonTreeWidget.h"
#include "common/desktop/ScreenPixels.h"
#include "common/desktop/SettingManager.h"
#include "common/desktop/SingleInstanceGuard.h"
#include "common/desktop/WidgetFrame.h"
#include "common/desktop/testing/GuiTesting.h"
#include "common/runtime/TaskFlowManager.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <QTreeWidgetItem>

namespace {

using Quorvane::ui::AcceleratorWindowOptions;
using Quorvane::ui::QuorvaAcceleratorApp;
using Quorvane::ui::RunAccelerator;
using Quorvane::ui::StartupHooks;

class AcceleratorStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        service_ = std::make_shared<Quorvane::ui::testing::FakeServiceControl>();
        AcceleratorWindowOptions() = {};
        AcceleratorWindowOptions().service = service_;
        AcceleratorWindowOptions().help_root = help_.path();
        hooks_.instance_key = "quorvane_accelerator_startup_test";
        hooks_.is_administrator = [] { return true; };
        hooks_.controller.discovery_port = 0;
    }
    void TearDown() override { AcceleratorWindowOptions() = {}; }

    void WriteHelp(const QString& language, const QString& text) {
        const QString folder = help_.filePath("Help/Docks/" + language);
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + "/ACCELERATOR_MANAGE_TOOL_BAR.html");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    QTemporaryDir help_;
    std::shared_ptr<Quorvane::ui::testing::FakeServiceControl> service_;
    StartupHooks hooks_;
};

TEST_F(AcceleratorStartupTest, WithoutRootOnlyTheRefusalShowsAndTheExitCodeIsZero) {
    int refused = 0;
    bool ran = false;
    hooks_.is_administrator = [] { return false; };
    hooks_.refuse = [&] { ++refused; };
    hooks_.run = [&](WidgetFrame&) {
        ran = true;
        return 5;
    };
    EXPECT_EQ(RunAccelerator(*qApp, hooks_), 0);
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(QuorvaAcceleratorApp::IsStartedUp());
    EXPECT_FALSE(Quorvane::TaskFlowManager::IsStartedUp() && !Quorvane::TaskFlowManager::IsDestroyed());
}

TEST_F(AcceleratorStartupTest, ASecondInstanceEndsAtOnceWithZero) {
    Quorvane::ui::SingleInstanceGuard first(hooks_.instance_key);
    ASSERT_TRUE(first.IsHeld());
    int refused = 0;
    bool ran = false;
    hooks_.is_administrator = [] { return false; };
    hooks_.refuse = [&] { ++refused; };
    hooks_.run = [&](WidgetFrame&) {
        ran = true;
        return 5;
    };
    EXPECT_EQ(RunAccelerator(*qApp, hooks_), 0);
    EXPECT_EQ(refused, 0) << "nothing is shown";
    EXPECT_FALSE(ran);
}

TEST_F(AcceleratorStartupTest, TheWindowOpensOnTheManagePageWithItsDocksAndHelp) {
    WriteHelp("English", "<p>English help</p>");
    WriteHelp("Chinese", "<p>Chinese help</p>");
    AcceleratorWindowOptions().locale_name = [] { return QString("zh_CN"); };
    hooks_.run = [&](WidgetFrame& frame) {
        QuorvaAcceleratorApp& app = QuorvaAcceleratorApp::Instance();
        EXPECT_EQ(frame.windowTitle(), "Dravel Sensor Configuration Tool V2.6.0.1");
        // The program's own version table, its joined keys made from the parts, and the idle executor.
        const auto& versions = Quorvane::settings::SettingManager::Instance();
        EXPECT_EQ(versions.GetVersion(), "2.5.0.9");
        EXPECT_EQ(versions.GetVersionText(2), "2.5.0.9.41215");
        EXPECT_EQ(versions.GetVersionText(5), "0.8.0.4.10001");
        EXPECT_TRUE(Quorvane::TaskFlowManager::IsStartedUp() && !Quorvane::TaskFlowManager::IsDestroyed());
        EXPECT_TRUE(
            Quorvane::testing::WaitFor([&] { return frame.isVisible(); }, std::chrono::milliseconds(10000)));
        const QSize minimum(static_cast<int>(Quorvane::utility::ToScreenPixels(1100)),
                            static_cast<int>(Quorvane::utility::ToScreenPixels(700)));
        EXPECT_EQ(frame.minimumSize(), minimum);
        EXPECT_EQ(frame.size(), minimum) << "no geometry saved yet";
        EXPECT_EQ(frame.pos(), QPoint(0, 0));
        EXPECT_FALSE(frame.IsMaximiseAllowed());

        EXPECT_TRUE(app.GetManageButton()->isChecked());
        EXPECT_FALSE(app.GetStatisticsButton()->isChecked());
        EXPECT_EQ(app.GetPanelStack()->currentIndex(), 0);
        app.GetStatisticsButton()->click();
        EXPECT_EQ(app.GetPanelStack()->currentIndex(), 1);
        EXPECT_FALSE(app.GetManageButton()->isChecked());
        app.GetManageButton()->click();
        EXPECT_EQ(app.GetPanelStack()->currentIndex(), 0);
        EXPECT_FALSE(app.GetRibbon()->GetPageTabs()->tabBar()->isVisible());

        QDockWidget* log = app.GetDock("LOG_PANEL");
        EXPECT_NE(log, nullptr);
        EXPECT_EQ(app.CreateDock("LOG_PANEL", "other", QString()), log);
        EXPECT_EQ(log->windowTitle(), " Log");
        EXPECT_EQ(app.GetInnerWindow()->dockWidgetArea(log), Qt::BottomDockWidgetArea);
        EXPECT_TRUE(log->isVisible());
        auto* lines = qobject_cast<Quorvane::ui::LogPanel*>(log->widget());
        EXPECT_NE(lines, nullptr);
        if (lines != nullptr) {
            const QString text = lines->GetView()->toPlainText();
            EXPECT_TRUE(text.startsWith("Usage: Double click the IP to connect accelerator."))
                << text.toStdString();
        }
        EXPECT_EQ(app.GetInnerWindow()->toolBarArea(app.GetServiceToolBar()), Qt::RightToolBarArea);
        EXPECT_TRUE(app.GetHelpBrowser()->toPlainText().contains("Chinese help"));
        EXPECT_TRUE(app.GetStatusBarWidget()->isVisible());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        QTest::qWait(300);
        // The page's grey behind the empty list, the log's dark base below.
        const QImage shot = Quorvane::testing::GrabWidget(&frame);
        QWidget* list = app.GetManagement()->GetAcceleratorList()->viewport();
        EXPECT_TRUE(Quorvane::testing::ColourNear(
            Quorvane::testing::ColourAt(shot, list->mapTo(&frame, list->rect().center())), QColor("#61656A"),
            8));
        EXPECT_TRUE(Quorvane::testing::ColourNear(
            Quorvane::testing::ColourAt(shot, log->widget()->mapTo(&frame, log->widget()->rect().center())),
            QColor(30, 30, 30), 8));
        EXPECT_FALSE(Quorvane::testing::SaveScreenshot(&frame, "accelerator_window").isEmpty());
        // The close button, once the event loop runs.
        QTimer::singleShot(0, &frame, [&frame] { frame.on_btnMenu_Close_clicked(); });
        return QApplication::exec();
    };
    EXPECT_EQ(RunAccelerator(*qApp, hooks_), 0);
    EXPECT_FALSE(QuorvaAcceleratorApp::IsStartedUp());
    EXPECT_FALSE(Quorvane::ALogic::ATimerAndControler::IsStartedUp()) << "shut down before the window";
}

TEST_F(AcceleratorStartupTest, TheHelpFollowsTheLocaleOrShowsThePlaceholder) {
    WriteHelp("English", "<p>English help</p>");
    const struct {
        const char* locale;
        const char* shown;
    } cases[] = {{"en_US", "English help"}, {"fr_FR", "English help"}};
    for (const auto& c : cases) {
        AcceleratorWindowOptions().locale_name = [&] { return QString(c.locale); };
        QuorvaAcceleratorApp::StartUp();
        EXPECT_TRUE(QuorvaAcceleratorApp::Instance().GetHelpBrowser()->toPlainText().contains(c.shown))
            << c.locale;
        QuorvaAcceleratorApp::ShutDown();
    }
    AcceleratorWindowOptions().help_root = help_.filePath("nothing");
    QuorvaAcceleratorApp::StartUp();
    EXPECT_EQ(QuorvaAcceleratorApp::Instance().GetHelpBrowser()->toPlainText(),
              "Dock help information requires completion! ACCELERATOR_MANAGE_TOOL_BAR");
    QuorvaAcceleratorApp::ShutDown();
}

TEST_F(AcceleratorStartupTest, TheServiceButtonsAskFirstAndTellTheOutcome) {
    std::vector<std::string> shown;
    bool answer = false;
    AcceleratorWindowOptions().confirm = [&](QWidget*) { return answer; };
    AcceleratorWindowOptions().show_outcome = [&](QWidget*, const Quorvane::ui::ServiceOutcome& outcome) {
        shown.push_back(std::string(outcome.title) + ": " + outcome.text);
    };
    QTemporaryDir program;
    ASSERT_TRUE(QDir().mkpath(program.filePath("Server")));
    AcceleratorWindowOptions().actions.program = program.filePath("Server/DravelAccSvc").toStdString();
    AcceleratorWindowOptions().actions.trusted_above = program.path().toStdString();
    AcceleratorWindowOptions().actions.timings.watch = std::chrono::milliseconds(300);
    AcceleratorWindowOptions().actions.timings.watch_step = std::chrono::milliseconds(10);
    QuorvaAcceleratorApp::StartUp();
    QuorvaAcceleratorApp& app = QuorvaAcceleratorApp::Instance();
    app.BuildUI();
    app.RegisterLocalService();
    EXPECT_EQ(shown, std::vector<std::string>{"Information: Cancel the execution."});
    EXPECT_TRUE(service_->Calls().empty());
    answer = true;
    auto* button = app.GetServiceToolBar()->findChild<QToolButton*>("REGISTER_SERVICE");
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(shown.back(), "Information: Executed successfully.");
    EXPECT_TRUE(service_->Running());
    EXPECT_TRUE(Quorvane::testing::WaitFor(
        [&] {
            return app.GetStatusBarWidget()->GetServiceState() ==
                   Quorvane::ui::StatusBar::ServiceState::Running;
        },
        std::chrono::milliseconds(10000)));
    app.RestartLocalService();
    EXPECT_EQ(shown.back(), "Information: Executed successfully.");
    app.UnRegisterLocalService();
    EXPECT_EQ(shown.back(), "Information: Executed successfully.");
    app.UnRegisterLocalService();
    EXPECT_EQ(shown.back(), "Warning: The execution failed. The service does not exist.");
    QuorvaAcceleratorApp::ShutDown();
}

TEST(AcceleratorTranslation, ChineseForZhCnAndEnglishOtherwise) {
    for (const char* locale : {"en_US", "fr_FR", "de"}) {
        QTranslator* none = Quorvane::ui::LoadAcceleratorTranslation(locale, nullptr);
        if (none != nullptr) {
            // An English file may exist; it must not change the texts.
            QApplication::installTranslator(none);
            EXPECT_EQ(Quorvane::ui::AcceleratorWindowTitle(), "Dravel Sensor Configuration Tool V2.6.0.1")
                << locale;
            QApplication::removeTranslator(none);
            delete none;
        }
    }
    QTranslator* chinese = Quorvane::ui::LoadAcceleratorTranslation("zh_CN", nullptr);
    ASSERT_NE(chinese, nullptr);
    QApplication::installTranslator(chinese);
    EXPECT_EQ(Quorvane::ui::AcceleratorWindowTitle(), QString::fromUtf8("Dravel 传感器配置工具 V2.6.0.1"));
    EXPECT_EQ(QCoreApplication::translate("Quorvane::ui::StatusBar", "Local service not registered."),
              QString::fromUtf8("本地服务未注册。"));
    QApplication::removeTranslator(chinese);
    delete chinese;
}

std::string HeaderTexts(QTreeWidget* tree) {
    QStringList texts;
    for (int column = 0; column < tree->columnCount(); ++column) {
        texts << tree->headerItem()->text(column);
    }
    return texts.join('|').toStdString();
}

// Every text the two pages, the status bar and the controller show, in Chinese.
TEST(AcceleratorTranslation, ThePagesTheStatusBarAndTheLogLinesAreChineseForZhCn) {
    QTranslator* chinese = Quorvane::ui::LoadAcceleratorTranslation("zh_CN", nullptr);
    ASSERT_NE(chinese, nullptr);
    QApplication::installTranslator(chinese);
    {
        QWidget owner;
        std::vector<std::string> log;
        Quorvane::ui::ManagementHooks hooks;
        hooks.log = [&log](const QString& src, const QString& msg, const QString&) {
            log.push_back((src + msg).toStdString());
        };
        Quorvane::ui::Management manage(&owner, hooks);
        EXPECT_EQ(HeaderTexts(manage.GetSensorTree()), "序列号|IP|型号|版本|状态|加速");
        Accelerator::DeviceIdentityInfoModel device;
        device.host_name = "acc";
        device.accelerator_soft_version = "1.0";
        device.interface_group = {{"10.0.0.1", "eth0"}};
        manage.OnFlushAcceleratorList({device});
        const auto rows =
            manage.GetAcceleratorModel()->findItems("10.0.0.1", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(rows.size(), 1);
        manage.OnAcceleratorListDoubleClicked(rows.front()->index());
        manage.OnConnectResult(false);
        manage.OnNetworkFault();
        manage.OnCommandSent(true, Accelerator::SIdentification("7"), {"10.0.0.1", "eth0"});
        ASSERT_NE(manage.GetProgressDialog(), nullptr);
        EXPECT_EQ(manage.GetProgressDialog()->windowTitle().toStdString(), "进度");
        EXPECT_EQ(manage.GetProgressDialog()->labelText().toStdString(), "正在处理，请稍候...");
        manage.OnCommandResult(true);
        ASSERT_GE(log.size(), 3u);
        EXPECT_EQ(log.front(), "信息加速器 acc(v1.0)(10.0.0.1) 连接失败。");
        EXPECT_EQ(log[1], "警告加速器网络故障。");
        // The fault cleared the connection's names.
        EXPECT_EQ(log.back(), "信息加速器 () 执行命令成功。传感器正在重启...");

        Quorvane::ui::SystemStatistics statistics(&owner);
        EXPECT_EQ(HeaderTexts(statistics.GetTable()), "名称|数值");

        auto service = std::make_shared<Quorvane::ui::testing::FakeServiceControl>();
        Quorvane::ui::testing::FakeServiceControl::Behaviour failing;
        failing.queries_fail = true;
        service->SetBehaviour(failing);
        Quorvane::ui::StatusBar bar({}, service, std::chrono::milliseconds(20));
        EXPECT_TRUE(Quorvane::testing::WaitFor(
            [&] { return bar.GetStateIcon()->toolTip() == QString::fromUtf8("本地服务状态未知。"); },
            std::chrono::milliseconds(10000)));
    }
    EXPECT_EQ(
        QCoreApplication::translate("Quorvane::ALogic::ATimerAndControler", "Scanning Acceleraotr Service...")
            .toStdString(),
        "正在扫描加速器服务...");
    EXPECT_EQ(QCoreApplication::translate("Quorvane::ui::LogPanel", "Clear Log").toStdString(), "清除日志");
    QApplication::removeTranslator(chinese);
    delete chinese;
}

}  // namespace
